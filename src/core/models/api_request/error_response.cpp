#include "core/models/api_request/error_response.h"

#include <array>
#include <utility>

QString HttpResponse::text() const
{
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
    if (auto record = tryRead(body.toUtf8()))
        return std::move(*record);
    ErrorResponse e;
    e.message = body;
    e.statusCode = response.status;
    return e;
}

ErrorResponse &ErrorResponse::addError(const ModelState &state)
{
    // A record without a list gets one rather than failing.
    if (!modelState)
        modelState.emplace();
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
    if (code == u"1999")
        return errorResponse.message;
    struct Entry
    {
        const char16_t *code;
        const char16_t *description;
    };
    static constexpr std::array<Entry, 25> table = {{
        {u"0000", u"Command is executed without warnings or errors"},
        {u"0100", u"PIN code is correct"},
        {u"0210", u"Internet connection is available"},
        {u"0220", u"Internet connection is not available"},
        {u"1100", u"Storage is 90% percent full"},
        {u"1300", u"Secure element card is not inserted in the E-SDC smart card reader"},
        {u"1400", u"Audit is required"},
        {u"1500", u"PIN code is required"},
        {u"2100", u"PIN code is invalid"},
        {u"2110", u"Smart card is locked"},
        {u"2210", u"Secure element is locked"},
        {u"2220", u"Secure element communication failed"},
        {u"2230", u"Secure element protocol mismatch"},
        {u"2310", u"Invalid tax labels"},
        {u"2400", u"SDC is not fully configured for invoice signing"},
        {u"2800", u"Field is required"},
        {u"2801", u"Field value is too long"},
        {u"2802", u"Field value is too short"},
        {u"2803", u"Invalid field value length"},
        {u"2804", u"Field value is out of range"},
        {u"2805", u"Invalid field value"},
        {u"2806", u"Invalid data format"},
        {u"2807", u"List is too short"},
        {u"2808", u"List is too long"},
        {u"3100", u"If refund, payments sum must be less than invoice sum"},
    }};
    for (const Entry &entry : table) {
        if (code == QStringView(entry.code))
            return QString::fromUtf16(entry.description);
    }
    return QStringLiteral("Status ") + code.toString();
}

ErrorException::ErrorException(ErrorResponse errorResponse)
    : m_errorResponse(std::move(errorResponse)), m_what(m_errorResponse.message.toStdString())
{
}
