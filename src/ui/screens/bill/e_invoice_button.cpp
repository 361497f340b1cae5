/*
 * Builds a button whose click starts the e-invoice dialog as a detached task over the shared data
 * service.
 */
#include "ui/screens/bill/e_invoice_button.h"

#include "core/localization/localization.h"
#include "core/services/data_service.h"
#include "core/platform/async_utils.h"
#include "ui/dialogs/e_invoice_dialog.h"

EInvoiceButton::EInvoiceButton(QWidget *parent)
    : KitButton(l10n::tr(QStringLiteral("eInvoice")), parent)
{
    setObjectName(QStringLiteral("eInvoiceButton"));
    setIconName(QStringLiteral("bar_chart"));
    setFixedHeight(kHeight);
    // The click does not wait for the form, and the button keeps no handle to it.
    connect(this, &QPushButton::clicked, this, [this] {
        async::startDetached(openEInvoiceDialog(this, DataService::instance()),
                             QStringLiteral("Open the e-invoice form"));
    });
}
