/*
 * Stands in for the user interface. Each call is turned into a Request, which record() stores and
 * announces; a question then takes its reply from the queue of its kind, or counts as closed
 * without a choice when that queue is empty.
 */
#include "support/scripted_ui_bridge.h"

ScriptedUiBridge::ScriptedUiBridge(QObject *parent)
    : QObject(parent)
{
    UiBridge::install(this);
}

ScriptedUiBridge::~ScriptedUiBridge()
{
    // Another bridge may have been installed since; that one has to stay.
    if (UiBridge::instance() == this)
        UiBridge::install(nullptr);
}

QList<ScriptedUiBridge::Request> ScriptedUiBridge::requests(Kind kind) const
{
    QList<Request> out;
    for (const Request &r : m_requests) {
        if (r.kind == kind)
            out.append(r);
    }
    return out;
}

QStringList ScriptedUiBridge::texts(Kind kind) const
{
    QStringList out;
    for (const Request &r : m_requests) {
        if (r.kind == kind)
            out.append(r.text);
    }
    return out;
}

void ScriptedUiBridge::record(Request request)
{
    // Read before the move, after which request must not be used. The signal follows the append,
    // so a slot finds the request in the list.
    const Kind kind = request.kind;
    m_requests.append(std::move(request));
    Q_EMIT requested(kind);
}

void ScriptedUiBridge::toast(QString text, ToastKind kind, int durationMs)
{
    Request r;
    r.kind = Kind::Toast;
    r.text = text;
    r.toastKind = kind;
    r.durationMs = durationMs;
    record(std::move(r));
}

QCoro::Task<bool> ScriptedUiBridge::alert(Alert request)
{
    Request r;
    r.kind = Kind::Alert;
    r.text = request.message;
    r.alert = request;
    record(std::move(r));
    // The answer is taken from the queue even if the alert has no action text; the result is then
    // false.
    const bool action = !m_alertAnswers.isEmpty() && m_alertAnswers.dequeue();
    co_return action && request.actionText.has_value();
}

QCoro::Task<bool> ScriptedUiBridge::askYesNo(Question question)
{
    Request r;
    r.kind = Kind::YesNo;
    r.text = question.text;
    r.question = question;
    // Recorded before the queue is looked at, so a slot on requested() can still supply the
    // answer.
    record(std::move(r));
    co_return !m_yesNoAnswers.isEmpty() && m_yesNoAnswers.dequeue();
}

QCoro::Task<std::optional<int>> ScriptedUiBridge::pick(Picker picker)
{
    Request r;
    r.kind = Kind::Pick;
    r.text = picker.title;
    r.picker = picker;
    record(std::move(r));
    std::optional<int> answer = m_pickAnswers.isEmpty() ? std::nullopt : m_pickAnswers.dequeue();
    // With three options, 0 to 2 pass; -1 or 3 becomes no choice.
    if (answer && (*answer < 0 || *answer >= picker.options.size()))
        answer.reset();
    co_return answer;
}

QCoro::Task<> ScriptedUiBridge::openPage(QString route, QVariantMap arguments)
{
    Request r;
    r.kind = Kind::Page;
    r.text = route;
    r.arguments = arguments;
    record(std::move(r));
    co_return;
}

QCoro::Task<> ScriptedUiBridge::showTemporaryLogin()
{
    Request r;
    r.kind = Kind::TemporaryLogin;
    record(std::move(r));
    // Runs before the task finishes, so a waiting caller resumes with the hook's changes in place.
    if (onTemporaryLogin)
        onTemporaryLogin();
    co_return;
}
