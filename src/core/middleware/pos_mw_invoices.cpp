// The issuing request and the fiscal journal.
#include "core/middleware/pos_mw_utils.h"

#include "core/prefs/preference_keys.h"
#include "core/prefs/preferences.h"
#include "core/text/money.h"
#include "core/middleware/time_outs.h"

namespace PosMwUtils {

namespace {

// None stands both for missing preferences and for a key without a stored value; callers send
// either as null.
std::optional<QString> prefString(const Preferences *prefs, const pref::Key<QString> &key)
{
    return prefs ? key.get(*prefs) : std::nullopt;
}

// The order of the tests is the precedence: noPrint wins over everything, then a bill with a
// non-empty email address is not printed even if printing is switched on. Only after that does the
// preference decide, and without preferences nothing is printed.
bool printWanted(const Invoice &bill, const IssuingState &state, bool noPrint)
{
    if (noPrint)
        return false;
    if (bill.email && !bill.email->isEmpty())
        return false;
    return state.prefs && pref::kPrefPrintEnabled.isOn(*state.prefs);
}

// The types whose ordinary issuing body may name earlier advances. issuingBody leaves these keys
// out for any other type, even when the state holds values for them.
bool carriesAdvanceKeys(InvoiceType type)
{
    return type == InvoiceType::Normal || type == InvoiceType::Copy
        || type == InvoiceType::Training;
}

// Null for a key the map lacks or holds without a value.
Json valueUnder(const AdvancePaidMap &map, const QString &key)
{
    const auto value = map.value(key);
    return value ? Json(*value) : Json(nullptr);
}

} // namespace

// Takes the percentage discount into the unit price: 200.00 with a discount of 15 becomes 200 * (1
// - 0.15) = 170.00. The discount itself stays on the line, so folding the result again would lower
// the price a second time, to 144.50. The caller's list is not changed.
QList<Item> foldedLines(const QList<Item> &lines)
{
    QList<Item> folded = lines;
    for (Item &line : folded) {
        if (line.discount > 0)
            line.unitPrice = bringToDecimals(line.unitPrice * (1 - line.discount / 100), 2);
    }
    return folded;
}

// Needs both a card payment on the bill and a named terminal in the device settings. One card part
// in a mixed payment is enough, whatever its amount; without settings the answer is false.
bool paysOnCardTerminal(const Invoice &bill, const std::optional<Json> &deviceSettings)
{
    const bool card = std::any_of(bill.payment.begin(), bill.payment.end(), [](const Payment &p) {
        return p.paymentType == PaymentType::Card;
    });
    return card && deviceSettings && deviceSettings->is_object()
        && mw_settings::kEftPosDeviceName.isNonEmpty(deviceSettings);
}

// A gateway transaction is looked at first, so its limit applies even when the bill also has a
// card payment and a terminal is set. The id only has to be present; its text is not examined.
std::chrono::milliseconds receiptTimeout(const Invoice &bill,
                                         const std::optional<Json> &deviceSettings,
                                         const std::optional<QString> &zelpTransactionId)
{
    if (zelpTransactionId)
        return timeouts::kMwReceiptGateway;
    if (paysOnCardTerminal(bill, deviceSettings))
        return timeouts::kMwReceiptCardTerminal;
    return timeouts::kMwReceipt;
}

// Builds one of two body shapes from the same prepared values. A final invoice gets a flat body
// with payment, items and cashier; any other gets the whole bill under invoiceRequest. The lines
// are written as given, so discounts must already be folded, which issuingRequest does.
Json issuingBody(const Invoice &bill, const IssuingState &state,
                 const std::optional<InvoiceResult> &pendingResult,
                 const std::optional<AdvancePaidMap> &advancePaidMap, bool noPrint,
                 const std::optional<QString> &receiptImageFormat,
                 const std::optional<QString> &zelpTransactionId)
{
    const Json print = printWanted(bill, state, noPrint);
    // An image is rendered exactly when a format is named, so the two keys cannot contradict each
    // other.
    const Json render = receiptImageFormat.has_value();
    const Json format = rec::out(receiptImageFormat);
    const Json email = rec::out(bill.email);
    const Json receiptLayout = bill.email
        ? rec::out(prefString(state.prefs, pref::kReceiptLayoutEmail))
        : Json(nullptr);
    // Without preferences the key's own absent value is used, so this layout has a fallback from
    // its key while the orientation below falls back to null.
    const Json invoiceLayout = state.prefs ? pref::kInvoiceLayoutPreview.value(*state.prefs)
                                           : pref::kInvoiceLayoutPreview.absent();
    const Json orientation
        = rec::out(prefString(state.prefs, pref::kOrientationPreview));
    const Json zelp = rec::out(zelpTransactionId);
    // A note of blanks only counts as no note and is sent as null.
    const QString trimmedNote = state.invoiceNote.trimmed();
    const Json note = trimmedNote.isEmpty() ? Json(nullptr) : rec::out(trimmedNote);

    Json body = Json::object();
    // Returns early, so the language, the pending result, the advance totals and the IPS QR data
    // below never enter a final body. A key meant for both shapes has to be added in both places.
    if (state.finalInvoice) {
        body["print"] = print;
        body["renderReceiptImage"] = render;
        body["receiptImageFormat"] = format;
        body["email"] = email;
        body["advanceLastInvoiceNumber"] = rec::out(state.advanceLastInvoiceNumber);
        body["payment"] = rec::out(bill.payment);
        body["items"] = rec::out(bill.items);
        body["cashier"] = rec::out(bill.cashier);
        body["receiptLayout"] = receiptLayout;
        body["invoiceLayout"] = invoiceLayout;
        body["invoiceOrientation"] = orientation;
        body["zelpTransactionId"] = zelp;
        body["note"] = note;
        return body;
    }

    body["language"] = "sr-Cyrl-RS";
    body["invoiceRequest"] = bill.toJson();
    body["invoiceResponse"] = rec::out(pendingResult);
    body["print"] = print;
    body["renderReceiptImage"] = render;
    body["receiptImageFormat"] = format;
    body["email"] = email;
    body["receiptLayout"] = receiptLayout;
    body["invoiceLayout"] = invoiceLayout;
    body["invoiceOrientation"] = orientation;
    body["zelpTransactionId"] = zelp;
    body["note"] = note;
    // Without a map the two totals are left out; with a map that lacks one of them, that key is
    // sent as null. The last advance number is left out here when empty, whereas the final body
    // above writes its key in any case.
    if (carriesAdvanceKeys(bill.invoiceType)) {
        if (advancePaidMap) {
            body["advancePaid"] = valueUnder(*advancePaidMap, QStringLiteral("advancePaid"));
            body["advanceTax"] = valueUnder(*advancePaidMap, QStringLiteral("advanceTax"));
        }
        if (state.advanceLastInvoiceNumber && !state.advanceLastInvoiceNumber->isEmpty())
            body["advanceLastInvoiceNumber"] = rec::out(*state.advanceLastInvoiceNumber);
        if (state.advanceLastInvoiceDateTime)
            body["advanceLastInvoiceDateTime"] = rec::out(*state.advanceLastInvoiceDateTime);
    }
    // Stands outside the type check: advance payments are sent for whatever type of bill holds
    // them.
    if (state.advancePayments && !state.advancePayments->isEmpty())
        body["advancePayment"] = rec::out(*state.advancePayments);
    if (bill.nbsIpsQrCodeData)
        body["nbsIpsQrCodeData"] = bill.nbsIpsQrCodeData->toJson();
    return body;
}

// The bill is taken by value, so folding touches only this copy. Folding must come before
// issuingBody, which would otherwise write the undiscounted prices. Path and body shape both
// follow state.finalInvoice and must stay in step.
IssuingRequest issuingRequest(Invoice bill, const IssuingState &state,
                              const std::optional<InvoiceResult> &pendingResult,
                              const std::optional<AdvancePaidMap> &advancePaidMap, bool noPrint,
                              const std::optional<QString> &receiptImageFormat,
                              const std::optional<QString> &zelpTransactionId)
{
    bill.items = foldedLines(bill.items);
    IssuingRequest request;
    request.path = state.finalInvoice ? QStringLiteral("invoices/final") : QStringLiteral("invoices");
    request.body = issuingBody(bill, state, pendingResult, advancePaidMap, noPrint,
                               receiptImageFormat, zelpTransactionId);
    // A final receipt waits for the terminal or the gateway as long as any other receipt.
    request.timeout = receiptTimeout(bill, state.deviceSettings, zelpTransactionId);
    return request;
}

// Returns refusals and lost answers inside the MwResult, so the caller can tell them apart by
// outcome. The body is moved out of the request, so a caller that wants to send again must keep
// its own copy.
QCoro::Task<MwResult<InvoiceResult>> sendIssuingRequest(IssuingRequest request, QString requestId)
{
    // Only the path tells a final receipt here; its reply is logged, with the text masked first.
    const bool final = request.path == u"invoices/final";
    const HttpResponse response = co_await HttpUtils::postOnceFromApi(
        url(request.path), std::move(request.body), request.timeout, requestId.toLatin1());
    if (final)
        HttpUtils::debugLog(HttpUtils::maskedBodyText(response.text()));
    co_return mwResultOf<InvoiceResult>(response, [&] { return invoiceResultFromJson(response.text().toUtf8()); });
}

// Builds the request, sends it once with an empty request id and narrows the result to a value or
// an error.
QCoro::Task<OrError<InvoiceResult>>
printInvoice(Invoice bill, IssuingState state, std::optional<InvoiceResult> pendingResult,
             std::optional<AdvancePaidMap> advancePaidMap, bool noPrint,
             std::optional<QString> receiptImageFormat, std::optional<QString> zelpTransactionId)
{
    IssuingRequest request = issuingRequest(std::move(bill), state, pendingResult, advancePaidMap,
                                            noPrint, receiptImageFormat, zelpTransactionId);
    const MwResult<InvoiceResult> result = co_await sendIssuingRequest(std::move(request), QString());
    // E: a success body that does not fit fails the call, as for every endpoint of this kind.
    if (!result.ok() && result.outcome() == HttpOutcome::unreadableReply && result.error().statusCode
        && *result.error().statusCode >= 200 && *result.error().statusCode <= 299) {
        // Reached only for a status from 200 to 299 with a body that could not be read: a 200 with
        // a broken body is thrown, while an unreadable page under 502 is returned as an error. The
        // rebuilt reply has no text, so the reason travels in the exception's message.
        HttpResponse reply{int(*result.error().statusCode), QString(), HttpOutcome::unreadableReply};
        throw UnreadableReplyError(std::move(reply), result.error().message.toStdString());
    }
    co_return result.orError();
}

// With an empty query the path ends in
// ?includeHeaderAndFooter=false&receiptLayout=Slip&imageFormat=Png. Those three are sent on each
// call, orientation and layout only when given.
QCoro::Task<TransactionResponse> getTransaction(QString invoiceNumber, TransactionQuery query)
{
    if (const auto refused = refusedPathValues({invoiceNumber}))
        throwError(*refused);
    QString path
        = (query.advanced ? QStringLiteral("invoices/advance/") : QStringLiteral("invoices/"))
        + pathSegment(invoiceNumber);
    path += QStringLiteral("?includeHeaderAndFooter=")
        + (query.includeHeaderAndFooter.value_or(false) ? QStringLiteral("true")
                                                        : QStringLiteral("false"));
    path += QStringLiteral("&receiptLayout=")
        + queryValue(query.receiptLayout.value_or(QStringLiteral("Slip")));
    path += QStringLiteral("&imageFormat=")
        + queryValue(query.imageFormat.value_or(QStringLiteral("Png")));
    if (query.orientation)
        path += QStringLiteral("&orientation=") + queryValue(*query.orientation);
    if (query.layout)
        path += QStringLiteral("&layout=") + QString::number(*query.layout);

    const HttpResponse response = co_await HttpUtils::getFromApi(url(path));
    if (!isSuccess(response))
        throwError(response);
    co_return readReply(response,
                        [&] { return transactionResponseFromJson(response.text().toUtf8()); });
}

// None covers every reply without success, so a caller cannot tell a missing last invoice from a
// failed request. A successful reply that does not fit is still an error.
QCoro::Task<std::optional<TransactionResponse>> getLastTransaction()
{
    const HttpResponse response
        = co_await HttpUtils::getFromApi(url(QStringLiteral("invoices/last")));
    if (!isSuccess(response))
        co_return std::nullopt;
    co_return readReply(response,
                        [&] { return transactionResponseFromJson(response.text().toUtf8()); });
}

// Drops the one empty piece that split leaves after a closing line break: "a\nb\n" gives a and b,
// and an empty reply gives no lines. Just one is removed, so "a\n\n" keeps an empty second line.
QStringList journalLines(const QString &reply)
{
    QStringList lines = reply.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The order goes into the query and the filter into the body. The reply is plain text, so it is
// split into lines and not decoded as JSON.
QCoro::Task<QStringList> searchTransactions(Json filter, QString order)
{
    const HttpResponse response = co_await HttpUtils::postFromApi(
        url(QStringLiteral("invoices/search?order=") + queryValue(order)), std::move(filter));
    if (!isSuccess(response))
        throwError(response);
    co_return journalLines(response.text());
}

QCoro::Task<QByteArray> getDeliveryNote(QString invoiceNumber, QString imageFormat,
                                        QString receiptLayout, DeliveryNoteOptions options)
{
    if (const auto refused = refusedPathValues({invoiceNumber}))
        throwError(*refused);
    QString path = QStringLiteral("invoices/") + pathSegment(invoiceNumber)
        + QStringLiteral("/delivery-note?receiptLayout=") + queryValue(receiptLayout)
        + QStringLiteral("&imageFormat=") + queryValue(imageFormat);
    // Printing and mailing are asked for by the same request that fetches the note, so calling
    // again with these options asks for them again.
    if (options.print)
        path += QStringLiteral("&print=true");
    if (options.email && !options.email->isEmpty())
        path += QStringLiteral("&email=") + queryValue(*options.email);

    const HttpResponse response = co_await HttpUtils::getFromApi(url(path), true);
    if (!isSuccess(response))
        throwError(response);
    // A successful reply that holds no bytes gives an empty array, not an exception, so callers
    // should test for emptiness before using the image.
    co_return response.isBytes() ? std::get<QByteArray>(response.data) : QByteArray();
}

} // namespace PosMwUtils
