// The middleware's error body, the fiscal status codes and the failures that carry them.
#pragma once

#include "core/models/api_request/http_outcome.h"
#include "core/models/invoice/invoice_result.h"
#include "core/models/json_rules.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <variant>

// What the request routine returns for every call; it never goes through JSON.
struct HttpResponse
{
    // The HTTP status, or the routine's own 408 (time-out) and 500 (transport failure).
    int status = 0;
    // The body: text, or the raw bytes when the caller asked for bytes.
    std::variant<QString, QByteArray> data;
    // How the request ended; tells the routine's own 408 and 500 from the middleware's.
    HttpOutcome outcome = HttpOutcome::answered;

    bool isBytes() const { return std::holds_alternative<QByteArray>(data); }
    // The body as text; bytes are decoded as UTF-8 with malformed sequences replaced.
    QString text() const;
};

// Fiscal status codes for one field of the request.
struct ModelState
{
    std::optional<QString> property; // request field, such as "buyerId"
    QStringList errors;              // codes, such as "2800"

    static ModelState fromJson(const Json &json);
};

// Only read, never written.
struct ErrorResponse
{
    QString message; // empty for a record built by the local validation
    std::optional<QString> details;
    std::optional<QList<ModelState>> modelState;
    std::optional<qint64> statusCode;
    // The fiscal result when the receipt was fiscalised but the request still failed.
    std::optional<InvoiceResult> invoiceResponse;
    // How the request ended; not part of the body. A record read from text alone, or built
    // by the local validation, says answered.
    HttpOutcome outcome = HttpOutcome::answered;

    // Throws JsonReadError without a text "message" or on a wrong type.
    static ErrorResponse fromJson(const Json &json);
    // Never fails: a body that is not an error record becomes the message, with the
    // response's HTTP status as status code. Takes the response's outcome.
    static ErrorResponse fromHttpResponse(const HttpResponse &response);

    // Merges the codes into the entry of the same property, or appends the entry.
    ErrorResponse &addError(const ModelState &state);
};

// Never fails: text that is not an error record becomes the message, with no status code.
ErrorResponse errorResponseFromJson(const QString &text);
ErrorResponse errorResponseFromJson(const QByteArray &text);

struct StatusCodes
{
    // English description of a fiscal status code, compared exactly; "1999" gives the
    // response's own message, an unknown code "Status " and the code.
    static QString getDescription(const ErrorResponse &errorResponse, QStringView code);
};

// A middleware call that failed by throwing; what() is exactly the message, UTF-8.
class ErrorException : public std::exception
{
public:
    explicit ErrorException(ErrorResponse errorResponse);

    const ErrorResponse &errorResponse() const { return m_errorResponse; }
    HttpOutcome outcome() const { return m_errorResponse.outcome; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    ErrorResponse m_errorResponse;
    std::string m_what;
};

// A failed device-token request; the caller reads the status from the response.
class HttpException : public std::exception
{
public:
    explicit HttpException(HttpResponse response) : m_response(std::move(response)) {}

    const HttpResponse &response() const { return m_response; }
    HttpOutcome outcome() const { return m_response.outcome; }
    const char *what() const noexcept override { return "HttpException"; }

private:
    HttpResponse m_response;
};

// A reply that came but does not read as what the endpoint expects. A JsonReadError, so
// that callers catching that go on working; the reply it carries says unreadableReply.
class UnreadableReplyError : public JsonReadError
{
public:
    UnreadableReplyError(HttpResponse response, const std::string &reason);

    const HttpResponse &response() const { return m_response; }
    HttpOutcome outcome() const { return m_response.outcome; }

private:
    HttpResponse m_response;
};
