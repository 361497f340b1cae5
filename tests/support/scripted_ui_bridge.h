// A UiBridge for tests: records every request and answers from a script. It installs
// itself while it lives.
#pragma once

#include "core/ui_bridge.h"

#include <QList>
#include <QObject>
#include <QQueue>
#include <QStringList>

#include <functional>
#include <optional>

class ScriptedUiBridge : public QObject, public UiBridge
{
    Q_OBJECT

public:
    enum class Kind { Toast, Alert, YesNo, Pick, Page, TemporaryLogin };

    // One request as the user would have seen it.
    struct Request
    {
        Kind kind = Kind::Toast;
        QString text;        // toast text, alert message, question, picker title, route
        ToastKind toastKind = ToastKind::Error;
        int durationMs = 0;
        Alert alert;
        Question question;
        Picker picker;
        QVariantMap arguments;
    };

    explicit ScriptedUiBridge(QObject *parent = nullptr);
    ~ScriptedUiBridge() override;

    // Answers, used in order; when a queue runs dry the answer is "closed without a
    // choice": false, false, nothing.
    void answerAlert(bool actionChosen) { m_alertAnswers.enqueue(actionChosen); }
    void answerYesNo(bool confirmed) { m_yesNoAnswers.enqueue(confirmed); }
    void answerPick(std::optional<int> index) { m_pickAnswers.enqueue(index); }
    // Runs while the temporary sign-in is "open" (for instance to set a temporary cashier).
    std::function<void()> onTemporaryLogin;

    const QList<Request> &requests() const { return m_requests; }
    QList<Request> requests(Kind kind) const;
    // The texts of the requests of one kind, in order.
    QStringList texts(Kind kind) const;
    void clear() { m_requests.clear(); }

    void toast(QString text, ToastKind kind, int durationMs) override;
    QCoro::Task<bool> alert(Alert request) override;
    QCoro::Task<bool> askYesNo(Question question) override;
    QCoro::Task<std::optional<int>> pick(Picker picker) override;
    QCoro::Task<> openPage(QString route, QVariantMap arguments) override;
    QCoro::Task<> showTemporaryLogin() override;

Q_SIGNALS:
    void requested(ScriptedUiBridge::Kind kind);

private:
    void record(Request request);

    QList<Request> m_requests;
    QQueue<bool> m_alertAnswers;
    QQueue<bool> m_yesNoAnswers;
    QQueue<std::optional<int>> m_pickAnswers;
};
