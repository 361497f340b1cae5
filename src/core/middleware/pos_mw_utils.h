// The client of the middleware's REST interface: one coroutine per endpoint. Each builds
// its URL and body, calls the request routine and turns the reply into a value or into the
// endpoint's failure convention:
//   T throws ErrorException (record from ErrorResponse::fromHttpResponse)
//   E returns the ErrorResponse (errorResponseFromJson) in place of the value
//   B false on failure, true on success; the body is not read
//   N null, an empty list or an empty text; the body is not read
//   R logs "Status:" and throws RetrySignal ("Error, retry!")
//   H logs "Status:" and throws HttpException with the whole reply
//   U decodes the body whatever the status
// A success body that does not fit the record fails the call with UnreadableReplyError (a
// JsonReadError); a body that is not even UTF-8 comes from the request routine as its 500
// and takes the endpoint's convention. Every failure carries how the request ended
// (HttpOutcome), so a caller can tell "the middleware refused" from "the request may have
// arrived".
//
// A path value that is empty, "." or ".." is never sent: URL normalisation would take the
// request to another resource. Such a call fails by its convention before anything is
// sent, with outcome notSent.
//
// A namespace, so that other areas add their endpoints in headers of their own.
#pragma once

#include "core/models/api_request/error_response.h"
#include "core/models/auth/auth_data.h"
#include "core/models/auth/cashier.h"
#include "core/models/internal/device_data.h"
#include "core/models/internal/email_log_entry.h"
#include "core/models/internal/order_request.h"
#include "core/models/internal/position.h"
#include "core/models/invoice/advance_paid.h"
#include "core/models/invoice/invoice.h"
#include "core/models/invoice/invoice_result.h"
#include "core/models/invoice/item.h"
#include "core/models/json_rules.h"
#include "core/models/timestamp.h"
#include "core/middleware/http_utils.h"
#include "core/middleware/mw_result.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <variant>

class Preferences;

