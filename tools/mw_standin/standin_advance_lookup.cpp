// The advance receipt a final receipt closes, looked up by its number, with what the
// advances paid so far: the receipt itself and the earlier advance receipts it refers to.
#include "mw_standin.h"
#include "standin_numbers.h"
#include "standin_operations.h"

#include <QSet>

using namespace standin_json;
using namespace standin_operations;

namespace {

bool isAdvanceSale(const Json &entry)
{
    return textAt(requestOf(entry), "invoiceType") == u"Advance"
        && textAt(requestOf(entry), "transactionType") != u"Refund";
}

double taxOf(const Json &result)
{
    double tax = 0;
    if (const Json *items = valueAt(result, "taxItems"); items && items->is_array())
        for (const Json &item : *items)
            tax += numberAt(item, "amount");
    return tax;
}

StandinReply advanceWithTotals(StandinState &state, const StandinRequest &, const QStringList &args)
{
    const Json *entry = state.journalEntry(args[0]);
    if (!entry || !isAdvanceSale(*entry))
        return StandinReply::error(404, QStringLiteral("No advance invoice %1").arg(args[0]));
    double paid = 0;
    double tax = 0;
    QSet<QString> seen;
    for (const Json *step = entry; step && isAdvanceSale(*step);) {
        const QString number = textAt(resultOf(*step), "invoiceNumber");
        if (seen.contains(number))
            break;
        seen.insert(number);
        paid += numberAt(resultOf(*step), "totalAmount");
        tax += taxOf(resultOf(*step));
        const QString earlier = textAt(requestOf(*step), "referentDocumentNumber");
        step = earlier.isEmpty() ? nullptr : state.journalEntry(earlier);
    }
    Json answer = *entry;
    answer["advancePaidTotalAmount"] = standinRound(paid, 2);
    answer["advanceTaxTotalAmount"] = standinRound(tax, 2);
    return StandinReply::json(answer);
}

} // namespace

void MwStandin::addAdvanceLookupRoutes()
{
    // An advance receipt with what it and the advances before it paid.
    addStateRoute("GET", QStringLiteral("invoices/advance/{}"), advanceWithTotals);
}
