// Work orders for the kitchen and the bar, printed as small documents.
#include "mw_standin.h"
#include "standin_fiscal.h"
#include "standin_operations.h"

using namespace standin_json;
using namespace standin_operations;

namespace {

// The lines of one destination as "quantity x name"; nothing when the list is absent or
// unusable (its errors added).
std::optional<QStringList> orderLines(const Json &body, const char *key, StandinFieldErrors &errors)
{
    const Json *list = valueAt(body, key);
    if (!list)
        return std::nullopt;
    // A list of the wrong type is reported once under its bare key. Mistakes inside a usable list
    // are reported per line further down, so one reply can name all of them together.
    if (!list->is_array()) {
        errors.add(QString::fromLatin1(key), QStringLiteral("2806"));
        return std::nullopt;
    }
    QStringList lines;
    for (qsizetype i = 0; i < qsizetype(list->size()); ++i) {
        const Json &line = (*list)[std::size_t(i)];
        // Keys count lines from 0: a second kitchen line without a name is reported as
        // articlesForKitchen[1].name.
        const QString at = QStringLiteral("%1[%2]").arg(QLatin1String(key)).arg(i);
        const QString name = textAt(line, "name");
        const Json *quantity = valueAt(line, "quantity");
        // A line with a blank name but a usable quantity is still appended below. That does no
        // harm, because createOrder drops all lines as soon as errors holds anything.
        if (name.trimmed().isEmpty())
            errors.add(at + QStringLiteral(".name"), QStringLiteral("2805"));
        // A refund's order takes the lines back with negative quantities.
        if (!quantity || !quantity->is_number() || quantity->get<double>() == 0)
            errors.add(at + QStringLiteral(".quantity"), QStringLiteral("2805"));
        else
            lines.append(QStringLiteral("%1 x %2").arg(
                standin_fiscal::quantityText(quantity->get<double>()), name));
    }
    return lines;
}

// The rendered documents as base64 texts, one array per format. Each array has one entry per
// destination that has lines, the kitchen's before the bar's, so an order for both gives two PNG
// entries.
struct OrderImages
{
    Json png = Json::array();
    Json pdf = Json::array();
    Json escPos = Json::array();
};

// Builds one document per destination: its title, a "position / cashier" header, then the order
// lines. PNG is rendered whatever the format; PDF and EscPos are added only when the format asks
// for them, so an empty format gives PNG alone.
OrderImages renderOrder(const Json &body, const std::optional<QStringList> &kitchen,
                        const std::optional<QStringList> &bar, const QString &format)
{
    const QString header =
        QStringLiteral("%1 / %2").arg(textAt(body, "position"), textAt(body, "cashier"));
    OrderImages out;
    for (const auto &[title, lines] : {std::pair{QStringLiteral("KITCHEN"), kitchen},
                                       std::pair{QStringLiteral("BAR"), bar}}) {
        // An absent list and an empty one are treated alike: no blank slip is made for a
        // destination without work.
        if (!lines || lines->isEmpty())
            continue;
        const QStringList document = QStringList{title, header} + *lines;
        out.png.push_back(base64(renderPng(document)));
        if (format == u"Pdf")
            out.pdf.push_back(base64(renderPdf(document)));
        if (format == u"EscPos")
            out.escPos.push_back(base64("\x1b@" + document.join(u'\n').toUtf8() + "\n\x1dV\x00"));
    }
    return out;
}

// Checks the whole body first and collects the field errors, then renders, and only then writes to
// the state. A refused order therefore leaves no trace in "orders" or "printed".
StandinReply createOrder(StandinState &state, const StandinRequest &request, const QStringList &)
{
    const std::optional<Json> body = objectBody(request);
    if (!body)
        return notAnObject(QStringLiteral("A work order"));
    StandinFieldErrors errors;
    const auto kitchen = orderLines(*body, "articlesForKitchen", errors);
    const auto bar = orderLines(*body, "articlesForBar", errors);
    static const QStringList formats = {"Pdf", "EscPos", "Cpcl", "StarGraphic"};
    const Json *format = valueAt(*body, "receiptImageFormat");
    if (format && (!format->is_string() || !formats.contains(textOf(*format))))
        errors.add(QStringLiteral("receiptImageFormat"), QStringLiteral("2805"));
    const Json *print = valueAt(*body, "print");
    if (print && !print->is_boolean())
        errors.add(QStringLiteral("print"), QStringLiteral("2806"));
    if (!errors.isEmpty())
        return fieldErrorReply(QStringLiteral("Invalid work order"), errors);
    // One destination with lines is enough. This comes after the field errors, so a malformed list
    // is reported as such and not as an order without lines.
    if ((!kitchen || kitchen->isEmpty()) && (!bar || bar->isEmpty()))
        return StandinReply::error(400, QStringLiteral("The work order has no lines"));

    const OrderImages images = renderOrder(*body, kitchen, bar, format ? textOf(*format) : QString());
    Json &ops = operations(state);
    keepLast(ops["orders"], *body);
    // Leaving out "print" counts as true; only an explicit false keeps the order out of the
    // "printed" list. The get is sound because a value that is not a boolean was refused above.
    if (!print || print->get<bool>())
        keepLast(ops["printed"],
                 Json{{"kind", "order"}, {"position", textAt(*body, "position").toStdString()}});
    Json reply = Json::object();
    reply["imagesPngBase64"] = images.png;
    // A format that was not rendered is answered with null, not with an empty array.
    reply["imagesPdfBase64"] = images.pdf.empty() ? Json(nullptr) : images.pdf;
    reply["imagesEscPosBase64"] = images.escPos.empty() ? Json(nullptr) : images.escPos;
    reply["imagesCpclBase64"] = nullptr;
    reply["imagesStarGraphicBase64"] = nullptr;
    return StandinReply::json(reply);
}

} // namespace

void MwStandin::addOrderRoutes()
{
    addStateRoute("POST", QStringLiteral("orders"), createOrder);
}
