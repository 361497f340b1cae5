/*
 * Collects in one value the facts of the current bill, device settings and cashier that bill
 * header decisions rest on, copying plain facts at the call and leaving the cashier's rights and
 * the allowed types as functions that query the service later.
 */
#include "core/services/bill_header_state.h"

#include "core/prefs/preference_keys.h"
#include "core/services/data_service.h"

namespace bill_header {

HeaderState headerStateOf(const DataService &data)
{
    HeaderState state;
    const Invoice &bill = data.currentInvoice();
    state.invoiceType = bill.invoiceType;
    state.transactionType = bill.transactionType;
    state.hasLines = !bill.items.isEmpty();
    state.eInvoiceMode = data.bill()->eInvoiceMode();
    state.readOnly = data.bill()->readOnly();
    state.finalInvoice = data.bill()->finalInvoice();
    state.hasEfakturaAndApi = data.device()->hasEfakturaAndApi();
    state.allowedPaymentTypes = mw_settings::kAllowedPaymentTypes.get(data.deviceSettings());
    state.signedIn = data.cashier().has_value();
    // The lambdas below copy this pointer, not the service, so calling them after the DataService
    // is destroyed would read freed memory.
    const DataService *source = &data;
    state.hasInvoiceRight = [source](const QString &right) {
        return source->cashierHasRights(QStringLiteral("invoice"), right);
    };
    state.allowedInvoiceTypes = [source] { return source->getAllowedInvoiceTypes(true); };
    state.allowedTransactionTypes = [source] { return source->getAllowedTransactionTypes(true); };
    state.canRequestInvoiceEdit = data.canRequestInvoiceEdit();
    return state;
}

} // namespace bill_header
