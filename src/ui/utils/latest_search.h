// Runs searches and hands on only the answer of the latest one: an older answer that comes
// later is dropped, so a slow search never replaces what the user typed since. Every list
// that searches the middleware as the user types (articles, buyers, the journal, the
// e-documents) runs its searches through one of these.
#pragma once

#include "core/platform/async_utils.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <utility>

template <typename Request, typename Answer>
class LatestSearch
{
public:
    using Search = std::function<QCoro::Task<Answer>(Request request)>;
    using OnAnswer = std::function<void(const Answer &answer)>;
    using OnFailure = std::function<void(const QString &message)>;

    // The answers go to the callbacks only while the owner lives.
    LatestSearch(QObject *owner, Search search, OnAnswer onAnswer, OnFailure onFailure = {})
        : m_state(std::make_shared<State>())
    {
        m_state->owner = owner;
        m_state->search = std::move(search);
        m_state->onAnswer = std::move(onAnswer);
        m_state->onFailure = std::move(onFailure);
    }

    // A search thrown away unanswered (the list was closed) needs no stop: its answer finds
    // no newer generation to compare with and is dropped.
    ~LatestSearch() { ++m_state->generation; }

    LatestSearch(const LatestSearch &) = delete;
    LatestSearch &operator=(const LatestSearch &) = delete;

    void start(Request request, const QString &name = QStringLiteral("Search"))
    {
        const int generation = ++m_state->generation;
        async::startDetached(run(m_state, std::move(request), generation), name);
    }

    // Drops whatever is still on its way (a list that was cleared).
    void dropPending() { ++m_state->generation; }

    // How many searches were started.
    int started() const { return m_state->generation; }

private:
    struct State
    {
        QPointer<QObject> owner;
        Search search;
        OnAnswer onAnswer;
        OnFailure onFailure;
        int generation = 0;
    };

    static QCoro::Task<> run(std::shared_ptr<State> state, Request request, int generation)
    {
        Answer answer{};
        QString failure;
        bool ok = true;
        try {
            answer = co_await state->search(std::move(request));
        } catch (const std::exception &error) {
            ok = false;
            failure = QString::fromUtf8(error.what());
        }
        if (!state->owner || generation != state->generation)
            co_return; // a newer search was started meanwhile, or the list is gone
        if (ok) {
            if (state->onAnswer)
                state->onAnswer(answer);
        } else if (state->onFailure) {
            state->onFailure(failure);
        }
    }

    std::shared_ptr<State> m_state;
};
