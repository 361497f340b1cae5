// The national system's checks of a sales e-invoice being sent, and a control route that
// makes the next sends fail its validation. The e-invoice store itself issues it.
#include "standin_einvoice_send.h"

#include "mw_standin.h"
#include "standin_operations.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

#include <cmath>

using namespace standin_json;
using namespace standin_operations;

namespace {

// Decides whether a sales e-invoice is refused before it is issued. refusal first uses up a
// failure queued by a test, then checks the document type, then the prepayments; nullopt tells the
// caller that nothing here stands against issuing. The control route fills the same queue, which
// lives in the operations part of the state, so failures come out in the order they were queued,
// one per send.
const QStringList kDocumentTypes = {"Invoice", "PrepaymentInvoice", "FinalInvoice"};

// Creates the queue on first use and returns a reference into the state, so pushing or erasing
// through it changes what later sends see.
Json &validationFailures(StandinState &state)
{
    Json &ops = operations(state);
    if (!ops.contains("eInvoiceValidationFailures"))
        ops["eInvoiceValidationFailures"] = Json::array();
    return ops["eInvoiceValidationFailures"];
}

StandinReply rejected(const QString &message, const QString &details)
{
    Json body = Json::object();
    body["message"] = message.toStdString();
    body["details"] = details.toStdString();
    // Repeats the HTTP status given to the reply below; the two have to be kept equal.
    body["statusCode"] = 400;
    return StandinReply::json(body, 400);
}

bool isDateText(const Json *value)
{
    if (!value || !value->is_string())
        return false;
    static const QRegularExpression kDate(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    const QString text = textOf(*value);
    // The pattern fixes the digits and dashes, and QDate then checks the calendar: 30 February has
    // the right shape but is no valid date.
    return kDate.match(text).hasMatch()
        && QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).isValid();
}

bool isText(const Json *value, bool nonEmpty = true)
{
    // The null test comes first because callers pass on lookups that may find nothing. Text made
    // of spaces alone counts as empty.
    return value && value->is_string() && (!nonEmpty || !textOf(*value).trimmed().isEmpty());
}

bool isNumber(const Json *value)
{
    // A number sent as text, such as "20", doesn't pass.
    return value && value->is_number();
}

// What the national system refuses of the prepayments, the first problem found; empty when
// nothing is. The store checks the parties and the lines itself.
QString problemOf(const Json &body, const QString &documentType)
{
    const Json *prepayments = valueAt(body, "prepayments");
    if (documentType == u"FinalInvoice") {
        // An empty list is refused just like a missing one.
        if (!prepayments || !prepayments->is_array() || prepayments->empty())
            return QStringLiteral("a final invoice needs its prepayments");
        for (const Json &p : *prepayments) {
            const Json *subtotals = p.is_object() ? valueAt(p, "taxSubtotals") : nullptr;
            if (!isText(valueAt(p, "invoiceNumber")) || !isDateText(valueAt(p, "issueDate"))
                || !subtotals || !subtotals->is_array() || subtotals->empty())
                return QStringLiteral("every prepayment needs invoiceNumber, issueDate and "
                                      "taxSubtotals");
            // is_object comes first, so the lookups run on objects only. Presence and kind are all
            // that is checked; the amounts aren't added up or compared.
            for (const Json &s : *subtotals)
                if (!s.is_object() || !isText(valueAt(s, "taxCategory"))
                    || !isNumber(valueAt(s, "taxPercent")) || !isNumber(valueAt(s, "taxableAmount"))
                    || !isNumber(valueAt(s, "taxAmount")))
                    return QStringLiteral("a tax subtotal needs category, percent and amounts");
        }
    } else if (prepayments) {
        // For the other document types the key itself is the problem, so even an empty array is
        // refused.
        return QStringLiteral("only a final invoice carries prepayments");
    }
    return {};
}

} // namespace

std::optional<StandinReply> standin_einvoice_send::refusal(StandinState &state, const Json &body)
{
    Json &failures = validationFailures(state);
    // Queued failures go before the checks of the body, so a correct invoice is refused too, and a
    // faulty one also uses up an entry.
    if (!failures.empty()) {
        // A copy is needed: a reference to the front element would no longer be valid for it after
        // the erase.
        Json failure = failures.front();
        failures.erase(failures.begin());
        return rejected(textAt(failure, "message"), textAt(failure, "details"));
    }
    const Json *typeValue = valueAt(body, "documentType");
    // An invoice that names no type is treated as a plain "Invoice" and so must not carry
    // prepayments.
    const QString documentType = typeValue ? textOf(*typeValue) : QStringLiteral("Invoice");
    if (!kDocumentTypes.contains(documentType))
        return StandinReply::error(400, QStringLiteral("Unknown documentType %1").arg(documentType));
    const QString problem = problemOf(body, documentType);
    if (!problem.isEmpty())
        return rejected(QStringLiteral("Validation failed"), problem);
    return std::nullopt;
}

void MwStandin::addEInvoiceSendRoutes()
{
    // {"message", "details", "times"}: the next sends fail as the national system's
    // validation would refuse them; nothing is issued.
    m_control.add("POST", QStringLiteral("__control/e-invoice/validation-failure"),
                  [this](const StandinRequest &request, const QStringList &) {
                      const std::optional<Json> body = objectBody(request);
                      if (!body || !isText(valueAt(*body, "message")))
                          return StandinReply::error(400, QStringLiteral("A failure needs a message"));
                      const Json *times = valueAt(*body, "times");
                      // A missing or non-integer "times" means one failure, so 2.5 queues one,
                      // while 0 and negative numbers are refused.
                      const qint64 count = times && times->is_number_integer() ? times->get<qint64>() : 1;
                      if (count < 1)
                          return StandinReply::error(400, QStringLiteral("times must be 1 or more"));
                      // The queue is touched only after the checks, so a refused request leaves it
                      // unchanged.
                      Json &failures = validationFailures(m_state);
                      // Each failing send gets an entry of its own. With one already waiting,
                      // "times": 2 makes "pending" 3.
                      for (qint64 i = 0; i < count; ++i)
                          failures.push_back(Json{{"message", textAt(*body, "message").toStdString()},
                                                  {"details", textAt(*body, "details").toStdString()}});
                      return StandinReply::json(Json{{"pending", qint64(failures.size())}});
                  });
}
