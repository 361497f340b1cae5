// The catalogue's search, images and stock, its seeding from the fixture, and the
// synchronisation with the middleware's own server. The stored forms of its records are in
// standin_catalogue_records.cpp.
//
// Articles, categories and clients are the state's lists. The rest lives in
// state.catalogue, seeded from the fixture's "catalogue" part on first use:
//   "shortcuts", "nextShortcutId", "companies", "images" (uuid -> PNG in Base64),
//   "server" (the server's copies of the three lists), "stockJournal" (journal entries
//   whose stock moves are applied).
#include "mw_standin.h"
#include "standin_catalogue.h"

#include <QRegularExpression>
#include "standin_numbers.h"

#include <QBuffer>
#include <QCollator>
#include <QColor>
#include <QCryptographicHash>
#include <QImage>

#include <algorithm>

using namespace standin_json;

namespace standin_catalogue {

namespace {

// One test of a search. readConditions() fills it only with a listed property and one of the
// operators "==", "~" and "IS_NULL"; value may be JSON null where the operator is "IS_NULL", which
// does not use it.
struct SearchCondition
{
    QString property;
    QString op;
    Json value;
};

struct SearchOrder
{
    std::string property;
    bool descending = false;
};

// The text a field is compared by, or nothing when it is missing or null. Booleans become "1" and
// "0", so the pattern "1" finds a true field.
std::optional<QString> fieldText(const Json *field)
{
    if (!field || field->is_null())
        return std::nullopt;
    if (field->is_boolean())
        return field->get<bool>() ? QStringLiteral("1") : QStringLiteral("0");
    return textForm(*field);
}

std::optional<bool> truthOf(const QString &text)
{
    if (text == u"1" || text.compare(u"true", Qt::CaseInsensitive) == 0)
        return true;
    if (text == u"0" || text.compare(u"false", Qt::CaseInsensitive) == 0)
        return false;
    return std::nullopt;
}

// The type of the stored field decides how to compare, because the wanted value may come as text:
// a price of 12.5 equals "12.50", and a true field equals "TRUE" or "1".
bool fieldEquals(const Json *field, const Json &value)
{
    if (!field || field->is_null())
        return false;
    const QString wanted = textForm(value);
    // A text that is no truth value gives an empty optional, which equals neither true nor false,
    // so "yes" matches no boolean field.
    if (field->is_boolean())
        return truthOf(wanted) == field->get<bool>();
    if (field->is_number()) {
        bool ok = false;
        const double number = wanted.toDouble(&ok);
        return ok && number == field->get<double>();
    }
    // Unlike "~", equality of texts minds the letter case.
    return fieldText(field) == wanted;
}

bool holds(const Json &record, const SearchCondition &condition)
{
    const Json *field = valueAt(record, condition.property.toStdString());
    if (condition.op == u"IS_NULL")
        return !field;
    if (condition.op == u"==")
        return fieldEquals(field, condition.value);
    const std::optional<QString> text = fieldText(field);
    // A field without a value fails even the pattern "%", which otherwise matches any text.
    return text && likeMatches(*text, textForm(condition.value));
}

// Nulls first; numbers by value, texts by Serbian collation, letter case ignored.
int compareFields(const Json *a, const Json *b, const QCollator &collator)
{
    const bool aNull = !a || a->is_null();
    const bool bNull = !b || b->is_null();
    // With both missing the difference is 0 and they tie, so the next order decides; with one
    // missing, that one comes first.
    if (aNull || bNull)
        return int(bNull) - int(aNull) == 0 ? 0 : (aNull ? -1 : 1);
    if (a->is_number() && b->is_number()) {
        const double x = a->get<double>();
        const double y = b->get<double>();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Also reached when only one of the two is a number; both are then compared as text.
    return collator.compare(fieldText(a).value_or(QString()), fieldText(b).value_or(QString()));
}

using Refusal = std::optional<QString>;

// The conditions of a search's "filter"; a reason when it is malformed.
Refusal readConditions(const Json &request, const QStringList &properties, bool *anyOf,
                       QList<SearchCondition> *conditions)
{
    // Without a filter, or without conditions in it, the list stays empty and search() selects
    // every record.
    const Json *filter = valueAt(request, "filter");
    if (!filter)
        return std::nullopt;
    if (!filter->is_object())
        return QStringLiteral("filter must be an object");
    const Json *type = valueAt(*filter, "type");
    // A missing type means AND, since anyOf is then set to false.
    if (type && (!type->is_string() || (*type != "AND" && *type != "OR")))
        return QStringLiteral("filter.type must be AND or OR");
    *anyOf = type && *type == "OR";
    const Json *list = valueAt(*filter, "conditions");
    if (!list)
        return std::nullopt;
    if (!list->is_array())
        return QStringLiteral("filter.conditions must be an array");
    for (const Json &item : *list) {
        if (!item.is_object())
            return QStringLiteral("A condition must be an object");
        const Json *property = valueAt(item, "property");
        const Json *op = valueAt(item, "op");
        // Only listed names are accepted, so a misspelt property is refused instead of quietly
        // matching nothing.
        if (!property || !property->is_string() || !properties.contains(textOf(*property)))
            return QStringLiteral("Unknown search property %1")
                .arg(property ? textForm(*property) : QStringLiteral("null"));
        if (!op || !op->is_string() || (*op != "==" && *op != "~" && *op != "IS_NULL"))
            return QStringLiteral("Unknown search operator %1")
                .arg(op ? textForm(*op) : QStringLiteral("null"));
        const Json *value = valueAt(item, "value");
        // Arrays and objects are refused, while numbers and booleans pass; fieldEquals() and
        // holds() turn them into text with textForm().
        if (*op != "IS_NULL" && (!value || value->is_structured()))
            return QStringLiteral("The operator %1 needs a text value").arg(textOf(*op));
        conditions->append({textOf(*property), textOf(*op), value ? *value : Json(nullptr)});
    }
    return std::nullopt;
}

// Reads the sort keys in order of weight: a later one counts only where the earlier ones tie. An
// order without a property sorts by uuid, and one without a direction ascends.
Refusal readOrders(const Json &request, const QStringList &properties, QList<SearchOrder> *orders)
{
    const Json *list = valueAt(request, "order");
    if (!list)
        return std::nullopt;
    if (!list->is_array())
        return QStringLiteral("order must be an array");
    for (const Json &item : *list) {
        if (!item.is_object())
            return QStringLiteral("An order must be an object");
        const Json *property = valueAt(item, "property");
        const Json *direction = valueAt(item, "direction");
        const QString name = property && property->is_string() ? textOf(*property)
                                                                : QStringLiteral("uuid");
        // The type is tested again because a property that is no text has been given the name uuid
        // above and would otherwise pass as such.
        if ((property && !property->is_string()) || !properties.contains(name))
            return QStringLiteral("Unknown order property %1").arg(name);
        if (direction && (!direction->is_string() || (*direction != "+" && *direction != "-")))
            return QStringLiteral("order.direction must be + or -");
        orders->append({name.toStdString(), direction && *direction == "-"});
    }
    return std::nullopt;
}

} // namespace

// The article fields a search may filter and sort by. A field missing here is refused by
// readConditions() and readOrders() even if the records carry it.
const QStringList &articleProperties()
{
    static const QStringList properties{
        "uuid", "status", "articleId", "name", "price", "priceLocked", "gtin", "uom",
        "taxCategory", "taxReason", "qty", "categoryUuid", "externalId", "color",
        "parentUuid", "sellable", "workOrderPrinter"};
    return properties;
}

const QStringList &clientProperties()
{
    static const QStringList properties{
        "uuid", "status", "clientName", "clientNumber", "street", "city", "email", "phone",
        "identificationNumber", "cir", "externalId", "defaultDiscount"};
    return properties;
}

// Patterns without "_" are matched by plain text search, the others by a regular expression. Both
// ways fold the case of text and pattern and must agree on what "%" means.
bool likeMatches(const QString &text, const QString &pattern)
{
    // As SQL's LIKE: "%" any run of characters, "_" any one character; letter case ignored.
    if (!pattern.contains(u'_')) {
        const QString haystack = text.toCaseFolded();
        const QStringList pieces = pattern.toCaseFolded().split(u'%');
        // Without a "%" there is one piece, and the whole text must equal it.
        if (pieces.size() == 1)
            return haystack == pieces.first();
        // The first piece anchors the start, the last the end, the others in order between.
        if (!haystack.startsWith(pieces.first()))
            return false;
        qsizetype from = pieces.first().size();
        for (qsizetype i = 1; i + 1 < pieces.size(); ++i) {
            // Taking the leftmost match is enough, as it leaves the most text for the pieces that
            // follow.
            const qsizetype at = haystack.indexOf(pieces.at(i), from);
            if (at < 0)
                return false;
            from = at + pieces.at(i).size();
        }
        const QString &last = pieces.last();
        // The length check keeps the last piece from reusing characters already matched. For
        // "ab%ba" and the text "aba", from is 2 and one character is left, so it fails although
        // the text ends in "ba".
        return haystack.size() - from >= last.size() && haystack.endsWith(last);
    }
    QString expression;
    for (const QChar c : pattern.toCaseFolded()) {
        if (c == u'%')
            expression += QStringLiteral(".*");
        else if (c == u'_')
            expression += u'.';
        else
            expression += QRegularExpression::escape(QString(c));
    }
    // Anchored so that the whole text must match: "a_c" takes "abc" but not "abbc". The option
    // lets "%" and "_" match line breaks too.
    const QRegularExpression like(QRegularExpression::anchoredPattern(expression),
                                  QRegularExpression::DotMatchesEverythingOption);
    return like.match(text.toCaseFolded()).hasMatch();
}

// Checks the whole request first, then filters, sorts and cuts to the limit. It works on copies,
// so the records stay unchanged. A malformed request gives nothing and puts the reason in error,
// which may be null.
std::optional<Json> search(const Json &records, const Json &request,
                           const QStringList &properties, QString *error)
{
    const auto refuse = [error](const QString &reason) -> std::optional<Json> {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    if (!request.is_object())
        return refuse(QStringLiteral("The search request must be a JSON object"));

    bool anyOf = false;
    QList<SearchCondition> conditions;
    if (const Refusal reason = readConditions(request, properties, &anyOf, &conditions))
        return refuse(*reason);
    QList<SearchOrder> orders;
    if (const Refusal reason = readOrders(request, properties, &orders))
        return refuse(*reason);
    std::optional<qint64> limit;
    if (const Json *value = valueAt(request, "limit")) {
        // A limit of 0 is valid and gives an empty list; without a limit all hits are returned.
        if (!value->is_number_integer() || value->get<qint64>() < 0)
            return refuse(QStringLiteral("limit must be a whole number of 0 or more"));
        limit = value->get<qint64>();
    }

    std::vector<Json> hits;
    for (const Json &record : records) {
        const auto test = [&record](const SearchCondition &c) { return holds(record, c); };
        // The empty list is tested separately because any_of over no conditions is false, and an
        // OR filter without conditions would select nothing.
        const bool selected = conditions.isEmpty()
                                  || (anyOf ? std::any_of(conditions.cbegin(), conditions.cend(), test)
                                            : std::all_of(conditions.cbegin(), conditions.cend(), test));
        if (selected)
            hits.push_back(record);
    }
    QCollator collator(QLocale(QLocale::Serbian, QLocale::CyrillicScript, QLocale::Serbia));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The stable sort keeps records that tie in the order of the stored list. With no orders the
    // comparison is false for every pair, so that order is kept throughout.
    std::stable_sort(hits.begin(), hits.end(), [&](const Json &a, const Json &b) {
        for (const SearchOrder &order : orders) {
            const int c = compareFields(valueAt(a, order.property), valueAt(b, order.property),
                                        collator);
            if (c != 0)
                return order.descending ? c > 0 : c < 0;
        }
        return false;
    });
    // Cut only after sorting, so that the limit keeps the first records of the requested order and
    // not the first ones found.
    if (limit && qint64(hits.size()) > *limit)
        hits.resize(std::size_t(*limit));
    Json out = Json::array();
    for (Json &hit : hits)
        out.push_back(std::move(hit));
    return out;
}

QByteArray articleImagePng(const Json &article)
{
    // 6 hex digits are an opaque colour, 8 carry alpha first; anything else gets a colour
    // of its own from the uuid.
    const QString colour = textAt(article, "color");
    bool hex = colour.size() == 6 || colour.size() == 8;
    // toUInt() sets hex to false when a character is no hex digit, so "12345G" has the right
    // length but still falls back to the uuid's colour.
    const uint value = hex ? colour.toUInt(&hex, 16) : 0;
    QColor fill;
    if (hex) {
        // The mask drops the alpha: "80FF0000" is drawn as the opaque colour FF0000.
        fill = QColor::fromRgb(value & 0xFFFFFFu);
    } else {
        const QString uuid = textForm(article.value("uuid", Json(nullptr)));
        // The digest only spreads the uuids over the colours; the same uuid gives the same colour
        // each time.
        const QByteArray digest = QCryptographicHash::hash(uuid.toUtf8(), QCryptographicHash::Md5);
        // Scales the first byte from 0..255 to a hue of 0..359, so 128 gives 180. The cast matters
        // because char may be signed, and a negative hue would be invalid.
        fill = QColor::fromHsv(quint8(digest.at(0)) * 359 / 255, 160, 220);
    }
    QImage image(48, 48, QImage::Format_RGB32);
    image.fill(fill);
    const QRgb band = fill.darker(160).rgb();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Draws a darker diagonal band, 11 pixels wide away from the corners: in row 20 it
            // covers x from 15 to 25.
            if (std::abs(x - y) < 6)
                image.setPixel(x, y, band);
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Moves the stock for one journal entry: a sale lowers qty and a refund raises it. It does not
// remember what it has applied; prepareCatalogue() counts the entries so that each one is passed
// only once.
void applyReceiptStock(StandinState &state, const Json &journalEntry)
{
    const Json *invoice = valueAt(journalEntry, "invoiceRequest");
    if (!invoice || !invoice->is_object())
        return;
    const Json *type = valueAt(*invoice, "invoiceType");
    // An entry without an invoiceType counts as a normal receipt.
    if (type && *type != "Normal")
        return; // proforma, copy, training and advance receipts move no goods
    const Json *transaction = valueAt(*invoice, "transactionType");
    // From a stock of 10, a sale of 2.5 leaves 7.5, and a refund of 1 then gives 8.5. Whatever is
    // not a refund counts as a sale.
    const double sign = transaction && *transaction == "Refund" ? 1.0 : -1.0;
    const Json *items = valueAt(*invoice, "items");
    if (!items || !items->is_array())
        return;
    for (const Json &item : *items) {
        const Json *uuid = valueAt(item, "articleUuid");
        const Json *quantity = valueAt(item, "quantity");
        // An item that names no article or has no numeric quantity moves nothing, but the
        // remaining items still count.
        if (!uuid || !uuid->is_string() || !quantity || !quantity->is_number())
            continue;
        for (Json &article : state.articles) {
            if (article.value("uuid", Json(nullptr)) != *uuid)
                continue;
            const Json *stock = valueAt(article, "qty");
            // An article without a numeric qty has no stock to keep and is left alone. Rounding
            // keeps the small errors of binary fractions from piling up over many receipts.
            if (stock && stock->is_number())
                article["qty"] = standinRound(stock->get<double>() + sign * quantity->get<double>(), 3);
        }
    }
}

// Position of the first record whose field equals the value, or -1. The comparison is that of JSON
// values, so the text "5" does not find the number 5. Test the result before casting it to size_t.
qsizetype indexOf(const Json &list, std::string_view key, const Json &value)
{
    for (qsizetype i = 0; i < qsizetype(list.size()); ++i) {
        const Json *field = valueAt(list[std::size_t(i)], key);
        if (field && *field == value)
            return i;
    }
    return -1;
}

} // namespace standin_catalogue

using namespace standin_catalogue;

namespace {

enum class Kind { Articles, Categories, Clients };

// The name serves as the key in catalogue["server"] and, for articles and clients, as the base of
// the routes, so changing it changes both.
const char *kindName(Kind kind)
{
    switch (kind) {
    case Kind::Articles: return "articles";
    case Kind::Categories: return "categories";
    case Kind::Clients: break;
    }
    return "clients";
}

// Gives the state's own list, not a copy; fetchAllFromServer() and deleteAll() write through it.
Json &listOf(StandinState &state, Kind kind)
{
    switch (kind) {
    case Kind::Articles: return state.articles;
    case Kind::Categories: return state.categories;
    case Kind::Clients: break;
    }
    return state.clients;
}

Json seededTiles(const Json &fromFixture)
{
    Json tiles = Json::array();
    for (const Json &tile : fromFixture) {
        // A fixture tile that is no tile is left out rather than failing every request.
        if (std::optional<Json> stored = tileRecord(tile))
            tiles.push_back(std::move(*stored));
    }
    return tiles;
}

// Articles listed with a stamp get a drawn image.
Json seededImages(StandinState &state, const Json &catalogue)
{
    Json images = Json::object();
    const Json *stamps = valueAt(catalogue, "articleImages");
    if (!stamps || !stamps->is_object())
        return images;
    for (auto it = stamps->begin(); it != stamps->end(); ++it) {
        // A stamp for an article the state does not have is skipped, so no image is kept without
        // its article.
        const qsizetype at = indexOf(state.articles, "uuid", Json(it.key()));
        if (at < 0)
            continue;
        Json &article = state.articles[std::size_t(at)];
        // This changes the article in the state as well, not only the images returned;
        // prepareCatalogue() depends on that when it seeds the server's copies next.
        article["imageLastModified"] = it.value();
        images[it.key()] = articleImagePng(article).toBase64().toStdString();
    }
    return images;
}

// The server holds what the device holds, with the fixture's changes on top.
Json seededServer(const StandinState &state, const Json &catalogue)
{
    Json server = Json::object();
    server["articles"] = state.articles;
    server["categories"] = state.categories;
    server["clients"] = state.clients;
    const Json *changes = valueAt(catalogue, "serverChanges");
    if (!changes)
        return server;
    for (const char *kind : {"articles", "categories", "clients"}) {
        for (const Json &record : changes->value(kind, Json::array())) {
            Json &list = server[kind];
            const qsizetype at = indexOf(list, "uuid", record.value("uuid", Json(nullptr)));
            // A changed record replaces the server's copy whole, so fields that the fixture leaves
            // out are gone, not kept from the device's record. An unknown uuid is added at the
            // end.
            if (at < 0)
                list.push_back(record);
            else
                list[std::size_t(at)] = record;
        }
    }
    return server;
}

// Without sync everything the server holds replaces the device's list; with "?sync=true"
// only what is missing or differs is taken over. The count says how many records were
// taken over.
StandinReply fetchAllFromServer(StandinState &state, Kind kind, const StandinRequest &request)
{
    const QString sync = request.query.queryItemValue(QStringLiteral("sync"));
    // hasQueryItem() tells a missing parameter, which means no sync, from an empty "?sync=", which
    // is refused.
    if (request.query.hasQueryItem(QStringLiteral("sync")) && sync != u"true" && sync != u"false")
        return StandinReply::error(400, QStringLiteral("sync must be true or false"));
    // Needs the "server" part that prepareCatalogue() seeds; the routes call that before they get
    // here.
    const Json &server = state.catalogue["server"][kindName(kind)];
    Json &local = listOf(state, kind);
    qint64 count = 0;
    if (sync != u"true") {
        local = server;
        count = qint64(server.size());
    } else {
        // Records only the device has are kept. If the server holds A, a changed B and C, and the
        // device A, B and D, then B is replaced, C is added, D stays and the count is 2.
        for (const Json &record : server) {
            const qsizetype at = indexOf(local, "uuid", record.value("uuid", Json(nullptr)));
            if (at >= 0 && local[std::size_t(at)] == record)
                continue;
            if (at >= 0)
                local[std::size_t(at)] = record;
            else
                local.push_back(record);
            ++count;
        }
    }
    if (kind == Kind::Articles)
        state.articlesChanged();
    return StandinReply::json(Json{{"count", count}});
}

// Replaces the server's copy instead of merging into it, so records deleted on the device
// disappear there too, and sending an empty list empties the server's.
StandinReply sendAllToServer(StandinState &state, Kind kind)
{
    state.catalogue["server"][kindName(kind)] = listOf(state, kind);
    return StandinReply::json(Json{{"count", qint64(listOf(state, kind).size())}});
}

StandinReply deleteAll(StandinState &state, Kind kind)
{
    // Only the device's list is emptied. The server's copy stays, so fetch-all-from-server can
    // bring the records back.
    listOf(state, kind) = Json::array();
    if (kind == Kind::Articles) {
        state.articlesChanged();
        // The images are keyed by article uuid and would otherwise outlive their articles.
        state.catalogue["images"] = Json::object();
    }
    return StandinReply::noContent();
}

} // namespace

// Runs before every handler registered here: it seeds the catalogue once, then applies the journal
// entries added since. Handlers may therefore count on the seeded keys and on current stock.
void MwStandin::prepareCatalogue()
{
    Json &catalogue = m_state.catalogue;
    if (!catalogue.is_object())
        catalogue = Json::object();
    if (!valueAt(catalogue, "ready")) {
        // Seeding works on a copy that replaces the catalogue only at the end, so "ready" does not
        // appear in it before all the other parts are there.
        Json seeded = catalogue;
        seeded["ready"] = true;
        seeded["shortcuts"] = seededTiles(seeded.value("shortcuts", Json::array()));
        qint64 highest = 0;
        // New tiles must not reuse a seeded id: with the ids 2 and 7 the next one is 8, and
        // without tiles it is 1.
        for (const Json &tile : seeded["shortcuts"])
            highest = std::max(highest, tile.value("id", Json(qint64(0))).get<qint64>());
        seeded["nextShortcutId"] = highest + 1;
        if (!seeded.contains("companies"))
            seeded["companies"] = Json::array();
        // Must come before the server's copies are made. seededImages() stamps imageLastModified
        // into the state's articles; the other way round the copies would lack it, and a sync
        // would count those articles as changed.
        seeded["images"] = seededImages(m_state, seeded);
        seeded["server"] = seededServer(m_state, seeded);
        // Starting at 0 means that receipts journalled before the first catalogue request move the
        // stock as well.
        seeded["stockJournal"] = 0;
        catalogue = std::move(seeded);
    }
    // Receipts fiscalised since the last catalogue request move the stock.
    qint64 applied = catalogue.value("stockJournal", qint64(0));
    // A journal shorter than the count is no longer the one that was counted, so its entries are
    // applied from the start.
    if (applied > m_state.journal.size())
        applied = 0;
    for (; applied < m_state.journal.size(); ++applied)
        applyReceiptStock(m_state, m_state.journal.at(applied));
    // Stored so that the next request continues after the last applied entry; without it every
    // request would move the same goods again.
    catalogue["stockJournal"] = applied;
}

// Registers a handler that finds the catalogue prepared. Routes that read or change
// state.catalogue should be added this way, or call prepareCatalogue() themselves as the sync
// routes do.
void MwStandin::addCatalogueRoute(const QByteArray &method, const QString &pattern,
                                  StateHandler handler)
{
    m_routes.add(method, pattern, [this, handler](const StandinRequest &request,
                                                  const QStringList &args) {
        prepareCatalogue();
        return handler(m_state, request, args);
    });
}

void MwStandin::addCatalogueRoutes()
{
    // First: "articles/{}" and the like would take these paths.
    addCatalogueSyncRoutes();
    addCategoryRoutes();
    addShortcutRoutes();
    addArticleRoutes();
    addClientRoutes();
}

void MwStandin::addCatalogueSyncRoutes()
{
    for (const Kind kind : {Kind::Categories, Kind::Articles, Kind::Clients}) {
        // Categories live below the articles' path, giving for example
        // "articles/categories/fetch-all-from-server", while the other two kinds use their own
        // names.
        const QString base = kind == Kind::Categories ? QStringLiteral("articles/categories")
                                                      : QString::fromLatin1(kindName(kind));
        // Does for these handlers what addCatalogueRoute() does for the others, without passing on
        // the state and the path arguments, which they do not need.
        const auto route = [this](const QByteArray &method, const QString &pattern,
                                  std::function<StandinReply(const StandinRequest &)> handler) {
            m_routes.add(method, pattern, [this, handler](const StandinRequest &request,
                                                          const QStringList &) {
                prepareCatalogue();
                return handler(request);
            });
        };
        // The handlers run long after this loop has ended, so kind is captured by value; a
        // reference to it would dangle.
        route("POST", base + QStringLiteral("/fetch-all-from-server"),
              [this, kind](const StandinRequest &request) {
                  return fetchAllFromServer(m_state, kind, request);
              });
        route("POST", base + QStringLiteral("/send-all-to-server"),
              [this, kind](const StandinRequest &) { return sendAllToServer(m_state, kind); });
        route("DELETE", base,
              [this, kind](const StandinRequest &) { return deleteAll(m_state, kind); });
    }
}
