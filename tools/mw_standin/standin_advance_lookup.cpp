// The advance receipt a final receipt closes, looked up by its number, with what it and the
// advances of its order before it paid and what the order still owes (standin_advances.h
// works that out when the advance is signed).
#include "mw_standin.h"
#include "standin_advances.h"

using namespace standin_json;

namespace {

StandinReply advanceWithTotals(StandinState &state, const StandinRequest &, const QStringList &args)
{
    const Json *entry = state.journalEntry(args[0]);
    if (!entry || !standin_advances::isAdvanceSale(*entry))
        return StandinReply::error(404, QStringLiteral("No advance invoice %1").arg(args[0]));
    return StandinReply::json(*entry);
}

} // namespace

void MwStandin::addAdvanceLookupRoutes()
{
    // An advance receipt with what it and the advances before it paid.
    addStateRoute("GET", QStringLiteral("invoices/advance/{}"), advanceWithTotals);
}
