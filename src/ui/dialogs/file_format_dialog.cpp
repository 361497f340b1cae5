/*
 * Offers PDF and XML as the two answers of a yes/no dialog and returns the tapped one in lower
 * case; without a tap on either the result stays empty.
 */
#include "ui/dialogs/file_format_dialog.h"

#include "core/localization/localization.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/dialogs/yes_no_dialog.h"

#include <memory>

QCoro::Task<std::optional<QString>> showFileFormatDialog(QWidget *context)
{
    auto result = std::make_shared<std::optional<QString>>();
    // Filled only after the dialog is created, yet the XML action must be captured in the options
    // before that; sharing the pointer lets the action find the dialog later and close it.
    auto dialog = std::make_shared<QPointer<YesNoDialog>>();

    YesNoDialog::Options options;
    options.text = l10n::tr(QStringLiteral("selectFileFormat"));
    // "PDF" and "XML" are the same in every language.
    options.confirmText = QStringLiteral("PDF");
    options.confirmIcon = QStringLiteral("pdf");
    options.onConfirm = [result] { *result = QStringLiteral("pdf"); };
    options.extraActions.append({QStringLiteral("XML"), QStringLiteral("code"), [result, dialog] {
                                     *result = QStringLiteral("xml");
                                     if (*dialog)
                                         (*dialog)->accept();
                                 }});
    *dialog = new YesNoDialog(std::move(options));
    co_await kit::openDialog(context, *dialog, {.barrierDismissible = true});
    co_return *result;
}
