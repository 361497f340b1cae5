/*
 * Shows a message in a modal dialog and reports whether its optional action was chosen. buildAlert
 * assembles the widgets, and showAlertDialog waits for the closing, runs the action's callback and
 * returns the choice. Both share one flag that only the action button sets, so closing in another
 * way counts as false.
 */
#include "ui/dialogs/alert_dialog.h"

#include "core/localization/localization.h"
#include "ui/dialogs/kit_dialog.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/widgets/primitives/kit_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>

namespace {

// The click handler holds its own share of the flag, so the flag stays valid however long dialog
// and caller live.
KitDialog *buildAlert(const QString &message, const AlertOptions &options, std::shared_ptr<bool> actionChosen)
{
    auto *dialog = new KitDialog;
    dialog->setObjectName(QStringLiteral("alertDialog"));
    dialog->setTitle(options.title.value_or(l10n::tr(QStringLiteral("error"))));

    // A long message scrolls.
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *text = new QLabel(message);
    text->setObjectName(QStringLiteral("alertMessage"));
    text->setWordWrap(true);
    column->addWidget(text);
    if (options.details) {
        auto *details = new QLabel(*options.details);
        details->setObjectName(QStringLiteral("alertDetails"));
        details->setWordWrap(true);
        QFont font = details->font();
        font.setPixelSize(14);
        details->setFont(font);
        QPalette grey = details->palette();
        grey.setColor(QPalette::WindowText, QColor(0x75, 0x75, 0x75));
        details->setPalette(grey);
        column->addWidget(details);
    }
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the content follow the width of the scroll area, which the word-wrapped labels need to
    // break their lines.
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    dialog->body()->addWidget(scroll, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // Needs both the text and the callback; with one missing, only OK appears and the result is
    // false.
    if (options.actionText && options.onAction) {
        auto *action = new KitButton(*options.actionText);
        action->setObjectName(QStringLiteral("alertAction"));
        action->setKind(KitButton::Kind::Text);
        QObject::connect(action, &QPushButton::clicked, dialog, [dialog, actionChosen] {
            *actionChosen = true;
            dialog->accept();
        });
        buttons->addWidget(action);
    }
    auto *ok = new KitButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("alertOk"));
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::reject);
    buttons->addWidget(ok);
    dialog->body()->addLayout(buttons);
    return dialog;
}

} // namespace

QCoro::Task<bool> showAlertDialog(QString message, AlertOptions options)
{
    // Without a context the root window serves. With neither, the awaiting caller gets the
    // exception before a dialog is built.
    QWidget *on = options.context ? options.context.data() : ModalLayer::rootWindow();
    if (!on)
        throw std::runtime_error("showAlertDialog: no window to show the dialog on");
    auto actionChosen = std::make_shared<bool>(false);
    KitDialog *dialog = buildAlert(message, options, actionChosen);
    kit::DialogOptions dialogOptions;
    dialogOptions.barrierDismissible = options.barrierDismissible;
    co_await kit::openDialog(on, dialog, dialogOptions);
    // Runs after the dialog has closed, so the callback may open another one without stacking on
    // this.
    if (*actionChosen && options.onAction)
        options.onAction();
    co_return *actionChosen;
}

// Drops the result, as no action is offered. The title is set even if empty, so the default
// "error" title does not apply.
QCoro::Task<> showMyDialog(QWidget *context, QString message, QString title)
{
    AlertOptions options;
    options.context = context;
    options.title = std::move(title);
    co_await showAlertDialog(std::move(message), std::move(options));
}
