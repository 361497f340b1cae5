// Table positions: the open bills of a restaurant's tables.
#include "mw_standin.h"
#include "standin_operations.h"

#include <QRegularExpression>

using namespace standin_json;
using namespace standin_operations;

namespace {

// The fields a client may set. Creating and updating copy just these, so an "id" or an unknown key
// in the body is ignored.
const QStringList kPositionFields = {"position", "name", "color", "invoice"};

// Checks only the fields named in the list, so a partial update is not refused for a field it will
// not write. A missing field passes in each case; only a value of the wrong kind adds an error.
void checkPosition(const Json &body, const QStringList &fields, StandinFieldErrors &errors)
{
    // Exactly eight hexadecimal digits, without a leading "#": "ff336699" passes, "336699" does
    // not.
    static const QRegularExpression argb(QStringLiteral("^[0-9a-fA-F]{8}$"));
    if (fields.contains(QLatin1String("position"))) {
        const Json *cell = valueAt(body, "position");
        // Cells count from 0, so 0 is a valid place and only negative or fractional values are
        // refused.
        if (cell && (!cell->is_number_integer() || cell->get<qint64>() < 0))
            errors.add(QStringLiteral("position"), QStringLiteral("2805"));
    }
    if (fields.contains(QLatin1String("name"))) {
        // The client creates positions without a name (a table cell and its colour only).
        const Json *name = valueAt(body, "name");
        if (name && !name->is_string())
            errors.add(QStringLiteral("name"), QStringLiteral("2805"));
    }
    if (fields.contains(QLatin1String("color"))) {
        const Json *color = valueAt(body, "color");
        if (color && (!color->is_string() || !argb.match(textOf(*color)).hasMatch()))
            errors.add(QStringLiteral("color"), QStringLiteral("2805"));
    }
    if (fields.contains(QLatin1String("invoice"))) {
        // The open bill travels as the JSON text of an invoice request.
        const Json *invoice = valueAt(body, "invoice");
        // Starts as true only when there is no invoice. A value that is not a string, text that
        // does not parse, and JSON that is not an object all leave it false.
        bool ok = !invoice;
        if (invoice && invoice->is_string()) {
            const std::optional<Json> decoded = parse(invoice->get_ref<const std::string &>());
            ok = decoded && decoded->is_object();
        }
        if (!ok)
            errors.add(QStringLiteral("invoice"), QStringLiteral("2806"));
    }
}

Json *positionById(Json &ops, qint64 id)
{
    for (Json &position : ops["positions"]) {
        // The default of -1 stands in for a position without an id, so such an entry does not
        // match a real one.
        if (position.value("id", qint64(-1)) == id)
            return &position;
    }
    return nullptr;
}

StandinReply noPosition(const QString &id)
{
    return StandinReply::error(404, QStringLiteral("No position with id %1").arg(id));
}

StandinReply listPositions(StandinState &state, const StandinRequest &, const QStringList &)
{
    return StandinReply::json(operations(state)["positions"]);
}

StandinReply getPosition(StandinState &state, const StandinRequest &, const QStringList &args)
{
    const auto id = idFrom(args[0]);
    // Text that gives no id is answered with the same 404 as an id that does not exist.
    const Json *position = id ? positionById(operations(state), *id) : nullptr;
    return position ? StandinReply::json(*position) : noPosition(args[0]);
}

// Stores a new position and answers with it, including the id it was given. The state is first
// touched after the body has passed its checks.
StandinReply createPosition(StandinState &state, const StandinRequest &request, const QStringList &)
{
    const std::optional<Json> body = objectBody(request);
    if (!body)
        return notAnObject(QStringLiteral("A position"));
    StandinFieldErrors errors;
    checkPosition(*body, kPositionFields, errors);
    if (!errors.isEmpty())
        return fieldErrorReply(QStringLiteral("Invalid position"), errors);
    Json &ops = operations(state);
    qint64 id = 0;
    // The new id is one above the highest in use: ids 3 and 7 give 8, and an empty list gives 1.
    // Once the highest position is deleted, its id can be given out again.
    for (const Json &position : ops["positions"])
        id = std::max(id, position.value("id", qint64(0)));
    Json position = Json::object();
    position["id"] = id + 1;
    // Each field is written, with null for one the body lacks, so stored positions have the same
    // keys.
    for (const QString &field : kPositionFields)
        position[field.toStdString()] = body->value(field.toStdString(), Json(nullptr));
    ops["positions"].push_back(position);
    return StandinReply::json(position);
}

// With "?properties=a,b" only those fields change; without, the whole position.
StandinReply updatePosition(StandinState &state, const StandinRequest &request, const QStringList &args)
{
    const auto id = idFrom(args[0]);
    // This points into the state's own array, so the writes below change the stored position
    // directly. Nothing may be added to or removed from that array before they are done.
    Json *position = id ? positionById(operations(state), *id) : nullptr;
    if (!position)
        return noPosition(args[0]);
    const std::optional<Json> body = objectBody(request);
    if (!body)
        return notAnObject(QStringLiteral("A position"));
    QStringList fields = kPositionFields;
    const QString properties =
        request.query.queryItemValue(QStringLiteral("properties"), QUrl::FullyDecoded);
    if (!properties.isEmpty()) {
        fields.clear();
        // Names outside kPositionFields are skipped without an error, and blanks are not trimmed.
        // If no name is left, nothing is changed and the stored position comes back as it is.
        for (const QString &name : properties.split(u','))
            if (kPositionFields.contains(name))
                fields.append(name);
    }
    StandinFieldErrors errors;
    checkPosition(*body, fields, errors);
    if (!errors.isEmpty())
        return fieldErrorReply(QStringLiteral("Invalid position"), errors);
    // A selected field that the body lacks is set to null. With "properties=name,color" and the
    // body {"name": "T1"}, the name becomes T1 and the colour is cleared, while the cell and the
    // invoice stay.
    for (const QString &field : fields)
        (*position)[field.toStdString()] = body->value(field.toStdString(), Json(nullptr));
    return StandinReply::json(*position);
}

StandinReply deletePosition(StandinState &state, const StandinRequest &, const QStringList &args)
{
    const auto id = idFrom(args[0]);
    Json &positions = operations(state)["positions"];
    // Testing id in the loop condition skips the search for unusable text, which then gets the 404
    // below. The erase invalidates the iterator, so the function returns straight after it.
    for (auto it = positions.begin(); id && it != positions.end(); ++it) {
        if (it->value("id", qint64(-1)) == *id) {
            positions.erase(it);
            return StandinReply::noContent();
        }
    }
    return noPosition(args[0]);
}

} // namespace

void MwStandin::addPositionRoutes()
{
    addStateRoute("GET", QStringLiteral("positions"), listPositions);
    addStateRoute("GET", QStringLiteral("positions/{}"), getPosition);
    addStateRoute("POST", QStringLiteral("positions"), createPosition);
    addStateRoute("POST", QStringLiteral("positions/{}"), updatePosition);
    addStateRoute("DELETE", QStringLiteral("positions/{}"), deletePosition);
}
