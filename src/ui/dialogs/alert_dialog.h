// Alert dialogs: a blocking box the cashier has to close, with "OK" and, when asked, one
// action before it. With a screen at hand they open on its window, else on the root
// window; the returned task completes when the dialog has closed.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

struct AlertOptions
{
    std::optional<QString> actionText;
    bool barrierDismissible = false;
    QPointer<QWidget> context;          // gone or none: the root window
    std::optional<QString> details;     // the underlying failure, small and grey
    std::function<void()> onAction;     // runs after the dialog closed by the action
    std::optional<QString> title;       // the translation of "error" when none
};

// Throws std::runtime_error when there is neither a context nor a root window.
QCoro::Task<> showAlertDialog(QString message, AlertOptions options = {});
// The same with only a message and a title.
QCoro::Task<> showMyDialog(QWidget *context, QString message, QString title);
// An article problem while ringing up: an alert when the preference
// "showArticleErrorDialog" is on, else a red toast (completes at once).
QCoro::Task<> showArticleError(QString message, QWidget *context = nullptr,
                               std::optional<int> durationMs = std::nullopt);