namespace PosMwUtils {

// A value, or the middleware's refusal (convention E).
template<typename T>
using OrError = std::variant<T, ErrorResponse>;

// Thrown by the R functions; retry loops catch it.
class RetrySignal : public std::runtime_error
{
public:
    explicit RetrySignal(HttpOutcome outcome = HttpOutcome::answered)
        : std::runtime_error("Error, retry!"), m_outcome(outcome)
    {
    }
    HttpOutcome outcome() const { return m_outcome; }

private:
    HttpOutcome m_outcome;
};

// ---- conventions shared by every endpoint ----

// The middleware base URL (ends with "/"), read at each call.
QString apiUrl();
// The base URL followed by the relative path and query.
QString url(const QString &relative);
// Percent-encoded as a path segment / a query component; letters, digits, "-", "_", "."
// and "~" stay as they are. A path value must pass refusedPathValues first.
QString pathSegment(const QString &value);
QString queryValue(const QString &value);
// "?properties=a,b" for a non-empty list of changed fields, else nothing.
QString propertiesQuery(const QStringList &items);

// For a call with a value that cannot be a path segment ("", ".", ".."): the reply the
// call fails with, made up without sending anything: status 500, "Error: " and why, as
// the request routine gives for a request it cannot send, outcome notSent. Logged.
// Nothing when every value can be sent.
std::optional<HttpResponse> refusedPathValues(std::initializer_list<QString> values);
// The same for an e-document id: a missing id, or one below 1, addresses no document.
std::optional<HttpResponse> refusedDocumentId(std::optional<qint64> id);

bool isSuccess(const HttpResponse &response);
// T: throws ErrorException.
[[noreturn]] void throwError(const HttpResponse &response);
// E: the error record of a failure reply; never throws.
ErrorResponse errorOf(const HttpResponse &response);
// R and H: the "Status:" line, then the throw.
void logStatus(const QString &requestUrl, const HttpResponse &response);
[[noreturn]] void throwRetry(const QString &requestUrl, const HttpResponse &response);
[[noreturn]] void throwHttp(const QString &requestUrl, const HttpResponse &response);
// The body decoded as JSON; throws UnreadableReplyError when it is no JSON.
Json decode(const HttpResponse &response);
// What read() gives; a JsonReadError from it becomes an UnreadableReplyError with the reply.
template<typename Read>
auto readReply(const HttpResponse &response, Read &&read) -> decltype(read())
{
    try {
        return read();
    } catch (const UnreadableReplyError &) {
        throw;
    } catch (const JsonReadError &error) {
        throw UnreadableReplyError(response, error.what());
    }
}

// ---- device ----

// U. The device status map ("hasCamera", "printerStatus" with "status" and
// "description"). A reply that is no JSON object gives a printer status carrying the
// reply's status and text, so the printer check can report it.
QCoro::Task<Json> getStatus();
// U. Whether the device status names a camera; nothing when it cannot be read. The state
// keeps the first answer (DataService::hasCamera).
QCoro::Task<std::optional<bool>> hasCamera();
// R. The device data map.
QCoro::Task<Json> getDevice();
// H.
QCoro::Task<AuthData> getDeviceToken(bool forceFetch = false);
// N; only status 200 is read.
QCoro::Task<std::optional<DeviceData>> getDeviceData();
// T. The middleware refreshes the device data from its server.
QCoro::Task<> fetchDeviceDataFromServer();
// R. The diagnostic values of the info screen.
QCoro::Task<Json> getDebugInfo();

// ---- terminal settings (E) ----

QCoro::Task<OrError<Json>> getSettings();
// Changes only the keys the map holds.
QCoro::Task<OrError<bool>> setSettingsFromMap(Json settings);
// The receipt print data; the cut-paper keys are sent only when given.
QCoro::Task<OrError<bool>> setSettings(std::optional<DeviceData> printData,
                                       std::optional<bool> cutPaperAfterHeader = std::nullopt,
                                       std::optional<bool> cutPaperBeforeFooter = std::nullopt);
QCoro::Task<OrError<DeviceData>> getPrintSettings();
QCoro::Task<OrError<bool>> setLpfrUrl(QString lpfrUrl);
QCoro::Task<OrError<bool>> setPosName(QString posName);

// The body of setSettings and the reading of getPrintSettings, for the settings forms.
Json printSettingsBody(const std::optional<DeviceData> &printData,
                       std::optional<bool> cutPaperAfterHeader,
                       std::optional<bool> cutPaperBeforeFooter);
DeviceData printDataFromSettings(const Json &settings);

// ---- users (N; adding, changing and deleting give the result, so a refusal can be shown) ----

QCoro::Task<std::optional<Cashier>> getUser(); // the cashier with id 1
QCoro::Task<QList<Cashier>> getUsers();
QCoro::Task<MwResult<Cashier>> addUser(Cashier cashier);
// items: the properties meant to change ("?properties=a,b"); none: the whole cashier.
QCoro::Task<MwResult<Cashier>> updateUser(Cashier cashier, QStringList items = {});
QCoro::Task<MwResult<bool>> deleteUser(qint64 id);

// ---- invoices ----

using AdvancePaidMap = ::AdvancePaidMap;

// What the issuing request takes of the application state besides the bill; the caller
// gathers it (DataService::issuingState).
struct IssuingState
{
    bool finalInvoice = false;
    QString invoiceNote;
    std::optional<QString> advanceLastInvoiceNumber;
    std::optional<Timestamp> advanceLastInvoiceDateTime;
    std::optional<QList<AdvancePayment>> advancePayments;
    std::optional<Json> deviceSettings;
    const Preferences *prefs = nullptr; // not owned
};
// The issuing request as it leaves: where to, the body, and how long it may take.
struct IssuingRequest
{
    QString path; // "invoices", or "invoices/final" when the bill closes an advance
    Json body;
    std::chrono::milliseconds timeout{0};
};
// The request for the bill: built from this copy, with each line's discount folded into
// its unit price, and the time-out of its class (receiptTimeout), final receipts included.
IssuingRequest issuingRequest(Invoice bill, const IssuingState &state,
                              const std::optional<InvoiceResult> &pendingResult,
                              const std::optional<AdvancePaidMap> &advancePaidMap, bool noPrint,
                              const std::optional<QString> &receiptImageFormat,
                              const std::optional<QString> &zelpTransactionId);
// Sends it exactly once under that RequestId (empty: a fresh one). Sent again under the
// same id, the middleware answers with the first one's result instead of signing again.
QCoro::Task<MwResult<InvoiceResult>> sendIssuingRequest(IssuingRequest request, QString requestId);
// E. issuingRequest, sent under a fresh RequestId; the caller's bill is never changed, so
// it may go on changing while the request waits.
QCoro::Task<OrError<InvoiceResult>>
printInvoice(Invoice bill, IssuingState state, std::optional<InvoiceResult> pendingResult,
             std::optional<AdvancePaidMap> advancePaidMap, bool noPrint,
             std::optional<QString> receiptImageFormat, std::optional<QString> zelpTransactionId);

// The body of printInvoice after folding, for a bill whose lines are already folded.
Json issuingBody(const Invoice &bill, const IssuingState &state,
                 const std::optional<InvoiceResult> &pendingResult,
                 const std::optional<AdvancePaidMap> &advancePaidMap, bool noPrint,
                 const std::optional<QString> &receiptImageFormat,
                 const std::optional<QString> &zelpTransactionId);
// The lines with each discount above 0 folded into the unit price (2 decimals).
QList<Item> foldedLines(const QList<Item> &lines);
// A card payment with a payment terminal set up: the middleware holds the request until
// the terminal has finished.
bool paysOnCardTerminal(const Invoice &bill, const std::optional<Json> &deviceSettings);
// 480 s with a gateway transaction, 190 s with a card payment and a payment terminal,
// else 70 s.
std::chrono::milliseconds receiptTimeout(const Invoice &bill,
                                         const std::optional<Json> &deviceSettings,
                                         const std::optional<QString> &zelpTransactionId);

struct TransactionQuery
{
    bool advanced = false;
    std::optional<bool> includeHeaderAndFooter; // false when not given
    std::optional<QString> receiptLayout; // "Slip" when not given
    std::optional<QString> imageFormat; // "Png" when not given
    std::optional<QString> orientation;
    std::optional<qint64> layout;
};
// T.
QCoro::Task<TransactionResponse> getTransaction(QString invoiceNumber, TransactionQuery query = {});
// N.
QCoro::Task<std::optional<TransactionResponse>> getLastTransaction();
// T. The journal lines "number,type,transaction,dateTime,total", in the order received.
QCoro::Task<QStringList> searchTransactions(Json filter, QString order = QStringLiteral("desc"));
// The lines of a search reply; a final empty piece is dropped.
QStringList journalLines(const QString &reply);

struct DeliveryNoteOptions
{
    std::optional<QString> email;
    bool print = false;
};
// T. The rendered document's bytes.
QCoro::Task<QByteArray> getDeliveryNote(QString invoiceNumber, QString imageFormat,
                                        QString receiptLayout, DeliveryNoteOptions options = {});

// ---- table positions (N, delete B) ----

QCoro::Task<QList<Position>> getPositions();
QCoro::Task<std::optional<Position>> getPosition(qint64 id);
QCoro::Task<std::optional<Position>> addPosition(Position position);
QCoro::Task<std::optional<Position>> updatePosition(Position position, QStringList items = {});
QCoro::Task<bool> deletePosition(qint64 id);
// Only the stored bill of a position. Answered with the response's status, so
// that "no such position" (404) is told apart from a failure to reach the middleware: only
// the first may create a new position, or a table would get a second one.
QCoro::Task<int> storePositionInvoice(qint64 id, QString invoice);

// ---- work orders and promotions ----

// N.
QCoro::Task<std::optional<OrderResponse>> printOrder(OrderRequest order);
// Never fails: any failure, the 5 s time-out and an unreadable reply give an empty list.
QCoro::Task<QList<ArticlePromotion>> getPromotionsForArticle(QString articleUuid, double unitPrice);

// ---- cash summary and reports ----

// U. The summary map (read as SummaryStatus by the cash summary).
QCoro::Task<Json> getSummary();
// B. With resetCash the cash in the register is reset too.
QCoro::Task<bool> deleteSummary(bool resetCash = false);
// B. {"cashier", "amount"}, without "cashier" when nobody is signed in.
QCoro::Task<bool> postDeposit(Json deposit);
QCoro::Task<bool> postWithdraw(Json withdrawal);
// T, no time-out. With a progress id the middleware reports progress over the WebSocket;
// with a client the report overlay can abandon the request.
QCoro::Task<Json> getReport(QString name, Json parameters, HttpClient *client = nullptr,
                            std::optional<QString> progressId = std::nullopt);

// ---- sent e-mails (T) ----

struct EmailLogQuery
{
    QString order = QStringLiteral("desc");
    QString fromDate; // "yyyy-MM-dd"; empty adds nothing
    QString toDate;
    QString email;
    QString documentNumber;
};
QCoro::Task<QList<EmailLogEntry>> getEmailLog(EmailLogQuery query = {});

// ---- device actions ----

QCoro::Task<bool> getOpenDrawer(); // B
QCoro::Task<OrError<Json>> getScale(); // E: the reading, "weight" a real number
QCoro::Task<bool> postDisplayEvent(Json event); // B
QCoro::Task<bool> printImage(QString imagePngBase64); // T

// ---- support report and certificate ----

// The POST device/backup body of a support report; a blank description is sent as null.
Json supportReportBody(const QString &description);
// T, no time-out. The middleware backs the device up to the cloud, marked as a support
// report; the name of the file it made, if it gave one.
QCoro::Task<std::optional<QString>> sendSupportReport(QString description);
// E. The security element's certificate as the middleware reports it ("tin", "name",
// "address", "city", validity dates).
QCoro::Task<OrError<Json>> getCertificate();

// ---- e-invoice status changes (T) ----

// "storno" or "cancel"; a storno carries its number ("stornoNumber", null when blank). An
// e-invoice without an id is refused before anything is sent.
QCoro::Task<bool> changeSalesInvoiceStatus(std::optional<qint64> invoiceId, QString action,
                                           QString comment,
                                           std::optional<QString> stornoNumber = std::nullopt);
// "accept" or "reject"; an e-invoice without an id is refused as above.
QCoro::Task<> changePurchaseInvoiceStatus(std::optional<qint64> invoiceId, QString action,
                                          QString comment);

// ---- log messages over the WebSocket ----

// {"type":"Log","data":{"level","message"}} handed to WsUtils::sendMessage, which drops it
// while no link is open. Tests install a sender of their own (an empty function goes back
// to WsUtils).
void postLogMessage(const QString &level, const QString &message);
void setWebSocketSender(std::function<void(const QString &text)> sender);

} // namespace PosMwUtils
