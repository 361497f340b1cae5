#include "standin_operations.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QRegularExpression>

#include <algorithm>

using namespace standin_json;

namespace standin_operations {

namespace {

constexpr qsizetype kKeptEvents = 50;

} // namespace

// Returns a live reference into the state, so what a caller changes stays. The defaults are gone
// through on every call, which lets a partly filled state work as well as an empty one.
Json &operations(StandinState &state)
{
    Json &ops = state.operations;
    if (!ops.is_object())
        ops = Json::object();
    const auto ensure = [&ops](const char *key, Json value) {
        if (!ops.contains(key) || ops[key].type() != value.type())
            ops[key] = std::move(value);
    };
    ensure("positions", Json::array());
    ensure("promotions", Json::array());
    ensure("emailLog", Json::array());
    ensure("scale", Json{{"weight", 0.0}, {"unit", "kg"}, {"stable", true}});
    ensure("cashInRegister", 0.0);
    // A start already stored as text is kept, so by default the period begins at the first call.
    ensure("startOfPeriod", nowText().toStdString());
    ensure("periodFrom", qint64(0));
    ensure("cashMovements", Json::array());
    ensure("drawerOpened", qint64(0));
    ensure("displayEvents", Json::array());
    ensure("printed", Json::array());
    ensure("orders", Json::array());
    ensure("eInvoiceActions", Json::array());
    ensure("otherRegisters", Json::array());
    if (ops["cashInRegister"].is_number_integer())
        ops["cashInRegister"] = ops["cashInRegister"].get<double>();
    return ops;
}

void keepLast(Json &list, Json value)
{
    list.push_back(std::move(value));
    // A loop, because a list may arrive already too long: with 60 entries and one added, the 11
    // oldest go.
    while (qsizetype(list.size()) > kKeptEvents)
        list.erase(list.begin());
}

Json emailLogEntry(Json &ops, const QString &type, const QString &documentNumber,
                   const QString &recipient, const QString &format)
{
    // The next id follows the highest one, not the number of rows, so rows 1 and 7 are followed by
    // 8 and an empty log starts at 1.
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

QString nowText()
{
    return QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
}

// The text as a whole must be a number that fits 64 bits: "12" gives 12, while "12a" and an empty
// text give no id. Negative numbers do pass.
std::optional<qint64> idFrom(const QString &text)
{
    bool ok = false;
    const qint64 id = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

StandinReply notAnObject(const QString &what)
{
    return StandinReply::error(400, QStringLiteral("%1 must be a JSON object").arg(what));
}

// Hands back a reference into entry, so entry must outlive it. The fallback object is static so
// that its reference stays valid after the return.
const Json &requestOf(const Json &entry)
{
    static const Json empty = Json::object();
    const Json *request = valueAt(entry, "invoiceRequest");
    return request && request->is_object() ? *request : empty;
}

const Json &resultOf(const Json &entry)
{
    static const Json empty = Json::object();
    const Json *result = valueAt(entry, "invoiceResponse");
    return result && result->is_object() ? *result : empty;
}

QString entryNumber(const Json &entry)
{
    return textAt(resultOf(entry), "invoiceNumber");
}

QByteArray renderPng(const QStringList &lines)
{
    const int width = 384;
    // Counting at least one line keeps the picture from shrinking to its margins: no lines give a
    // height of 30, three give 58.
    QImage image(width, 16 + 14 * int(std::max<qsizetype>(1, lines.size())),
                 QImage::Format_Grayscale8);
    image.fill(255);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Each line is drawn as a bar as long as its text, not as letters: 10 characters give 68
        // pixels, and from 60 on the bar fills the 368 available.
        const int length = std::min(width - 16, 8 + 6 * int(lines[i].size()));
        const int top = 8 + 14 * int(i);
        for (int y = top; y < top + 10; ++y) {
            uchar *row = image.scanLine(y);
            // The shade comes from the text, so lines of equal length can still look different.
            // Staying below 64 keeps it dark against the white page.
            for (int x = 8; x < 8 + length; ++x)
                row[x] = uchar(qHash(lines[i]) % 64);
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

QByteArray renderPdf(const QStringList &lines)
{
    QByteArray content = "BT /F1 10 Tf 40 800 Td 12 TL\n";
    for (const QString &line : lines) {
        QByteArray text = line.toLatin1();
        // Backslashes go first; done later, this step would double the ones put before the
        // parentheses.
        text.replace('\\', "\\\\").replace('(', "\\(").replace(')', "\\)");
        content += '(' + text + ") Tj T*\n";
    }
    content += "ET\n";
    // An object's number is its place in this list plus one, and references such as 4 0 R rely on
    // that, so the order must stay.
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
        // Taken before the object is appended, so it points at the object's first byte.
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // The table also counts the free entry 0, so five objects give 6 here and in /Size.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // Entries must be exactly 20 bytes, including the space before the line break, because readers
    // find them by position.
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

} // namespace standin_operations

namespace standin_operations {

QByteArray renderHtml(const QStringList &lines)
{
    QString html = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body><pre>");
    // Escaped after joining, so markup characters in a receipt show as text while the line breaks
    // remain for the pre element.
    html += lines.join(u'\n').toHtmlEscaped();
    html += QStringLiteral("</pre></body></html>");
    return html.toUtf8();
}

StandinReply renderedReceipt(const Json &entry, const StandinRequest &request)
{
    const QString format = request.query.queryItemValue(QStringLiteral("imageFormat"));
    const QString layout = request.query.queryItemValue(QStringLiteral("receiptLayout"));
    if (format != u"Png" && format != u"Pdf" && format != u"Html")
        return StandinReply::error(400, QStringLiteral("Unsupported image format %1").arg(format));
    if (layout != u"Slip" && layout != u"Invoice")
        return StandinReply::error(400, QStringLiteral("receiptLayout must be Slip or Invoice"));
    const QString orientation = request.query.queryItemValue(QStringLiteral("orientation")).toLower();
    // This is the invoice layout's number, separate from receiptLayout. It is not checked and only
    // appears in the heading, as in "Invoice portrait 1".
    const QString number = request.query.queryItemValue(QStringLiteral("layout"));
    if (!orientation.isEmpty() && orientation != u"portrait" && orientation != u"landscape")
        return StandinReply::error(400, QStringLiteral("orientation must be portrait or landscape"));
    // What was asked is written on the document, so that each view option shows.
    QString heading = layout;
    if (layout == u"Invoice")
        heading += QStringLiteral(" %1 %2").arg(orientation.isEmpty() ? QStringLiteral("portrait") : orientation,
                                                number.isEmpty() ? QStringLiteral("1") : number);
    QStringList lines{heading};
    lines += textAt(resultOf(entry), "journal").split(u'\n');
    if (layout == u"Invoice" && orientation == u"landscape") {
        // A wider page: two journal lines side by side.
        QStringList wide;
        // The heading is the first line, so it shares its row with the first journal line. Five
        // lines become three, the last one standing alone.
        for (qsizetype i = 0; i < lines.size(); i += 2)
            wide << lines[i] + (i + 1 < lines.size() ? QStringLiteral("    ") + lines[i + 1] : QString());
        lines = wide;
    }
    // Works on a copy, so the picture never ends up in the stored journal entry.
    Json out = entry;
    out["receiptImageFormat"] = format.toStdString();
    // HTML goes in as readable markup; only PNG and PDF are encoded as base64.
    if (format == u"Html")
        out["receiptImageBase64"] = QString::fromUtf8(renderHtml(lines)).toStdString();
    else
        out["receiptImageBase64"] = base64(format == u"Pdf" ? renderPdf(lines) : renderPng(lines));
    return StandinReply::json(out);
}

} // namespace standin_operations
