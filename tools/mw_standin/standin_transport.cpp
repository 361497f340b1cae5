// The operational endpoints: the rest of the journal (final receipts, advance look-up,
// search, delivery notes), table positions, work orders, promotions, the cash summary with
// deposits, withdrawals and reports, the e-mail log, the device actions, e-invoice status
// changes and the diagnostic values. Their state lives in StandinState::operations, seeded
// from the fixture's "operations" part.
#include "mw_standin.h"
#include "standin_fiscal.h"

#include "core/models/invoice/fiscal_enums.h"
#include "core/utils/money.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// The cap keepLast() puts on the printed, orders, displayEvents and eInvoiceActions lists. Cash
// movements are not capped, because summaryOf() has to add up all those of the period.
constexpr qsizetype kKeptEvents = 50;

// Gives empty text for a value of another type, because get<std::string>() would throw on it.
// Callers therefore cannot tell a number or null from an empty text.
QString textOf(const Json &value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

// The is_object() test lets callers pass array elements from a request without checking them
// first; a text or number element simply has no members.
QString textAt(const Json &object, std::string_view key)
{
    const Json *value = object.is_object() ? rec::find(object, key) : nullptr;
    return value ? textOf(*value) : QString();
}

// A number written as text, such as "12", counts as missing and yields the fallback; integers and
// fractions are both accepted.
double numberAt(const Json &object, std::string_view key, double fallback = 0)
{
    const Json *value = object.is_object() ? rec::find(object, key) : nullptr;
    return value && value->is_number() ? value->get<double>() : fallback;
}

// Local time in a fixed-width layout, so comparing two of these texts orders them by clock
// reading. The e-mail log's sort depends on that.
QString nowText()
{
    return QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
}

// Every part the routes rely on, with defaults for a fixture that lacks them.
Json &operations(StandinState &state)
{
    // Routes call this on each request instead of relying on a set-up step. The reference leads
    // into the state, so what a route writes through it stays.
    Json &ops = state.operations;
    if (!ops.is_object())
        ops = Json::object();
    // A part whose type already matches the default's is left alone, so repeated calls lose
    // nothing. The loops and get<>() calls of the routes rely on the types settled here.
    const auto ensure = [&ops](const char *key, Json value) {
        if (!ops.contains(key) || ops[key].type() != value.type())
            ops[key] = std::move(value);
    };
    ensure("positions", Json::array());
    ensure("promotions", Json::array());
    ensure("emailLog", Json::array());
    ensure("scale", Json{{"weight", 0.0}, {"unit", "kg"}, {"stable", true}});
    ensure("cashInRegister", 0.0);
    // The clock is read on each call, but the reading is used only while no start is stored. Once
    // set, the start moves only when a new period is opened.
    ensure("startOfPeriod", nowText().toStdString());
    ensure("periodFrom", qint64(0));
    ensure("cashMovements", Json::array());
    ensure("drawerOpened", qint64(0));
    ensure("displayEvents", Json::array());
    ensure("printed", Json::array());
    ensure("orders", Json::array());
    ensure("eInvoiceActions", Json::array());
    if (ops["cashInRegister"].is_number_integer())
        ops["cashInRegister"] = ops["cashInRegister"].get<double>();
    return ops;
}

// Adds first and trims afterwards, dropping the oldest entries. The loop also shortens a list that
// the fixture seeded beyond the cap: 60 seeded entries plus one new one make 61, so 11 are erased.
void keepLast(Json &list, Json value)
{
    list.push_back(std::move(value));
    while (qsizetype(list.size()) > kKeptEvents)
        list.erase(list.begin());
}

// The whole text must be a number: "12a" gives nothing, while "-3" gives -3, so a route that needs
// a positive id has to test for it.
std::optional<qint64> idFrom(const QString &text)
{
    bool ok = false;
    const qint64 id = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

// The common answer when objectBody() yields nothing; it names the body as a whole, unlike the
// replies built from StandinFieldErrors, which name single fields.
StandinReply notAnObject(const QString &what)
{
    return StandinReply::error(400, QStringLiteral("%1 must be a JSON object").arg(what));
}

// ---- rendering: small images and documents that follow their content ----

// One bar per line, its length following the line's text, so that different orders give
// different images. Fonts need a GUI application, which the stand-in does not have.
QByteArray renderPng(const QStringList &lines)
{
    const int width = 384;
    // Each line takes 14 pixels, with 16 more for the margins: three lines give a height of 58. An
    // empty list is counted as one line.
    QImage image(width, 16 + 14 * int(std::max<qsizetype>(1, lines.size())),
                 QImage::Format_Grayscale8);
    image.fill(255);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Ten characters give a bar of 8 + 60 = 68 pixels. From 60 characters on the bar stays at
        // 368, the width less both margins, which keeps the writes inside the row.
        const int length = std::min(width - 16, 8 + 6 * int(lines[i].size()));
        const int top = 8 + 14 * int(i);
        for (int y = top; y < top + 10; ++y) {
            uchar *row = image.scanLine(y);
            // The remainder keeps the shade between 0 and 63, dark against the white ground of
            // 255. Lines of equal length can thus still differ in shade.
            for (int x = 8; x < 8 + length; ++x)
                row[x] = uchar(qHash(lines[i]) % 64);
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    // The buffer has to be open for writing before save(), which encodes the image straight into
    // the byte array behind it.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// A one-page PDF holding the lines as text (letters outside Latin-1 become "?").
QByteArray renderPdf(const QStringList &lines)
{
    // Text starts 40 points from the left and 800 from the bottom of a page 842 points high, and
    // T* moves down by the 12 points set with TL. There is no page break, so the list is expected
    // to fit on one page.
    QByteArray content = "BT /F1 10 Tf 40 800 Td 12 TL\n";
    for (const QString &line : lines) {
        QByteArray text = line.toLatin1();
        // Parentheses delimit a PDF string and the backslash escapes them. The backslash must be
        // doubled first, or those added for the parentheses would be doubled as well: "a(b" has to
        // end as "a\(b".
        text.replace('\\', "\\\\").replace('(', "\\(").replace(')', "\\)");
        content += '(' + text + ") Tj T*\n";
    }
    content += "ET\n";
    // The position in this list sets the object number, the first being 1. References such as "4 0
    // R" are written by hand, so inserting or moving an entry means renumbering them.
    const QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content
            + "endstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // The offset is taken before the object is appended, because the cross-reference table
        // must point at the first byte of "n 0 obj".
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    // Taken before the table is written, since startxref has to name the byte where the word xref
    // begins.
    const qsizetype xref = pdf.size();
    // The table counts one entry more than there are objects, because entry 0 is the head of the
    // free list: five objects give a count of 6.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // Each entry must be exactly 20 bytes long, as PDF readers calculate their way to it: ten
    // digits, a space, five digits, a space, the letter n, a space and the line feed.
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1)
        + " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

std::string base64(const QByteArray &bytes)
{
    return bytes.toBase64().toStdString();
}

// ---- journal ----

QString entryNumber(const Json &entry)
{
    // Gives empty text when the entry has no response or the response has no number in text form.
    return textAt(entry.value("invoiceResponse", Json::object()), "invoiceNumber");
}

// Returns a reference into the entry, or to a static empty object that outlives the call, so
// callers can bind the result without a copy. A request that is not an object is treated as empty,
// and member look-ups then find nothing.
const Json &requestOf(const Json &entry)
{
    static const Json empty = Json::object();
    const Json *request = rec::find(entry, "invoiceRequest");
    return request && request->is_object() ? *request : empty;
}

// Same contract as requestOf(), for the response half of a journal entry.
const Json &resultOf(const Json &entry)
{
    static const Json empty = Json::object();
    const Json *result = rec::find(entry, "invoiceResponse");
    return result && result->is_object() ? *result : empty;
}

// Gives -1 for a name the enum does not know, which tells journalLine() to write the name itself.
int invoiceTypeCode(const QString &name)
{
    const auto type = enumFromName<InvoiceType>(name);
    return type ? getInt(*type) : -1;
}

int transactionTypeCode(const QString &name)
{
    const auto type = enumFromName<TransactionType>(name);
    return type ? getInt(*type) : -1;
}

// A ticked value of the search form: the member name, or its fiscal number.
template<typename E>
bool listHolds(const Json &list, const QString &memberName)
{
    // Both spellings may be mixed in one list. Names are compared without regard to case, and
    // numbers against the code of the enum member that the receipt's name stands for. A receipt
    // name unknown to the enum can match by text but not by number.
    for (const Json &value : list) {
        if (value.is_string() && textOf(value).compare(memberName, Qt::CaseInsensitive) == 0)
            return true;
        if (value.is_number_integer()) {
            const auto member = enumFromName<E>(memberName);
            if (member && getInt(*member) == value.get<int>())
                return true;
        }
    }
    return false;
}

// A missing key means no limit and leaves the flag alone. A value that is no text or no real date
// sets it. The flag is never cleared here, so one variable can collect the result of several
// calls.
std::optional<QDate> dateFilter(const Json &filter, std::string_view key, bool *bad)
{
    const Json *value = rec::find(filter, key);
    if (!value)
        return std::nullopt;
    const QDate date = QDate::fromString(textOf(*value), Qt::ISODate);
    if (!value->is_string() || !date.isValid())
        *bad = true;
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

// Converted to local time before the day is taken, so the filter follows the till's calendar:
// 23:30 UTC already belongs to the next day in a zone one hour ahead.
QDate entryDate(const Json &entry)
{
    return QDateTime::fromString(textAt(resultOf(entry), "sdcDateTime"), Qt::ISODateWithMs)
        .toLocalTime()
        .date();
}

bool matchesSearch(const Json &entry, const Json &filter, const std::optional<QDate> &from,
                   const std::optional<QDate> &to)
{
    // The filters are joined by "and": the first one that fails rejects the receipt. A filter that
    // is absent, has another type than expected or is an empty list does not restrict anything.
    const Json &request = requestOf(entry);
    const Json &result = resultOf(entry);
    const QDate date = entryDate(entry);
    // Both days are inclusive, so the same date as start and end selects that one day.
    if ((from && date < *from) || (to && date > *to))
        return false;
    const Json *types = rec::find(filter, "invoiceTypes");
    if (types && types->is_array() && !types->empty()
        && !listHolds<InvoiceType>(*types, textAt(request, "invoiceType")))
        return false;
    const Json *transactions = rec::find(filter, "transactionTypes");
    if (transactions && transactions->is_array() && !transactions->empty()
        && !listHolds<TransactionType>(*transactions, textAt(request, "transactionType")))
        return false;
    const Json *payments = rec::find(filter, "paymentTypes");
    if (payments && payments->is_array() && !payments->empty()) {
        // One fitting payment is enough: a receipt paid partly in cash and partly by card is found
        // under either type.
        bool any = false;
        for (const Json &payment : request.value("payment", Json::array()))
            any = any || listHolds<PaymentType>(*payments, textAt(payment, "paymentType"));
        if (!any)
            return false;
    }
    // A response without a total counts as 0. The two limits below are inclusive.
    const double total = numberAt(result, "totalAmount");
    const Json *amountFrom = rec::find(filter, "amountFrom");
    if (amountFrom && amountFrom->is_number() && total < amountFrom->get<double>())
        return false;
    const Json *amountTo = rec::find(filter, "amountTo");
    if (amountTo && amountTo->is_number() && total > amountTo->get<double>())
        return false;
    // These keys have the same name in the filter and in the stored request. The text must match
    // exactly, including case; an empty text from the form means the field was left blank.
    for (const char *key : {"referentDocumentNumber", "buyerId"}) {
        const Json *wanted = rec::find(filter, key);
        if (wanted && wanted->is_string() && !textOf(*wanted).isEmpty()
            && textAt(request, key) != textOf(*wanted))
            return false;
    }
    return true;
}

QString journalLine(const Json &entry)
{
    const Json &request = requestOf(entry);
    const Json &result = resultOf(entry);
    const QString type = textAt(request, "invoiceType");
    const QString transaction = textAt(request, "transactionType");
    const int typeCode = invoiceTypeCode(type);
    const int transactionCode = transactionTypeCode(transaction);
    // Where a name has no code, the stored text takes its place, so the line keeps its five
    // columns either way.
    return QStringList{entryNumber(entry), typeCode >= 0 ? QString::number(typeCode) : type,
                       transactionCode >= 0 ? QString::number(transactionCode) : transaction,
                       textAt(result, "sdcDateTime"),
                       toFixedDecimals(numberAt(result, "totalAmount"), 2)}
        .join(u',');
}

QStringList documentLines(const Json &entry, const QString &title)
{
    // Builds the heading and one line per item, such as "2.000 x Coffee". The list can go to
    // either renderer, so the PNG and the PDF follow the same content.
    QStringList lines{title, entryNumber(entry), textAt(resultOf(entry), "sdcDateTime")};
    for (const Json &item : requestOf(entry).value("items", Json::array())) {
        lines.append(QStringLiteral("%1 x %2").arg(toFixedDecimals(numberAt(item, "quantity"), 3),
                                                   textAt(item, "name")));
    }
    return lines;
}

Json emailLogEntry(Json &ops, const QString &type, const QString &documentNumber,
                   const QString &recipient, const QString &format)
{
    // The new id is one above the highest in the log, so rows seeded by the fixture keep theirs.
    // The caller must pass the object returned by operations(), which makes sure the log is an
    // array.
    qint64 id = 0;
    for (const Json &row : ops["emailLog"])
        id = std::max(id, row.value("id", qint64(0)));
    static const QRegularExpression address(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    const bool valid = address.match(recipient).hasMatch();
    Json row = Json::object();
    row["id"] = id + 1;
    row["type"] = type.toStdString();
    row["documentNumber"] = documentNumber.toStdString();
    row["documentId"] = nullptr;
    row["recipient"] = recipient.toStdString();
    row["format"] = format.toStdString();
    row["status"] = valid ? "SENT" : "FAILED";
    row["error"] = valid ? Json(nullptr) : Json("Invalid recipient address");
    row["sentAt"] = nowText().toStdString();
    ops["emailLog"].push_back(row);
    return row;
}

// ---- cash summary ----

struct Totals
{
    double total = 0;
    double cash = 0;
};

Json summaryOf(StandinState &state)
{
    // Adds everything up afresh from the journal and the cash movements, so no running total has
    // to be kept in step. The state is not const because operations() may fill in missing parts.
    Json &ops = operations(state);
    // periodFrom is a journal index: the number of receipts that existed when the period began.
    // Clamping keeps a seeded value usable; with 3 receipts and a value of 10 the period is empty.
    const qsizetype from
        = std::clamp<qsizetype>(ops["periodFrom"].get<qint64>(), 0, state.journal.size());
    Json byArticle = Json::array();
    // Lists of pairs instead of a map, so that the reply shows cashiers and payment types in the
    // order in which they first occur.
    QList<std::pair<QString, double>> byCashier;
    QList<std::pair<QString, double>> byPayment;
    Json byTax = Json::array();
    double total = 0;
    // Cash starts from what was in the register when the period began, whereas the turnover above
    // starts from zero.
    double cash = ops["cashInRegister"].get<double>();

    const auto add = [](QList<std::pair<QString, double>> &list, const QString &key, double v) {
        for (auto &[k, amount] : list) {
            if (k == key) {
                amount += v;
                return;
            }
        }
        list.append({key, v});
    };

    for (qsizetype i = from; i < state.journal.size(); ++i) {
        const Json &request = requestOf(state.journal[i]);
        const Json &result = resultOf(state.journal[i]);
        const QString type = textAt(request, "invoiceType");
        if (type != u"Normal" && type != u"Advance")
            continue; // only fiscal receipts move money
        // A refund is stored with positive amounts, so the sign is applied here and used for each
        // sum below: turnover, cash, payments, articles and taxes.
        const double sign = textAt(request, "transactionType") == u"Refund" ? -1 : 1;
        const double amount = numberAt(result, "totalAmount");
        total += sign * amount;
        add(byCashier, textAt(request, "cashier"), sign * amount);

        // Both sums are needed to find the change. For a total of 850, a cash payment of 1000
        // gives 150 back and adds 850 to the register; 500 by card with 500 in cash also gives 150
        // back, so the register gains 350.
        double paid = 0;
        double cashPaid = 0;
        for (const Json &payment : request.value("payment", Json::array())) {
            const double value = numberAt(payment, "amount");
            paid += value;
            if (textAt(payment, "paymentType") == u"Cash")
                cashPaid += value;
            // This is the amount handed over, before change. With 1000 paid in cash for 850, the
            // Cash row grows by 1000 although the register gains 850.
            add(byPayment, textAt(payment, "paymentType"), sign * value);
        }
        // Change is given in cash.
        cash += sign * (cashPaid - std::max(0.0, paid - amount));

        for (const Json &item : request.value("items", Json::array())) {
            const QString name = textAt(item, "name");
            const Json labels = item.value("labels", Json::array());
            // An item is booked under its first label alone. The empty test is needed because
            // front() must not be called on an empty array.
            const QString label = labels.empty() ? QString() : textOf(labels.front());
            bool merged = false;
            for (Json &row : byArticle) {
                // Name and label together form the key, so one article sold under two tax labels
                // gets two rows.
                if (textAt(row, "articleName") == name && textAt(row, "taxLabel") == label) {
                    row["amount"]
                        = row["amount"].get<double>() + sign * numberAt(item, "totalAmount");
                    row["quantity"]
                        = row["quantity"].get<double>() + sign * numberAt(item, "quantity");
                    merged = true;
                }
            }
            if (!merged) {
                Json row = Json::object();
                row["amount"] = sign * numberAt(item, "totalAmount");
                row["articleName"] = name.toStdString();
                // The code comes from the first item that opens the row; later items merged into
                // it change only amount and quantity.
                row["gtin"] = item.value("gtin", Json(nullptr));
                row["quantity"] = sign * numberAt(item, "quantity");
                row["taxLabel"] = label.toStdString();
                byArticle.push_back(std::move(row));
            }
        }
        for (const Json &tax : result.value("taxItems", Json::array())) {
            bool merged = false;
            for (Json &row : byTax) {
                // Merged by label alone; category name and rate are those of the first receipt in
                // the period that carried the label.
                if (textAt(row, "label") == textAt(tax, "label")) {
                    row["amount"] = row["amount"].get<double>() + sign * numberAt(tax, "amount");
                    merged = true;
                }
            }
            if (!merged) {
                Json row = Json::object();
                row["amount"] = sign * numberAt(tax, "amount");
                row["category"] = textAt(tax, "categoryName").toStdString();
                row["label"] = textAt(tax, "label").toStdString();
                row["rate"] = numberAt(tax, "rate");
                byTax.push_back(std::move(row));
            }
        }
    }
    // Amounts are stored as positive numbers and the kind decides the direction. Movements need no
    // test against the period, because opening a new one empties the list.
    for (const Json &movement : ops["cashMovements"])
        cash += numberAt(movement, "amount") * (textAt(movement, "kind") == u"withdraw" ? -1 : 1);

    // Sums are brought to two decimals here, at the very end, so that adding many receipts does
    // not pile up rounding differences.
    const auto rows = [](const QList<std::pair<QString, double>> &list, const char *keyName) {
        Json out = Json::array();
        for (const auto &[key, amount] : list) {
            Json row = Json::object();
            row["amount"] = bringToDecimals(amount, 2);
            row[keyName] = key.toStdString();
            out.push_back(std::move(row));
        }
        return out;
    };
    // Quantities keep three decimals, unlike amounts, as weighed goods need them.
    for (Json &row : byArticle) {
        row["amount"] = bringToDecimals(row["amount"].get<double>(), 2);
        row["quantity"] = bringToDecimals(row["quantity"].get<double>(), 3);
    }
    for (Json &row : byTax)
        row["amount"] = bringToDecimals(row["amount"].get<double>(), 2);

    Json summary = Json::object();
    summary["startOfPeriod"] = ops["startOfPeriod"];
    summary["total"] = bringToDecimals(total, 2);
    summary["totalByArticle"] = std::move(byArticle);
    summary["totalByCashier"] = rows(byCashier, "name");
    summary["totalByPaymentType"] = rows(byPayment, "paymentType");
    summary["totalByTax"] = std::move(byTax);
    // Includes the opening cash and the movements, unlike total. Opening cash of 1000, a cash sale
    // of 850 and a withdrawal of 300 give 1550 here and 850 there.
    summary["totalCash"] = bringToDecimals(cash, 2);
    return summary;
}

// ---- positions ----

const QStringList kPositionFields = {"position", "name", "color", "invoice"};

// Looks only at the members named in fields, so a partial update is not refused over a member it
// will not write. Problems are collected in errors instead of stopping at the first, and the
// caller must test that list before storing anything.
void checkPosition(const Json &body, const QStringList &fields, StandinFieldErrors &errors)
{
    static const QRegularExpression argb(QStringLiteral("^[0-9a-fA-F]{8}$"));
    if (fields.contains(QLatin1String("position"))) {
        const Json *cell = rec::find(body, "position");
        // The type is tested before the value is read as an integer. Zero is a valid cell.
        if (cell && (!cell->is_number_integer() || cell->get<qint64>() < 0))
            errors.add(QStringLiteral("position"), QStringLiteral("2805"));
    }
    if (fields.contains(QLatin1String("name"))) {
        // The client creates positions without a name (a table cell and its colour only).
        const Json *name = rec::find(body, "name");
        if (name && !name->is_string())
            errors.add(QStringLiteral("name"), QStringLiteral("2805"));
    }
    if (fields.contains(QLatin1String("color"))) {
        const Json *color = rec::find(body, "color");
        // Exactly eight hexadecimal digits, with no leading sign: "FF00AA11" passes and "#FF00AA"
        // does not.
        if (color && (!color->is_string() || !argb.match(textOf(*color)).hasMatch()))
            errors.add(QStringLiteral("color"), QStringLiteral("2805"));
    }
    if (fields.contains(QLatin1String("invoice"))) {
        // The open bill travels as the JSON text of an invoice request.
        const Json *invoice = rec::find(body, "invoice");
        // An absent bill is fine. One that is present must be text that parses to an object: "[]"
        // is refused, and so is an object sent directly. If parsing throws, ok simply remains
        // false, which is why the catch block is empty.
        bool ok = !invoice;
        if (invoice && invoice->is_string()) {
            try {
                ok = rec::parse(invoice->get<std::string>()).is_object();
            } catch (const JsonReadError &) {
            }
        }
        if (!ok)
            errors.add(QStringLiteral("invoice"), QStringLiteral("2806"));
    }
}

// The pointer leads into the array held by ops, so adding or erasing a position makes it invalid.
// Callers use it within a single request.
Json *positionById(Json &ops, qint64 id)
{
    for (Json &position : ops["positions"]) {
        if (position.value("id", qint64(-1)) == id)
            return &position;
    }
    return nullptr;
}

// Takes the id as the text from the path, so that one that is not a number can be echoed too.
StandinReply noPosition(const QString &id)
{
    return StandinReply::error(404, QStringLiteral("No position with id %1").arg(id));
}

// ---- work orders ----

std::optional<QStringList> orderLines(const Json &body, const char *key, StandinFieldErrors &errors)
{
    // Nothing is returned when the key is absent or no array, and an empty list when the array has
    // no elements; the route treats both as no lines for that station.
    const Json *list = rec::find(body, key);
    if (!list)
        return std::nullopt;
    if (!list->is_array()) {
        errors.add(QString::fromLatin1(key), QStringLiteral("2806"));
        return std::nullopt;
    }
    QStringList lines;
    for (qsizetype i = 0; i < qsizetype(list->size()); ++i) {
        const Json &line = (*list)[i];
        // Errors carry the element's place, such as "articlesForBar[1].quantity", so the client
        // can mark the faulty line.
        const QString at = QStringLiteral("%1[%2]").arg(QLatin1String(key)).arg(i);
        const QString name = textAt(line, "name");
        const Json *quantity = line.is_object() ? rec::find(line, "quantity") : nullptr;
        if (name.trimmed().isEmpty())
            errors.add(at + QStringLiteral(".name"), QStringLiteral("2805"));
        // Zero and negative quantities are refused. A line with a good quantity but no name is
        // still added, which does no harm as the caller discards the lists once there are errors.
        if (!quantity || !quantity->is_number() || quantity->get<double>() <= 0)
            errors.add(at + QStringLiteral(".quantity"), QStringLiteral("2805"));
        else
            lines.append(QStringLiteral("%1 x %2").arg(
                standin_fiscal::quantityText(quantity->get<double>()), name));
    }
    return lines;
}

} // namespace

// Registers one handler per method and path; the texts matched by "{}" arrive in args in path
// order. The handlers capture this and read m_state when a request comes in, not at registration,
// so this object has to outlive them.
void MwStandin::addTransportRoutes()
{
    // ---- journal ----

    // The receipt that closes an advance: a Normal sale of the ordered lines, referring to
    // the last advance receipt.
    m_routes.add(
        "POST", QStringLiteral("invoices/final"),
        [this](const StandinRequest &request, const QStringList &) {
            const std::optional<Json> body = objectBody(request);
            if (!body)
                return notAnObject(QStringLiteral("The final receipt request"));
            // A missing number and one that leads to no advance receipt get different codes. The
            // receipt's type is checked too, so a known number of another type is refused.
            const QString advanceNumber = textAt(*body, "advanceLastInvoiceNumber");
            const Json *advance = m_state.journalEntry(advanceNumber);
            if (!advance || textAt(requestOf(*advance), "invoiceType") != u"Advance") {
                StandinFieldErrors errors;
                errors.add(QStringLiteral("advanceLastInvoiceNumber"),
                           advanceNumber.isEmpty() ? QStringLiteral("2800")
                                                   : QStringLiteral("2805"));
                return fieldErrorReply(QStringLiteral("No advance receipt to close"), errors);
            }
            // The receipt is put together here instead of being taken from the client. The client
            // supplies payment, cashier, e-mail, items and note, while type, buyer and reference
            // come from this route and the stored advance. What the client leaves out is passed on
            // as null.
            Json invoice = Json::object();
            invoice["dateAndTimeOfIssue"] = nullptr;
            invoice["invoiceType"] = "Normal";
            invoice["transactionType"] = "Sale";
            invoice["payment"] = body->value("payment", Json(nullptr));
            invoice["cashier"] = body->value("cashier", Json(nullptr));
            invoice["buyerId"] = requestOf(*advance).value("buyerId", Json(nullptr));
            invoice["email"] = body->value("email", Json(nullptr));
            invoice["referentDocumentNumber"] = advanceNumber.toStdString();
            // Taken from the stored response, so number and time of the reference belong to the
            // same receipt.
            invoice["referentDocumentDT"] = resultOf(*advance).value("sdcDateTime", Json(nullptr));
            invoice["items"] = body->value("items", Json(nullptr));
            invoice["options"] = Json{{"omitQRCodeGen", 1}, {"omitTextualRepresentation", 0}};
            // A copy of the incoming request with only the body replaced, so whatever else it
            // carries still reaches fiscalise(), which reads the receipt from a request and not
            // from a Json.
            StandinRequest issuing = request;
            issuing.body = rec::dumpBytes(
                Json{{"invoiceRequest", invoice}, {"note", body->value("note", Json(nullptr))}});
            return fiscalise(issuing);
        });

    m_routes.add("GET", QStringLiteral("invoices/advance/{}"),
                 [this](const StandinRequest &, const QStringList &args) {
                     // A number that belongs to another type of receipt gets the same 404 as an
                     // unknown one.
                     const Json *entry = m_state.journalEntry(args[0]);
                     if (!entry || textAt(requestOf(*entry), "invoiceType") != u"Advance")
                         return StandinReply::error(
                             404, QStringLiteral("No advance invoice %1").arg(args[0]));
                     return StandinReply::json(*entry);
                 });

    // One line per receipt: number, type code, transaction code, time, total.
    m_routes.add("POST", QStringLiteral("invoices/search"),
                 [this](const StandinRequest &request, const QStringList &) {
                     // The order is mandatory: a missing parameter reads as empty text and is
                     // refused like a wrong one.
                     const QString order = request.query.queryItemValue(QStringLiteral("order"));
                     if (order != u"asc" && order != u"desc")
                         return StandinReply::error(400,
                                                    QStringLiteral("order must be asc or desc"));
                     Json filter = Json::object();
                     // The body "null" means no filter and keeps the empty object, which matches
                     // each receipt. Otherwise the body has to be an object.
                     if (request.body.trimmed() != "null") {
                         const std::optional<Json> body = objectBody(request);
                         if (!body)
                             return notAnObject(QStringLiteral("The search filter"));
                         filter = *body;
                     }
                     // One flag serves both dates, so they are read first and judged together.
                     bool bad = false;
                     const auto from = dateFilter(filter, "fromDate", &bad);
                     const auto to = dateFilter(filter, "toDate", &bad);
                     if (bad)
                         return StandinReply::error(400, QStringLiteral("Dates are yyyy-MM-dd"));
                     QStringList lines;
                     // The journal runs from oldest to newest, so ascending order needs no sort
                     // and descending order is the same list reversed.
                     for (const Json &entry : m_state.journal) {
                         if (matchesSearch(entry, filter, from, to))
                             lines.append(journalLine(entry));
                     }
                     if (order == u"desc")
                         std::reverse(lines.begin(), lines.end());
                     // Each line ends in a line feed, including the last. A search without a match
                     // answers 200 with an empty body.
                     QByteArray text;
                     for (const QString &line : lines)
                         text += line.toUtf8() + '\n';
                     return StandinReply{200, text, "text/plain; charset=utf-8"};
                 });

    m_routes.add(
        "GET", QStringLiteral("invoices/{}/delivery-note"),
        [this](const StandinRequest &request, const QStringList &args) {
            const Json *entry = m_state.journalEntry(args[0]);
            if (!entry)
                return StandinReply::error(404, QStringLiteral("No invoice %1").arg(args[0]));
            const QString format = request.query.queryItemValue(QStringLiteral("imageFormat"));
            const QString layout = request.query.queryItemValue(QStringLiteral("receiptLayout"));
            // Checked before anything is logged or recorded, so a refused request leaves no trace
            // in the e-mail log or the printed list.
            if (format != u"Png" && format != u"Pdf")
                return StandinReply::error(
                    400, QStringLiteral("Unsupported image format %1").arg(format));
            // The layout appears only in the title and is not compared with a list of known names.
            const QStringList lines
                = documentLines(*entry, QStringLiteral("DELIVERY NOTE (%1)").arg(layout));
            Json &ops = operations(m_state);
            // Full decoding turns sequences such as %40 back into plain characters, so the log
            // holds the address as it was typed.
            const QString email
                = request.query.queryItemValue(QStringLiteral("email"), QUrl::FullyDecoded);
            if (!email.isEmpty())
                emailLogEntry(ops, QStringLiteral("DELIVERY_NOTE"), args[0], email, format);
            // Printing means adding an entry to the printed list; any text other than "true"
            // leaves it out.
            if (request.query.queryItemValue(QStringLiteral("print")) == u"true")
                keepLast(ops["printed"],
                         Json{{"kind", "deliveryNote"}, {"number", args[0].toStdString()}});
            return format == u"Pdf" ? StandinReply{200, renderPdf(lines), "application/pdf"}
                                    : StandinReply{200, renderPng(lines), "image/png"};
        });

    // ---- table positions ----

    m_routes.add("GET", QStringLiteral("positions"),
                 [this](const StandinRequest &, const QStringList &) {
                     return StandinReply::json(operations(m_state)["positions"]);
                 });
    m_routes.add("GET", QStringLiteral("positions/{}"),
                 [this](const StandinRequest &, const QStringList &args) {
                     // An id that is not a number takes the same 404 path as one that does not
                     // exist.
                     const auto id = idFrom(args[0]);
                     const Json *position = id ? positionById(operations(m_state), *id) : nullptr;
                     return position ? StandinReply::json(*position) : noPosition(args[0]);
                 });
    m_routes.add("POST", QStringLiteral("positions"),
                 [this](const StandinRequest &request, const QStringList &) {
                     const std::optional<Json> body = objectBody(request);
                     if (!body)
                         return notAnObject(QStringLiteral("A position"));
                     StandinFieldErrors errors;
                     checkPosition(*body, kPositionFields, errors);
                     if (!errors.isEmpty())
                         return fieldErrorReply(QStringLiteral("Invalid position"), errors);
                     Json &ops = operations(m_state);
                     // The next id is one above the highest in use: ids 1 and 4 give 5.
                     qint64 id = 0;
                     for (const Json &position : ops["positions"])
                         id = std::max(id, position.value("id", qint64(0)));
                     Json position = Json::object();
                     position["id"] = id + 1;
                     // Copies just the known fields, so an id or an extra member in the body has
                     // no effect. Absent fields are stored as null, which gives new positions the
                     // same set of keys.
                     for (const QString &field : kPositionFields)
                         position[field.toStdString()]
                             = body->value(field.toStdString(), Json(nullptr));
                     ops["positions"].push_back(position);
                     return StandinReply::json(position);
                 });
    // With "?properties=a,b" only those fields change; without, the whole position.
    m_routes.add("POST", QStringLiteral("positions/{}"),
                 [this](const StandinRequest &request, const QStringList &args) {
                     const auto id = idFrom(args[0]);
                     // The position is looked up before the body is read, so an unknown id answers
                     // 404 even when the body is bad as well.
                     Json *position = id ? positionById(operations(m_state), *id) : nullptr;
                     if (!position)
                         return noPosition(args[0]);
                     const std::optional<Json> body = objectBody(request);
                     if (!body)
                         return notAnObject(QStringLiteral("A position"));
                     QStringList fields = kPositionFields;
                     const QString properties = request.query.queryItemValue(
                         QStringLiteral("properties"), QUrl::FullyDecoded);
                     if (!properties.isEmpty()) {
                         // Names that are no position field are dropped without an error. If none
                         // remain, nothing is written and the position is returned as it stands.
                         fields.clear();
                         for (const QString &name : properties.split(u','))
                             if (kPositionFields.contains(name))
                                 fields.append(name);
                     }
                     StandinFieldErrors errors;
                     checkPosition(*body, fields, errors);
                     if (!errors.isEmpty())
                         return fieldErrorReply(QStringLiteral("Invalid position"), errors);
                     // Runs only after the whole check has passed, so a refused update changes
                     // nothing. A listed field that the body lacks is set to null:
                     // "properties=name" with an empty object clears the name.
                     for (const QString &field : fields)
                         (*position)[field.toStdString()]
                             = body->value(field.toStdString(), Json(nullptr));
                     return StandinReply::json(*position);
                 });
    m_routes.add("DELETE", QStringLiteral("positions/{}"),
                 [this](const StandinRequest &, const QStringList &args) {
                     const auto id = idFrom(args[0]);
                     Json &positions = operations(m_state)["positions"];
                     // The test of id in the loop condition skips the search for a path text that
                     // is no number, so *id is read only when there is one.
                     for (auto it = positions.begin(); id && it != positions.end(); ++it) {
                         if (it->value("id", qint64(-1)) == *id) {
                             // Erasing invalidates the iterator, so the handler has to return here
                             // and not go on with the loop.
                             positions.erase(it);
                             return StandinReply::noContent();
                         }
                     }
                     return noPosition(args[0]);
                 });

    // ---- work orders and promotions ----

    m_routes.add(
        "POST", QStringLiteral("orders"),
        [this](const StandinRequest &request, const QStringList &) {
            const std::optional<Json> body = objectBody(request);
            if (!body)
                return notAnObject(QStringLiteral("A work order"));
            // Both lists and both options are checked before the reply, so the client gets all the
            // problems at once.
            StandinFieldErrors errors;
            const auto kitchen = orderLines(*body, "articlesForKitchen", errors);
            const auto bar = orderLines(*body, "articlesForBar", errors);
            static const QStringList formats = {"Pdf", "EscPos", "Cpcl", "StarGraphic"};
            const Json *format = rec::find(*body, "receiptImageFormat");
            // Any of the four names is accepted. PNG pictures are made whatever the format; it
            // decides which further rendering is added.
            if (format && (!format->is_string() || !formats.contains(textOf(*format))))
                errors.add(QStringLiteral("receiptImageFormat"), QStringLiteral("2805"));
            const Json *print = rec::find(*body, "print");
            if (print && !print->is_boolean())
                errors.add(QStringLiteral("print"), QStringLiteral("2806"));
            if (!errors.isEmpty())
                return fieldErrorReply(QStringLiteral("Invalid work order"), errors);
            // One station with lines is enough. This comes after the field errors, so that a
            // malformed line is reported as such and not as an empty order.
            if ((!kitchen || kitchen->isEmpty()) && (!bar || bar->isEmpty()))
                return StandinReply::error(400, QStringLiteral("The work order has no lines"));

            const QString header = QStringLiteral("%1 / %2").arg(textAt(*body, "position"),
                                                                 textAt(*body, "cashier"));
            Json png = Json::array();
            Json pdf = Json::array();
            Json escPos = Json::array();
            for (const auto &[title, lines] : {std::pair{QStringLiteral("KITCHEN"), kitchen},
                                               std::pair{QStringLiteral("BAR"), bar}}) {
                // A station without lines gets no ticket, so the picture list holds one or two
                // entries, the kitchen's first when it has lines.
                if (!lines || lines->isEmpty())
                    continue;
                // Title and header are part of the rendered lines, so kitchen and bar tickets with
                // equal articles do not yield the same document.
                const QStringList document = QStringList{title, header} + *lines;
                png.push_back(base64(renderPng(document)));
                if (format && textOf(*format) == u"Pdf")
                    pdf.push_back(base64(renderPdf(document)));
                if (format && textOf(*format) == u"EscPos")
                    escPos.push_back(
                        base64("\x1b@" + document.join(u'\n').toUtf8() + "\n\x1dV\x00"));
            }
            Json &ops = operations(m_state);
            // Stored only now, once the order has passed the checks. The body is kept as received,
            // including members this route does not read.
            keepLast(ops["orders"], *body);
            // Printing is the default: leaving the member out counts as true. One entry is
            // recorded per order, not one per station.
            if (!print || print->get<bool>())
                keepLast(
                    ops["printed"],
                    Json{{"kind", "order"}, {"position", textAt(*body, "position").toStdString()}});
            Json reply = Json::object();
            reply["imagesPngBase64"] = png;
            // A rendering that was not asked for is null in the reply and not an empty list.
            reply["imagesPdfBase64"] = pdf.empty() ? Json(nullptr) : pdf;
            reply["imagesEscPosBase64"] = escPos.empty() ? Json(nullptr) : escPos;
            reply["imagesCpclBase64"] = nullptr;
            reply["imagesStarGraphicBase64"] = nullptr;
            return StandinReply::json(reply);
        });

    // The promotions of the fixture for that article, worked out on the given unit price.
    m_routes.add(
        "POST", QStringLiteral("promotions/for-article"),
        [this](const StandinRequest &request, const QStringList &) {
            const std::optional<Json> body = objectBody(request);
            if (!body)
                return notAnObject(QStringLiteral("The promotion request"));
            StandinFieldErrors errors;
            const QString uuid = textAt(*body, "articleUuid");
            if (uuid.isEmpty())
                errors.add(QStringLiteral("articleUuid"), QStringLiteral("2800"));
            const Json *price = rec::find(*body, "unitPrice");
            // A price of zero is allowed. The tests run from left to right, so the number is read
            // only when it exists and is one; the early return below then makes the later
            // dereference valid.
            if (!price || !price->is_number() || price->get<double>() < 0)
                errors.add(QStringLiteral("unitPrice"), QStringLiteral("2805"));
            if (!errors.isEmpty())
                return fieldErrorReply(QStringLiteral("Invalid promotion request"), errors);
            const double unitPrice = price->get<double>();
            Json out = Json::array();
            for (const Json &promotion : operations(m_state)["promotions"]) {
                if (textAt(promotion, "articleUuid") != uuid)
                    continue;
                // Whatever is not AMOUNT is worked out as a percentage, in line with the PERCENT
                // that the reply shows when the promotion names no type.
                const bool amount = textAt(promotion, "discountType") == u"AMOUNT";
                const double value = numberAt(promotion, "discountValue");
                // At a unit price of 250, a 15 percent promotion takes off 37.50 and leaves
                // 212.50. An AMOUNT of 50 at a price of 200 takes off 50, which the reply also
                // states as 25 percent.
                const double off = bringToDecimals(amount ? value : unitPrice * value / 100, 2);
                Json row = Json::object();
                row["uuid"] = promotion.value("uuid", Json(""));
                row["name"] = promotion.value("name", Json(""));
                row["discountType"] = promotion.value("discountType", Json("PERCENT"));
                row["discountValue"] = value;
                // Worked back from the discount after rounding, so it describes what is really
                // taken off. The test avoids a division by zero.
                row["discountPercent"]
                    = unitPrice > 0 ? bringToDecimals(off * 100 / unitPrice, 2) : 0.0;
                row["discountAmount"] = off;
                row["targetPrice"] = bringToDecimals(unitPrice - off, 2);
                // A discount above the price is still listed but marked as not valid: 50 off a
                // price of 30 gives a target of -20 and false. A price of zero is not valid
                // either.
                row["valid"] = unitPrice > 0 && off <= unitPrice;
                out.push_back(std::move(row));
            }
            return StandinReply::json(out);
        });

    // ---- cash summary and reports ----

    m_routes.add("GET", QStringLiteral("financial/summary"),
                 [this](const StandinRequest &, const QStringList &) {
                     return StandinReply::json(summaryOf(m_state));
                 });
    // A new period; with resetCash the register starts from no cash, else it keeps it.
    m_routes.add("DELETE", QStringLiteral("financial/summary"),
                 [this](const StandinRequest &request, const QStringList &) {
                     const bool resetCash
                         = request.query.queryItemValue(QStringLiteral("resetCash")) == u"true";
                     // Must be read before the fields below change, since summaryOf() works from
                     // those very fields.
                     const double cash = summaryOf(m_state)["totalCash"].get<double>();
                     Json &ops = operations(m_state);
                     // The closing cash already contains the old receipts and movements. The new
                     // start index and the emptied movement list therefore belong with it; without
                     // them the same money would be counted twice.
                     ops["cashInRegister"] = resetCash ? 0.0 : cash;
                     // The journal itself is kept, so old receipts can still be found; the new
                     // period merely starts behind the last one.
                     ops["periodFrom"] = qint64(m_state.journal.size());
                     ops["startOfPeriod"] = nowText().toStdString();
                     ops["cashMovements"] = Json::array();
                     return StandinReply::noContent();
                 });
    // One handler serves both directions. kind points to a string literal, which lives as long as
    // the program, so capturing the pointer outlasts the loop.
    for (const char *kind : {"deposit", "withdraw"}) {
        m_routes.add("POST", QStringLiteral("financial/") + QLatin1String(kind),
                     [this, kind](const StandinRequest &request, const QStringList &) {
                         const std::optional<Json> body = objectBody(request);
                         if (!body)
                             return notAnObject(QStringLiteral("A cash movement"));
                         StandinFieldErrors errors;
                         const Json *amount = rec::find(*body, "amount");
                         if (!amount)
                             errors.add(QStringLiteral("amount"), QStringLiteral("2800"));
                         else if (!amount->is_number() || amount->get<double>() <= 0)
                             errors.add(QStringLiteral("amount"), QStringLiteral("2805"));
                         const Json *cashier = rec::find(*body, "cashier");
                         if (cashier && !cashier->is_string())
                             errors.add(QStringLiteral("cashier"), QStringLiteral("2806"));
                         if (!errors.isEmpty())
                             return fieldErrorReply(QStringLiteral("Invalid cash movement"),
                                                    errors);
                         // Brought to two decimals before the comparison, so the amount checked is
                         // also the amount booked.
                         const double value = bringToDecimals(amount->get<double>(), 2);
                         // Taking out exactly what is there is allowed. With 1550 in the register,
                         // 1550 passes and 1551 is refused; deposits skip the check.
                         if (QLatin1String(kind) == u"withdraw"
                             && value > summaryOf(m_state)["totalCash"].get<double>())
                             return StandinReply::error(
                                 400, QStringLiteral("Not enough cash in the register"));
                         Json movement = Json::object();
                         movement["kind"] = kind;
                         movement["cashier"] = cashier ? *cashier : Json(nullptr);
                         // Stored as a positive number for withdrawals too; summaryOf() subtracts
                         // them by their kind.
                         movement["amount"] = value;
                         movement["at"] = nowText().toStdString();
                         operations(m_state)["cashMovements"].push_back(std::move(movement));
                         // Calculated after the movement was added, so the client sees the new
                         // cash level at once.
                         return StandinReply::json(summaryOf(m_state));
                     });
    }
    m_routes.add(
        "POST", QStringLiteral("financial/report/{}"),
        [this](const StandinRequest &request, const QStringList &args) {
            static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9_-]+$"));
            // Any name made of letters, digits, underscores and hyphens is accepted and gives the
            // same figures; it only changes the heading and the reported name.
            if (!name.match(args[0]).hasMatch())
                return StandinReply::error(404, QStringLiteral("No report %1").arg(args[0]));
            Json parameters = Json::object();
            // As in the search, the body "null" stands for no parameters.
            if (request.body.trimmed() != "null") {
                const std::optional<Json> body = objectBody(request);
                if (!body)
                    return notAnObject(QStringLiteral("The report parameters"));
                parameters = *body;
            }
            // A missing, empty or non-text format means Png; another text has to be one of the two
            // names.
            const QString format = textAt(parameters, "format").isEmpty()
                ? QStringLiteral("Png")
                : textAt(parameters, "format");
            if (format != u"Png" && format != u"Pdf")
                return StandinReply::error(400,
                                           QStringLiteral("Unsupported format %1").arg(format));
            // Taking a report only reads the period. It does not close it, so asking twice without
            // a sale in between gives the same totals.
            const Json summary = summaryOf(m_state);
            QStringList lines{
                args[0].toUpper(), textAt(summary, "startOfPeriod"),
                QStringLiteral("TOTAL %1").arg(toFixedDecimals(numberAt(summary, "total"), 2)),
                QStringLiteral("CASH %1").arg(toFixedDecimals(numberAt(summary, "totalCash"), 2))};
            for (const Json &row : summary["totalByPaymentType"])
                lines.append(QStringLiteral("%1 %2").arg(
                    textAt(row, "paymentType"), toFixedDecimals(numberAt(row, "amount"), 2)));
            // Progress for the overlay of the request that named an id.
            const QString progressId = textAt(parameters, "progressId");
            // Three messages, with current going from 1 to 3 of 3, are pushed before the reply is
            // returned. A request without an id causes none.
            if (!progressId.isEmpty()) {
                for (int step = 1; step <= 3; ++step) {
                    pushToAll(rec::dumpBytes(Json{
                        {"type", "ProgressUpdate"},
                        {"data",
                         {{"id", progressId.toStdString()}, {"total", 3}, {"current", step}}}}));
                }
            }
            Json &ops = operations(m_state);
            const QString email = textAt(parameters, "email");
            if (!email.isEmpty())
                emailLogEntry(ops, QStringLiteral("REPORT"), args[0], email, format);
            // Compared as JSON, so only a real true counts; the text "true" does not, and no wrong
            // type can make the test throw.
            if (parameters.value("print", Json(false)) == Json(true))
                keepLast(ops["printed"], Json{{"kind", "report"}, {"name", args[0].toStdString()}});
            Json reply = Json::object();
            reply["reportName"] = args[0].toStdString();
            reply["reportText"] = lines.join(u'\n').toStdString();
            // Exactly one of the two renderings is filled, by format, and the other is null. The
            // plain text is always there.
            reply["reportImagePngBase64"]
                = format == u"Png" ? Json(base64(renderPng(lines))) : Json(nullptr);
            reply["reportPdfBase64"]
                = format == u"Pdf" ? Json(base64(renderPdf(lines))) : Json(nullptr);
            return StandinReply::json(reply);
        });

    // ---- sent e-mails ----

    m_routes.add(
        "GET", QStringLiteral("email-log"),
        [this](const StandinRequest &request, const QStringList &) {
            const QUrlQuery &query = request.query;
            const QString order = query.queryItemValue(QStringLiteral("order"));
            if (order != u"asc" && order != u"desc")
                return StandinReply::error(400, QStringLiteral("order must be asc or desc"));
            std::optional<QDate> from, to;
            // The list holds copies of its pairs, so each carries a pointer through which the loop
            // fills from and to.
            for (const auto &[key, date] : {std::pair{QStringLiteral("fromDate"), &from},
                                            std::pair{QStringLiteral("toDate"), &to}}) {
                // A parameter that is present but empty does not count as missing: it gives no
                // valid date and is answered with 400.
                if (!query.hasQueryItem(key))
                    continue;
                *date = QDate::fromString(query.queryItemValue(key), Qt::ISODate);
                if (!(*date)->isValid())
                    return StandinReply::error(400, QStringLiteral("%1 is yyyy-MM-dd").arg(key));
            }
            const QString email = query.queryItemValue(QStringLiteral("email"), QUrl::FullyDecoded);
            const QString number
                = query.queryItemValue(QStringLiteral("documentNumber"), QUrl::FullyDecoded);
            QList<Json> rows;
            for (const Json &row : operations(m_state)["emailLog"]) {
                // Both stored times and filter days are local, so no conversion is needed. The
                // limits are inclusive.
                const QDate sent
                    = QDateTime::fromString(textAt(row, "sentAt"), Qt::ISODateWithMs).date();
                if ((from && sent < *from) || (to && sent > *to))
                    continue;
                // Part of the address or number is enough here and case does not matter, unlike
                // the journal search, which compares whole texts.
                if (!email.isEmpty()
                    && !textAt(row, "recipient").contains(email, Qt::CaseInsensitive))
                    continue;
                if (!number.isEmpty()
                    && !textAt(row, "documentNumber").contains(number, Qt::CaseInsensitive))
                    continue;
                rows.append(row);
            }
            // Comparing the texts works because nowText() writes a fixed-width layout. The sort is
            // stable, so rows with the same time stay in log order in both directions.
            std::stable_sort(rows.begin(), rows.end(), [&order](const Json &a, const Json &b) {
                return order == u"asc" ? textAt(a, "sentAt") < textAt(b, "sentAt")
                                       : textAt(a, "sentAt") > textAt(b, "sentAt");
            });
            Json out = Json::array();
            // The rows are copies made by the filter above, so moving them out does not empty the
            // log.
            for (Json &row : rows)
                out.push_back(std::move(row));
            return StandinReply::json(out);
        });

    // ---- device actions ----

    m_routes.add("GET", QStringLiteral("device/drawer/open"),
                 [this](const StandinRequest &, const QStringList &) {
                     Json &ops = operations(m_state);
                     // Reading an integer needs no check here, as operations() has settled the
                     // type. The reply carries the count including this opening.
                     ops["drawerOpened"] = ops["drawerOpened"].get<qint64>() + 1;
                     return StandinReply::json(Json{{"opened", ops["drawerOpened"]}});
                 });
    m_routes.add("GET", QStringLiteral("scale"),
                 [this](const StandinRequest &, const QStringList &) {
                     // A scale exists only when the settings name one; a missing name and an empty
                     // one both answer 404, whatever weight is stored.
                     if (textAt(m_state.settings, "scaleDeviceName").isEmpty())
                         return StandinReply::error(404, QStringLiteral("No scale is configured"));
                     return StandinReply::json(operations(m_state)["scale"]);
                 });
    m_routes.add("POST", QStringLiteral("display/event"),
                 [this](const StandinRequest &request, const QStringList &) {
                     const Json *enabled = rec::find(m_state.settings, "displayEnabled");
                     // Only a JSON true switches the display on; a missing setting or the text
                     // "true" counts as off. The setting is tested before the body, so a bad event
                     // is also answered with 409 while it is off.
                     if (!enabled || *enabled != Json(true))
                         return StandinReply::error(409,
                                                    QStringLiteral("The customer display is off"));
                     const std::optional<Json> body = objectBody(request);
                     if (!body)
                         return notAnObject(QStringLiteral("A display event"));
                     keepLast(operations(m_state)["displayEvents"], *body);
                     return StandinReply::noContent();
                 });
    m_routes.add("POST", QStringLiteral("device/print"),
                 [this](const StandinRequest &request, const QStringList &) {
                     const std::optional<Json> body = objectBody(request);
                     if (!body)
                         return notAnObject(QStringLiteral("A print request"));
                     // With this option a character outside Base64 makes the decoding fail and
                     // yield no bytes. By default such characters are skipped, and damaged text
                     // could still pass the test below.
                     const QByteArray image
                         = QByteArray::fromBase64(textAt(*body, "imagePngBase64").toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
                     // Compares the eight bytes that open a PNG file. The rest of the image is not
                     // decoded, so this tells the file type and no more.
                     if (!image.startsWith("\x89PNG\r\n\x1a\n")) {
                         StandinFieldErrors errors;
                         errors.add(QStringLiteral("imagePngBase64"), QStringLiteral("2806"));
                         return fieldErrorReply(QStringLiteral("The image is no PNG"), errors);
                     }
                     // Only the size is recorded, which keeps the list small however large the
                     // images are.
                     keepLast(operations(m_state)["printed"],
                              Json{{"kind", "image"}, {"bytes", image.size()}});
                     return StandinReply::json(Json{{"printed", true}});
                 });

    // ---- e-invoice status changes ----

    for (const auto &[kind, actions] :
         {std::pair{QStringLiteral("sales-invoice"), QStringList{"storno", "cancel"}},
          std::pair{QStringLiteral("purchase-invoice"), QStringList{"accept", "reject"}}}) {
        // Gives paths such as "efaktura/sales-invoice/17/storno". The handler holds its own copies
        // of the kind and the action list, because those of the loop are gone when a request
        // arrives.
        m_routes.add(
            "POST", QStringLiteral("efaktura/%1/{}/{}").arg(kind),
            [this, kind, actions](const StandinRequest &request, const QStringList &args) {
                const auto id = idFrom(args[0]);
                // Zero and negative numbers parse but are no invoice ids, so they are treated like
                // text that is no number.
                if (!id || *id <= 0)
                    return StandinReply::error(404, QStringLiteral("No e-invoice %1").arg(args[0]));
                // Each kind knows only its own two actions: "accept" on a sales invoice is
                // refused.
                if (!actions.contains(args[1]))
                    return StandinReply::error(400,
                                               QStringLiteral("Unknown action %1").arg(args[1]));
                const std::optional<Json> body = objectBody(request);
                if (!body)
                    return notAnObject(QStringLiteral("The status change"));
                const Json *comment = rec::find(*body, "comment");
                if (comment && !comment->is_string())
                    return StandinReply::error(400, QStringLiteral("comment must be a text"));
                // The change is only recorded and sent back. No e-invoice is looked up or altered
                // here, so an id passes whether or not such an invoice is held.
                Json change = Json::object();
                change["kind"] = kind.toStdString();
                change["invoiceId"] = *id;
                change["action"] = args[1].toStdString();
                change["comment"] = comment ? *comment : Json(nullptr);
                keepLast(operations(m_state)["eInvoiceActions"], change);
                return StandinReply::json(change);
            });
    }

    // ---- diagnostics ----

    m_routes.add(
        "GET", QStringLiteral("debug/info"), [this](const StandinRequest &, const QStringList &) {
            Json info = Json::object();
            info["middleware"] = "mw_standin";
            // value() needs an object, which fromFixture() demands for the device and the
            // settings; a member they lack is reported as null.
            info["serialNumber"] = m_state.device.value("serialNumber", Json(nullptr));
            info["lpfrUrl"] = m_state.settings.value("lpfrUrl", Json(nullptr));
            // Counts the whole journal and not the current period. It can be lower than
            // totalCounter, which the fixture may start above zero.
            info["journalSize"] = qint64(m_state.journal.size());
            info["totalCounter"] = m_state.totalCounter;
            info["fisQueueSize"] = m_state.messaging.value("fisQueueSize", Json(0));
            info["taxCoreQueueSize"] = m_state.messaging.value("taxCoreQueueSize", Json(0));
            return StandinReply::json(info);
        });
}
