// Status changes of e-invoices: storno or cancel of a sales invoice, accept or reject of a
// purchase invoice.
#include "mw_standin.h"
#include "standin_operations.h"

using namespace standin_json;
using namespace standin_operations;

namespace {

StandinReply changeStatus(StandinState &state, const QString &kind, const QStringList &actions,
                          const StandinRequest &request, const QStringList &args)
{
    const auto id = idFrom(args[0]);
    if (!id || *id <= 0)
        return StandinReply::error(404, QStringLiteral("No e-invoice %1").arg(args[0]));
    if (!actions.contains(args[1]))
        return StandinReply::error(400, QStringLiteral("Unknown action %1").arg(args[1]));
    const std::optional<Json> body = objectBody(request);
    if (!body)
        return notAnObject(QStringLiteral("The status change"));
    const Json *comment = valueAt(*body, "comment");
    if (comment && !comment->is_string())
        return StandinReply::error(400, QStringLiteral("comment must be a text"));
    Json change = Json::object();
    change["kind"] = kind.toStdString();
    change["invoiceId"] = *id;
    change["action"] = args[1].toStdString();
    change["comment"] = comment ? *comment : Json(nullptr);
    keepLast(operations(state)["eInvoiceActions"], change);
    return StandinReply::json(change);
}

StandinReply changeSalesInvoice(StandinState &state, const StandinRequest &request,
                                const QStringList &args)
{
    return changeStatus(state, QStringLiteral("sales-invoice"), {"storno", "cancel"}, request, args);
}

StandinReply changePurchaseInvoice(StandinState &state, const StandinRequest &request,
                                   const QStringList &args)
{
    return changeStatus(state, QStringLiteral("purchase-invoice"), {"accept", "reject"}, request,
                        args);
}

} // namespace

void MwStandin::addEInvoiceRoutes()
{
    addStateRoute("POST", QStringLiteral("efaktura/sales-invoice/{}/{}"), changeSalesInvoice);
    addStateRoute("POST", QStringLiteral("efaktura/purchase-invoice/{}/{}"), changePurchaseInvoice);
}
