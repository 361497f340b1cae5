/*
 * Lists the members of the three status enums and gives the label key of each, both drawn from the
 * names in EnumInfo.
 */
#include "core/models/e_invoice/e_document_status.h"

namespace {

template<NamedEnum E>
QList<E> allMembers()
{
    QList<E> out;
    // Casting the index works because the enumerators count up from 0 without gaps; keep them so.
    for (std::size_t i = 0; i < enumCount<E>(); ++i)
        out.append(E(i));
    return out;
}

} // namespace

QList<SalesStatus> allSalesStatuses() { return allMembers<SalesStatus>(); }
QList<PurchaseStatus> allPurchaseStatuses() { return allMembers<PurchaseStatus>(); }
QList<DespatchStatus> allDespatchStatuses() { return allMembers<DespatchStatus>(); }

QString statusLabelKey(SalesStatus status) { return toShortString(status); }
QString statusLabelKey(PurchaseStatus status) { return toShortString(status); }
QString statusLabelKey(DespatchStatus status)
{
    // Seized, for instance, gives "eDespatch_status_Seized".
    return QStringLiteral("eDespatch_status_") + toShortString(status);
}
