// What the article list benches share: the stand-in program with a grown shop behind a
// timing proxy (its answer time is taken out of every figure), the program's client pointed
// at it, and the bare Qt search the program's list is measured against.
#pragma once

#include "bench_support.h"
#include "screen_timing.h"
#include "standin_process.h"

#include "core/middleware/http_utils.h"
#include "core/models/api_request/search_request.h"
#include "core/platform/env_config.h"
#include "core/prefs/preferences.h"
#include "core/services/data_service.h"
#include "ui/models/article_list_model.h"
#include "ui/screens/sales/article_search.h"
#include "ui/screens/sales/articles_list.h"

#include <QEventLoop>
#include <QLineEdit>
#include <QListView>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <memory>
#include <optional>

namespace bench {

class ArticleSearchBench
{
public:
    static constexpr int kAnswerMaxMs = 10000;

    // shop: the stand-in's "--grow-shop" value, "5000:500" for 5,000 articles and 500 tiles.
    bool start(const QString &shop)
    {
        if (!m_standin.start({QStringLiteral("--grow-shop"), shop}) || !m_proxy.start(m_standin.port()))
            return false;
        m_base = QStringLiteral("http://127.0.0.1:%1/").arg(m_proxy.port());
        EnvConfig::setForTests({{QStringLiteral("THEME"), QStringLiteral("orange")},
                                {QStringLiteral("MW_API_URL"), m_base}});
        HttpUtils::setBaseUrl(m_base);
        DataService::install(std::make_unique<DataService>(&m_prefs));
        return true;
    }

    // Runs the event loop until the sender signals; false when it did not in time.
    template <typename Sender, typename Signal>
    static bool runUntil(Sender *sender, Signal signal)
    {
        QEventLoop loop;
        QObject::connect(sender, signal, &loop, &QEventLoop::quit);
        QTimer::singleShot(kAnswerMaxMs, &loop, [&loop] { loop.exit(1); });
        return loop.exec() == 0;
    }

    // The time since from, less the time the stand-in took to answer.
    double ownMs(Clock::time_point from) const
    {
        const Clock::time_point to = Clock::now();
        return msBetween(from, to) - m_proxy.standinMsBetween(from, to);
    }

    // The bare equivalent of one search: a network-manager POST of the program's request,
    // the answer read with QJsonDocument and its names shown in the bare list. The time, or
    // -1 when the answer had not that many rows.
    // from: where the time starts (before the list was made), else now.
    double bareSearch(BareList &list, article_search::Mode mode, const QString &text, int rows,
                      std::optional<Clock::time_point> from = std::nullopt)
    {
        const Clock::time_point start = from.value_or(Clock::now());
        const SearchRequest request = article_search::buildRequest(mode, text, {}, {});
        QNetworkRequest post(QUrl(m_base + QStringLiteral("articles/search")));
        post.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        QNetworkReply *reply = m_manager.post(post, QByteArray::fromStdString(request.toJson().dump()));
        if (!runUntil(reply, &QNetworkReply::finished))
            return -1;
        const QStringList names = BareList::namesOf(reply->readAll(), QStringLiteral("name"));
        reply->deleteLater();
        list.show(names);
        return names.size() == rows ? ownMs(start) : -1;
    }

    // The program's list searching for the text (one keystroke) to its repainted rows. The
    // time, or -1 when it did not show that many rows.
    double listSearch(ArticlesList *list, QLineEdit *field, const QString &text, int rows) const
    {
        const Clock::time_point start = Clock::now();
        field->setText(text);
        return listShown(list, rows, start);
    }

    // Waits for the list's next answer and paints it; the time since from, or -1.
    double listShown(ArticlesList *list, int rows, Clock::time_point from) const
    {
        if (!runUntil(list, &ArticlesList::rowsShown))
            return -1;
        list->view()->doItemsLayout();
        list->view()->viewport()->repaint();
        return list->model()->rowCount() == rows ? ownMs(from) : -1;
    }

private:
    StandinProcess m_standin;
    TimingProxy m_proxy;
    QString m_base;
    QNetworkAccessManager m_manager;
    MemoryPreferences m_prefs;
};

} // namespace bench
