/*
 * Translates between the transactions screen and the journal's comma-separated answers and JSON
 * search bodies. Answers take one of two paths: mapLines() rewrites whole lines, while
 * readAnswer() builds rows that remember field positions and cut out a field when asked. Both use
 * memberName() to turn type codes into names and drop lines that are too short. In the other
 * direction searchBody() turns the form's map into a request, and numberIntent() decides whether a
 * typed number is searched, looked up or refused.
 */
#include "core/rules/journal_rules.h"

#include "core/middleware/receipt_lookup.h"
#include "core/models/invoice/fiscal_enums.h"
#include "core/text/number_texts.h"

#include <QRegularExpression>

namespace journal {
namespace {

constexpr qsizetype kFields = 5;

// Text that is not an integer and codes that fromInt does not know are returned as received, so an
// unfamiliar type still shows something.
template<typename Enum>
QString memberName(const QString &field, std::optional<Enum> (*fromInt)(int))
{
    bool ok = false;
    const int code = field.toInt(&ok);
    if (!ok)
        return field;
    const std::optional<Enum> member = fromInt(code);
    return member ? toShortStringLast(*member) : field;
}

Json textOrNull(const QString &text)
{
    return text.isEmpty() ? Json(nullptr) : Json(text.toStdString());
}

// An absent key and a value of another type both read as empty, which the body builders turn into
// null.
QString textAt(const Json &map, const char *key)
{
    const auto it = map.find(key);
    return it != map.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()).trimmed()
                                              : QString();
}

// The "value" of each ticked entry, in list order; null when the list is absent.
Json tickedValues(const Json &map, const char *key)
{
    const auto it = map.find(key);
    if (it == map.end() || !it->is_array())
        return Json(nullptr);
    // A list with nothing ticked gives an empty array, which is distinct from the null of an
    // absent list. Malformed entries are skipped one by one without losing the rest.
    Json out = Json::array();
    for (const Json &entry : *it) {
        if (!entry.is_object())
            continue;
        const auto checked = entry.find("isChecked");
        const auto value = entry.find("value");
        if (checked != entry.end() && checked->is_boolean() && checked->get<bool>()
            && value != entry.end() && value->is_string())
            out.push_back(*value);
    }
    return out;
}

Json amountOf(const QString &shown)
{
    // Empty and unreadable amounts both become null, so a half-typed number sets no limit.
    if (shown.isEmpty())
        return Json(nullptr);
    const std::optional<double> amount = readShownNumber(shown);
    return amount ? Json(*amount) : Json(nullptr);
}

bool hasThreeParts(const QString &number)
{
    // split() keeps empty parts, so "AB-CD-" has three parts and fails only on the empty last one.
    // The first two parts are not examined here.
    const QStringList parts = number.split(u'-');
    return parts.size() == 3 && !parts[2].isEmpty();
}

} // namespace

std::optional<QString> mapLine(const QString &line)
{
    QStringList fields = line.split(u',');
    if (fields.size() < kFields)
        return std::nullopt;
    fields[1] = memberName<InvoiceType>(fields[1], &invoiceTypeFromInt);
    fields[2] = memberName<TransactionType>(fields[2], &transactionTypeFromInt);
    return fields.join(u',');
}

QStringList mapLines(const QStringList &lines)
{
    QStringList out;
    out.reserve(lines.size());
    for (const QString &line : lines) {
        if (std::optional<QString> mapped = mapLine(line))
            out.append(std::move(*mapped));
    }
    return out;
}

std::optional<JournalLine> JournalLine::read(const QString &line)
{
    JournalLine out;
    out.m_bounds[0] = 0;
    // Each start is one past the comma before it. For "A,0,1,D,5" the bounds become 0, 2, 4, 6, 8,
    // and the closing bound is the line's length, 9.
    for (int field = 1; field < kFields; ++field) {
        const qsizetype comma = line.indexOf(u',', out.m_bounds[field - 1]);
        if (comma < 0)
            return std::nullopt;
        out.m_bounds[field] = comma + 1;
    }
    // A sixth field and whatever follows are cut off from the amount here, though they remain in
    // the kept text.
    const qsizetype end = line.indexOf(u',', out.m_bounds[kFields - 1]);
    out.m_bounds[kFields] = end < 0 ? line.size() : end;
    out.m_text = line;
    return out;
}

QString JournalLine::field(int index) const
{
    const qsizetype start = m_bounds[index];
    // The next field's start lies one past the comma, hence the minus 1; the last bound is already
    // an end. The index must be 0 to 4, as it is not checked.
    const qsizetype end = index + 1 < kFields ? m_bounds[index + 1] - 1 : m_bounds[kFields];
    return m_text.mid(start, end - start);
}

QString JournalLine::invoiceType() const
{
    return memberName<InvoiceType>(field(1), &invoiceTypeFromInt);
}

QString JournalLine::transactionType() const
{
    return memberName<TransactionType>(field(2), &transactionTypeFromInt);
}

QList<JournalLine> readAnswer(const QStringList &lines)
{
    QList<JournalLine> out;
    out.reserve(lines.size());
    for (const QString &line : lines) {
        if (std::optional<JournalLine> row = JournalLine::read(line))
            out.append(std::move(*row));
    }
    return out;
}

Json dateRangeBody(const QString &range)
{
    Json body = Json::object();
    body["fromDate"] = getFromDate(range).toStdString();
    body["toDate"] = getToDate(range).toStdString();
    return body;
}

Json searchBody(const Json &searchMap)
{
    // Anything but an object is treated as an empty form: the dates come from an empty range and
    // the remaining members are null.
    const Json map = searchMap.is_object() ? searchMap : Json::object();
    const QString range = textAt(map, "dateRange");
    const QString referent = textAt(map, "referentDocumentNumber");
    Json body = Json::object();
    body["fromDate"] = getFromDate(range).toStdString();
    body["toDate"] = getToDate(range).toStdString();
    body["invoiceTypes"] = tickedValues(map, "invoiceTypes");
    body["transactionTypes"] = tickedValues(map, "transactionTypes");
    body["amountFrom"] = amountOf(textAt(map, "amountFrom"));
    body["amountTo"] = amountOf(textAt(map, "amountTo"));
    // An incomplete referent number is sent as null, so it does not narrow the search while it is
    // being typed.
    body["referentDocumentNumber"] = hasThreeParts(referent) ? Json(referent.toStdString()) : Json(nullptr);
    body["buyerId"] = textOrNull(textAt(map, "buyerId"));
    body["paymentTypes"] = tickedValues(map, "paymentTypes");
    return body;
}

NumberIntent numberIntent(const QString &typed)
{
    const QString number = typed.trimmed();
    // This test comes first so that an unfinished number still searches; only a text with three
    // parts and a filled last one can be refused. Four parts, as in "a-b-c-1", also mean a search.
    if (!hasThreeParts(number))
        return NumberIntent::Search;
    return receipt_lookup::isReceiptNumber(number) ? NumberIntent::LookUp : NumberIntent::Refused;
}

bool isRemoteReceiptNumber(const QString &typed)
{
    // Static, so the expression is built once and reused by later calls.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9]{8}-[A-Za-z0-9]{8}-[0-9]+$"));
    return pattern.match(typed.trimmed()).hasMatch();
}

} // namespace journal
