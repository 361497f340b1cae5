#include "ui/layouts/app_ui_bridge.h"

#include "ui/layouts/navigator.h"
#include "core/localization/localization.h"
#include "ui/dialogs/alert_dialog.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/dialogs/select_dialog.h"
#include "ui/dialogs/yes_no_dialog.h"
#include "ui/utils/toasts.h"

#include <QPointer>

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
    AlertOptions options;
    // Without any window there is no one to ask: as if closed by "OK".
    options.context = ModalLayer::windowFor(nullptr);
    if (!options.context)
        co_return false;
    options.title = std::move(request.title);
    options.details = std::move(request.details);
    options.barrierDismissible = request.barrierDismissible;
    if (request.actionText) {
        options.actionText = std::move(request.actionText);
        // The caller learns the choice from the result; nothing more to run.
        options.onAction = [] {};
    }
    co_return co_await showAlertDialog(std::move(request.message), std::move(options));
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
    // A named callback: GCC 12 destroys a temporary built inside a co_await argument twice.
    std::function<void(int)> onSelected = [chosen](int index) { *chosen = index; };
    co_await showSelectRows(rootWindow(), rows, std::move(onSelected), selected, picker.title);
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
