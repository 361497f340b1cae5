#include "ui/layouts/app_ui_bridge.h"

#include "ui/layouts/navigator.h"
#include "core/localization/localization.h"
#include "ui/dialogs/kit_dialog.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/dialogs/select_dialog.h"
#include "ui/widgets/primitives/kit_button.h"
#include "ui/dialogs/yes_no_dialog.h"
#include "ui/utils/toasts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

#include <memory>

namespace {

QWidget *rootWindow()
{
    return ModalLayer::rootWindow();
}

// Waits until the page has left the stack (closed by its back button or replaced).
QCoro::Task<> untilClosed(Navigator *navigator, QWidget *page)
{
    QPointer<QWidget> guard(page);
    while (guard && navigator->contains(guard))
        co_await qCoro(navigator, &Navigator::stackChanged);
}

} // namespace

void AppUiBridge::toast(QString text, ToastKind kind, int durationMs)
{
    ToastType type = ToastType::Error;
    switch (kind) {
    case ToastKind::Success: type = ToastType::Success; break;
    case ToastKind::Warning: type = ToastType::Warning; break;
    case ToastKind::Info: type = ToastType::Info; break;
    case ToastKind::Error: break;
    }
    showToast(text, ToastOptions{rootWindow(), durationMs, type});
}

QCoro::Task<bool> AppUiBridge::alert(Alert request)
{
    auto *dialog = new KitDialog;
    dialog->setObjectName(QStringLiteral("alertDialog"));
    dialog->setTitle(request.title.value_or(l10n::tr(QStringLiteral("error"))));
    auto *message = new QLabel(request.message);
    message->setWordWrap(true);
    message->setObjectName(QStringLiteral("alertMessage"));
    dialog->body()->addWidget(message);
    if (request.details) {
        auto *details = new QLabel(*request.details);
        details->setWordWrap(true);
        QFont small = details->font();
        small.setPixelSize(12);
        details->setFont(small);
        QPalette grey = details->palette();
        grey.setColor(QPalette::WindowText, QColor(0x75, 0x75, 0x75));
        details->setPalette(grey);
        dialog->body()->addWidget(details);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto actionChosen = std::make_shared<bool>(false);
    if (request.actionText) {
        auto *action = new KitButton(*request.actionText);
        action->setKind(KitButton::Kind::Text);
        QObject::connect(action, &QPushButton::clicked, dialog, [dialog, actionChosen] {
            *actionChosen = true;
            dialog->accept();
        });
        buttons->addWidget(action);
    }
    auto *ok = new KitButton(QStringLiteral("OK"));
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::reject);
    buttons->addWidget(ok);
    dialog->body()->addLayout(buttons);
    co_await kit::openDialog(rootWindow(), dialog, {.barrierDismissible = request.barrierDismissible});
    co_return *actionChosen;
}

QCoro::Task<bool> AppUiBridge::askYesNo(Question question)
{
    YesNoDialog::Options options;
    if (!question.text.isEmpty())
        options.text = question.text;
    options.confirmText = question.confirmText;
    options.cancelText = question.cancelText;
    auto *dialog = new YesNoDialog(std::move(options));
    const int result = co_await kit::openDialog(rootWindow(), dialog);
    co_return result == QDialog::Accepted;
}

QCoro::Task<std::optional<int>> AppUiBridge::pick(Picker picker)
{
    QList<SelectRow> rows;
    for (qsizetype i = 0; i < picker.options.size(); ++i)
        rows.append({picker.options.at(i), picker.subtitles.value(i)});
    auto chosen = std::make_shared<std::optional<int>>();
    std::optional<QString> selected;
    if (picker.selected && *picker.selected >= 0 && *picker.selected < picker.options.size())
        selected = picker.options.at(*picker.selected);
    co_await showSelectRows(rootWindow(), rows, [chosen](int index) { *chosen = index; }, selected, picker.title);
    co_return *chosen;
}

QCoro::Task<> AppUiBridge::openPage(QString route, QVariantMap arguments)
{
    Navigator *navigator = Navigator::root();
    if (!navigator || !navigator->pushNamed(route, arguments))
        co_return;
    co_await untilClosed(navigator, navigator->top());
}

namespace {

// Built outside the coroutine: g++ 12 cannot take string literals into a coroutine frame.
QVariantMap temporaryLoginArguments()
{
    return {{QStringLiteral("temporary"), true}};
}

} // namespace

QCoro::Task<> AppUiBridge::showTemporaryLogin()
{
    co_await openPage(QString::fromLatin1("login"), temporaryLoginArguments());
}

void AppUiBridge::installForApplication()
{
    static AppUiBridge bridge;
    UiBridge::install(&bridge);
}
