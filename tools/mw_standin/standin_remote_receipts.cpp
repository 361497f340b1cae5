// The security element's certificate, and receipts looked up as the national system
// knows them: any receipt this fiscal processor signed, found by its number or by the
// verification link printed on it.
#include "mw_standin.h"
#include "standin_operations.h"

#include <QUrl>

using namespace standin_json;
using namespace standin_operations;

namespace {

StandinReply certificate(StandinState &state, const StandinRequest &, const QStringList &)
{
    // Read through a const reference, so looking up a missing key cannot add it to the fiscal
    // state.
    const Json &f = state.fiscal;
    Json out = Json::object();
    // Some certificates carry the country before the TIN ("RS108592775").
    const QString certificateTin = textAt(f, "certificateTin");
    // The certificate's own number wins when the fixture sets one; otherwise the plain TIN is
    // used.
    out["tin"] = (certificateTin.isEmpty() ? textAt(f, "tin") : certificateTin).toStdString();
    out["name"] = textAt(f, "businessName").toStdString();
    out["address"] = textAt(f, "address").toStdString();
    out["city"] = textAt(f, "district").toStdString();
    out["locationName"] = textAt(f, "locationName").toStdString();
    out["uid"] = textAt(f, "signedBy").toStdString();
    out["validFrom"] = f.value("certificateValidFrom", Json("2024-01-01T00:00:00Z"));
    out["validTo"] = f.value("certificateValidTo", Json("2029-01-01T00:00:00Z"));
    return StandinReply::json(out);
}

// Finds a receipt by number, first in this register's journal and then among "otherRegisters", and
// leaves the drawing to renderedReceipt, which reads the format and layout from the same query.
StandinReply remoteInvoice(StandinState &state, const StandinRequest &request, const QStringList &)
{
    // Fully decoded because the number is compared as plain text with the stored ones.
    const QString number = request.query.queryItemValue(QStringLiteral("invoiceNumber"),
                                                        QUrl::FullyDecoded);
    const QString format = request.query.queryItemValue(QStringLiteral("imageFormat"));
    const QString layout = request.query.queryItemValue(QStringLiteral("receiptLayout"));
    if (number.isEmpty() || format.isEmpty() || layout.isEmpty())
        return StandinReply::error(400, QStringLiteral("invoiceNumber, receiptLayout and imageFormat are required"));
    // Only the presence of the layout number is checked here, not its value.
    if (layout == u"Invoice" && !request.query.hasQueryItem(QStringLiteral("layout")))
        return StandinReply::error(400, QStringLiteral("The Invoice layout needs a layout number"));
    const Json *entry = state.journalEntry(number);
    for (const Json &other : operations(state)["otherRegisters"]) {
        // The test for an entry already found makes the journal win over another register with the
        // same number, and the first match win among the others.
        if (!entry && entryNumber(other) == number)
            entry = &other;
    }
    if (!entry)
        return StandinReply::error(404, QStringLiteral("No receipt %1").arg(number));
    return renderedReceipt(*entry, request);
}

// Looks a receipt up by its link. The comparison is of the exact text, so a link that differs in a
// single character is not found even if it leads to the same page.
StandinReply verification(StandinState &state, const StandinRequest &request, const QStringList &)
{
    // The link has a query of its own and arrives percent-encoded inside this one; full decoding
    // restores the text that is compared below.
    const QString link = request.query.queryItemValue(QStringLiteral("url"), QUrl::FullyDecoded);
    const QUrl url(link, QUrl::TolerantMode);
    // The prefix test lets both http and https through. Refusing an empty link also keeps receipts
    // without a link from matching it.
    if (link.isEmpty() || !url.isValid() || !url.scheme().startsWith(u"http"))
        return StandinReply::error(400, QStringLiteral("url must be a verification link"));
    // A copy of the journal, so appending the other registers' receipts leaves the real one
    // unchanged. The journal's entries come first and win if a link occurs twice.
    QList<Json> known = state.journal;
    for (const Json &other : operations(state)["otherRegisters"])
        known.append(other);
    for (const Json &entry : known) {
        const Json &result = resultOf(entry);
        if (textAt(result, "verificationUrl") != link)
            continue;
        Json out = Json::object();
        // A value missing from the result is answered as null, so the keys are there for any
        // receipt found.
        out["invoiceNumber"] = result.value("invoiceNumber", Json(nullptr));
        out["sdcDateTime"] = result.value("sdcDateTime", Json(nullptr));
        out["totalAmount"] = result.value("totalAmount", Json(nullptr));
        out["verified"] = true;
        return StandinReply::json(out);
    }
    return StandinReply::error(404, QStringLiteral("No receipt has this verification link"));
}

} // namespace

void MwStandin::addRemoteReceiptRoutes()
{
    addStateRoute("GET", QStringLiteral("certificate"), certificate);
    addStateRoute("GET", QStringLiteral("invoices/remote"), remoteInvoice);
    addStateRoute("GET", QStringLiteral("invoices/remote/verification"), verification);
}
