/*
 * Reads error bodies into ErrorResponse records and finds the English text for a status code. The
 * readers share tryRead: a body that reads as an error record is used as such, and any other body
 * becomes the message of a new record, so the caller gets a record either way. The two exception
 * classes at the end carry such a record, or the raw reply, to whoever catches them.
 */
#include "core/models/api_request/error_response.h"

#include "core/models/lpfr/status_codes.h"
#include <array>
#include <utility>

QString HttpResponse::text() const
{
    // A reply holds either raw bytes or text that is already decoded; only the bytes need
    // decoding.
    if (const auto *bytes = std::get_if<QByteArray>(&data))
        return QString::fromUtf8(*bytes); // replaces malformed sequences, never refuses
    return std::get<QString>(data);
}

ModelState ModelState::fromJson(const Json &json)
{
    rec::requireObject(json, "ModelState");
    ModelState m;
    m.property = rec::optText(json, "property");
    m.errors = rec::textList(json, "errors");
    return m;
}

ErrorResponse ErrorResponse::fromJson(const Json &json)
{
    rec::requireObject(json, "ErrorResponse");
    ErrorResponse e;
    // An exception from this or a later field makes tryRead give up the whole record, and the raw
    // body is then used as the message.
    e.message = rec::text(json, "message");
    e.details = rec::optText(json, "details");
    e.modelState = rec::optList<ModelState>(json, "modelState");
    e.statusCode = rec::optInteger(json, "statusCode");
    e.invoiceResponse = rec::optObject<InvoiceResult>(json, "invoiceResponse");
    return e;
}

namespace {

// The record when the text reads as one, nothing otherwise.
std::optional<ErrorResponse> tryRead(const QByteArray &utf8)
{
    // Broken JSON and valid JSON of another form end the same way, so callers need only one
    // fallback.
    try {
        return ErrorResponse::fromJson(rec::parse(utf8));
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace

ErrorResponse ErrorResponse::fromHttpResponse(const HttpResponse &response)
{
    const QString body = response.text();
    if (auto record = tryRead(body.toUtf8())) {
        // The outcome describes the transport and is not read from the body, so it is copied in
        // both cases. The status code of a readable record is the body's own; response.status is
        // used only in the fallback below.
        record->outcome = response.outcome;
        return std::move(*record);
    }
    ErrorResponse e;
    e.message = body;
    e.statusCode = response.status;
    e.outcome = response.outcome;
    return e;
}

ErrorResponse &ErrorResponse::addError(const ModelState &state)
{
    // A record without a list gets one rather than failing.
    if (!modelState)
        modelState.emplace();
    // Errors for a property already listed join its entry: with "payment" holding one error,
    // adding two more for "payment" leaves one entry with three. Only an unlisted property adds an
    // entry.
    for (ModelState &entry : *modelState) {
        if (entry.property == state.property) {
            entry.errors.append(state.errors);
            return *this;
        }
    }
    modelState->append(state);
    return *this;
}

ErrorResponse errorResponseFromJson(const QByteArray &text)
{
    if (auto record = tryRead(text))
        return std::move(*record);
    ErrorResponse e;
    // Malformed UTF-8 is replaced while decoding, so this always gives a message, though not
    // always the exact bytes. The overload for QString keeps its text unchanged.
    e.message = QString::fromUtf8(text);
    return e;
}

ErrorResponse errorResponseFromJson(const QString &text)
{
    if (auto record = tryRead(text.toUtf8()))
        return std::move(*record);
    ErrorResponse e;
    e.message = text;
    return e;
}

QString StatusCodes::getDescription(const ErrorResponse &errorResponse, QStringView code)
{
    // This code has no fixed text; the record's own message describes it, so it is answered before
    // the table is searched.
    if (code == status_codes::kUndefinedWarning)
        return errorResponse.message;
    struct Entry
    {
        QStringView code;
        const char16_t *description;
    };
    // The size must follow the number of rows: a row too many does not compile, but a row too few
    // leaves an entry with an empty code and a null description.
    static constexpr std::array<Entry, 25> table = {{
        {status_codes::kCommandExecuted, u"Command is executed without warnings or errors"},
        {status_codes::kPinCorrect, u"PIN code is correct"},
        {status_codes::kInternetAvailable, u"Internet connection is available"},
        {status_codes::kInternetUnavailable, u"Internet connection is not available"},
        {status_codes::kStorageNearlyFull, u"Storage is 90% percent full"},
        {status_codes::kCardNotInserted,
         u"Secure element card is not inserted in the E-SDC smart card reader"},
        {status_codes::kAuditRequired, u"Audit is required"},
        {status_codes::kPinRequired, u"PIN code is required"},
        {status_codes::kPinInvalid, u"PIN code is invalid"},
        {status_codes::kCardLocked, u"Smart card is locked"},
        {status_codes::kSecureElementLocked, u"Secure element is locked"},
        {status_codes::kSecureElementCommunicationFailed, u"Secure element communication failed"},
        {status_codes::kSecureElementProtocolMismatch, u"Secure element protocol mismatch"},
        {status_codes::kInvalidTaxLabels, u"Invalid tax labels"},
        {status_codes::kNotConfiguredForSigning,
         u"SDC is not fully configured for invoice signing"},
        {status_codes::kFieldRequired, u"Field is required"},
        {status_codes::kFieldTooLong, u"Field value is too long"},
        {status_codes::kFieldTooShort, u"Field value is too short"},
        {status_codes::kInvalidFieldLength, u"Invalid field value length"},
        {status_codes::kFieldOutOfRange, u"Field value is out of range"},
        {status_codes::kInvalidFieldValue, u"Invalid field value"},
        {status_codes::kInvalidDataFormat, u"Invalid data format"},
        {status_codes::kListTooShort, u"List is too short"},
        {status_codes::kListTooLong, u"List is too long"},
        {status_codes::kRefundPaymentsTooLarge,
         u"If refund, payments sum must be less than invoice sum"},
    }};
    for (const Entry &entry : table) {
        // The whole code must match, letter case included.
        if (code == entry.code)
            return QString::fromUtf16(entry.description);
    }
    // A code outside the table is still shown: "9999" gives "Status 9999".
    return QStringLiteral("Status ") + code.toString();
}

// The text is taken from the member, since the parameter has been moved from by then. This relies
// on m_errorResponse being declared before m_what, as members are initialized in declaration
// order.
ErrorException::ErrorException(ErrorResponse errorResponse)
    : m_errorResponse(std::move(errorResponse)), m_what(m_errorResponse.message.toStdString())
{
}

UnreadableReplyError::UnreadableReplyError(HttpResponse response, const std::string &reason)
    : JsonReadError(reason), m_response(std::move(response))
{
    // Replaces whatever outcome the reply came with, so a handler that looks only at the outcome
    // can tell that the reply arrived but could not be read.
    m_response.outcome = HttpOutcome::unreadableReply;
}
