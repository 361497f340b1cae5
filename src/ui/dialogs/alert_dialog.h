// Alert dialogs: a blocking box the cashier has to close, with "OK" and, when asked, one
// action before it. With a screen at hand they open on its window, else on the root
// window; the returned task completes when the dialog has closed. The one builder of
// alerts: the UI bridge answers core code's alerts with it too.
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
    std::function<void()> onAction;     // runs after the dialog closed by the action; the
                                        // action button shows only with both text and this
    std::optional<QString> title;       // the translation of "error" when none
};

// True when the dialog was closed by the action, false by "OK" or a tap outside. Throws
// std::runtime_error when there is neither a context nor a root window.
QCoro::Task<bool> showAlertDialog(QString message, AlertOptions options = {});
// The same with only a message and a title.
QCoro::Task<> showMyDialog(QWidget *context, QString message, QString title);
