// The statuses that the e-document searches filter by. A status travels as its member
// name; the e-invoice and e-despatch records hold it as text.
#pragma once

#include "core/text/enum_utils.h"

#include <QList>
#include <QString>

enum class SalesStatus {
    New, Draft, Sent, Paid, Mistake, OverDue, Archived, Sending, Deleted, Approved, Rejected,
    Cancelled, Storno, Unknown
};
enum class PurchaseStatus {
    New, Seen, Reminded, ReNotified, Received, Deleted, Approved, Rejected, Cancelled, Storno,
    Unknown
};
enum class DespatchStatus {
    Received, Delivered, DeliveryConfirmed, Cancelled, Seized, Fulfilled, Unknown
};

template<>
struct EnumInfo<SalesStatus>
{
    static constexpr std::string_view name = "SalesStatus";
    static constexpr std::array<std::string_view, 14> members = {
        "New",     "Draft",    "Sent",     "Paid",     "Mistake",   "OverDue", "Archived",
        "Sending", "Deleted",  "Approved", "Rejected", "Cancelled", "Storno",  "Unknown"};
};

template<>
struct EnumInfo<PurchaseStatus>
{
    static constexpr std::string_view name = "PurchaseStatus";
    static constexpr std::array<std::string_view, 11> members = {
        "New",      "Seen",     "Reminded",  "ReNotified", "Received", "Deleted",
        "Approved", "Rejected", "Cancelled", "Storno",     "Unknown"};
};

template<>
struct EnumInfo<DespatchStatus>
{
    static constexpr std::string_view name = "DespatchStatus";
    static constexpr std::array<std::string_view, 7> members = {
        "Received", "Delivered", "DeliveryConfirmed", "Cancelled", "Seized", "Fulfilled",
        "Unknown"};
};

// Every member in order: the check boxes of the searches.
QList<SalesStatus> allSalesStatuses();
QList<PurchaseStatus> allPurchaseStatuses();
QList<DespatchStatus> allDespatchStatuses();

// Translation key of a status's check box: sales and purchase statuses are labelled by the
// member name itself, despatch statuses by "eDespatch_status_" and the member name.
QString statusLabelKey(SalesStatus status);
QString statusLabelKey(PurchaseStatus status);
QString statusLabelKey(DespatchStatus status);
