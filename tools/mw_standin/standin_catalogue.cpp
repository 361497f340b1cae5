// The catalogue: articles with their stock and images, categories, shortcut tiles, clients,
// the company register, and the synchronisation with the middleware's own server.
//
// Articles, categories and clients are the state's lists. The rest lives in
// state.catalogue, seeded from the fixture's "catalogue" part on first use:
//   "shortcuts", "nextShortcutId", "companies", "images" (uuid -> PNG in Base64),
//   "server" (the server's copies of the three lists), "stockJournal" (journal entries
//   whose stock moves are applied).
#include "mw_standin.h"
#include "standin_catalogue.h"

#include "core/models/article.h"
#include "core/models/category.h"
#include "core/models/client.h"
#include "core/models/company_search.h"
#include "core/models/shortcut.h"
#include "core/utils/money.h"

#include <QBuffer>
#include <QCollator>
#include <QColor>
#include <QCryptographicHash>
#include <QDateTime>
#include <QImage>
#include <QUuid>

#include <algorithm>

namespace standin_catalogue {

namespace {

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

std::optional<QString> fieldText(const Json *field)
{
    if (!field || field->is_null())
        return std::nullopt;
    if (field->is_boolean())
        return field->get<bool>() ? QStringLiteral("1") : QStringLiteral("0");
    if (field->is_number_float())
        return QString::fromStdString(rec::formatJsonNumber(field->get<double>()));
    return rec::textForm(*field);
}

std::optional<bool> truthOf(const QString &text)
{
    if (text == u"1" || text.compare(u"true", Qt::CaseInsensitive) == 0)
        return true;
    if (text == u"0" || text.compare(u"false", Qt::CaseInsensitive) == 0)
        return false;
    return std::nullopt;
}

bool fieldEquals(const Json *field, const Json &value)
{
    if (!field || field->is_null())
        return false;
    const QString wanted = rec::textForm(value);
    if (field->is_boolean())
        return truthOf(wanted) == field->get<bool>();
    if (field->is_number()) {
        bool ok = false;
        const double number = wanted.toDouble(&ok);
        return ok && number == field->get<double>();
    }
    return fieldText(field) == wanted;
}

bool holds(const Json &record, const SearchCondition &condition)
{
    const Json *field = rec::find(record, condition.property.toStdString());
    if (condition.op == u"IS_NULL")
        return !field;
    if (condition.op == u"==")
        return fieldEquals(field, condition.value);
    const std::optional<QString> text = fieldText(field);
    return text && likeMatches(*text, rec::textForm(condition.value));
}

// Nulls first; numbers by value, texts by Serbian collation, letter case ignored.
int compareFields(const Json *a, const Json *b, const QCollator &collator)
{
    const bool aNull = !a || a->is_null();
    const bool bNull = !b || b->is_null();
    if (aNull || bNull)
        return int(bNull) - int(aNull) == 0 ? 0 : (aNull ? -1 : 1);
    if (a->is_number() && b->is_number()) {
        const double x = a->get<double>();
        const double y = b->get<double>();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return collator.compare(fieldText(a).value_or(QString()), fieldText(b).value_or(QString()));
}

} // namespace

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

bool likeMatches(const QString &text, const QString &pattern)
{
    const QString haystack = text.toCaseFolded();
    const QStringList pieces = pattern.toCaseFolded().split(u'%');
    if (pieces.size() == 1)
        return haystack == pieces.first();
    // The first piece anchors the start, the last the end, the others in order between.
    if (!haystack.startsWith(pieces.first()))
        return false;
    qsizetype from = pieces.first().size();
    for (qsizetype i = 1; i + 1 < pieces.size(); ++i) {
        const qsizetype at = haystack.indexOf(pieces.at(i), from);
        if (at < 0)
            return false;
        from = at + pieces.at(i).size();
    }
    const QString &last = pieces.last();
    return haystack.size() - from >= last.size() && haystack.endsWith(last);
}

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
    if (const Json *filter = rec::find(request, "filter")) {
        if (!filter->is_object())
            return refuse(QStringLiteral("filter must be an object"));
        const Json *type = rec::find(*filter, "type");
        if (type && (!type->is_string() || (*type != "AND" && *type != "OR")))
            return refuse(QStringLiteral("filter.type must be AND or OR"));
        anyOf = type && *type == "OR";
        if (const Json *list = rec::find(*filter, "conditions")) {
            if (!list->is_array())
                return refuse(QStringLiteral("filter.conditions must be an array"));
            for (const Json &item : *list) {
                if (!item.is_object())
                    return refuse(QStringLiteral("A condition must be an object"));
                const Json *property = rec::find(item, "property");
                const Json *op = rec::find(item, "op");
                if (!property || !property->is_string()
                    || !properties.contains(QString::fromStdString(property->get<std::string>())))
                    return refuse(QStringLiteral("Unknown search property %1")
                                      .arg(property ? rec::textForm(*property) : QStringLiteral("null")));
                if (!op || !op->is_string() || (*op != "==" && *op != "~" && *op != "IS_NULL"))
                    return refuse(QStringLiteral("Unknown search operator %1")
                                      .arg(op ? rec::textForm(*op) : QStringLiteral("null")));
                const Json *value = rec::find(item, "value");
                if (*op != "IS_NULL" && (!value || value->is_structured()))
                    return refuse(QStringLiteral("The operator %1 needs a text value")
                                      .arg(QString::fromStdString(op->get<std::string>())));
                conditions.append({QString::fromStdString(property->get<std::string>()),
                                   QString::fromStdString(op->get<std::string>()),
                                   value ? *value : Json(nullptr)});
            }
        }
    }

    QList<SearchOrder> orders;
    if (const Json *list = rec::find(request, "order")) {
        if (!list->is_array())
            return refuse(QStringLiteral("order must be an array"));
        for (const Json &item : *list) {
            if (!item.is_object())
                return refuse(QStringLiteral("An order must be an object"));
            const Json *property = rec::find(item, "property");
            const Json *direction = rec::find(item, "direction");
            const QString name = property && property->is_string()
                                     ? QString::fromStdString(property->get<std::string>())
                                     : QStringLiteral("uuid");
            if ((property && !property->is_string()) || !properties.contains(name))
                return refuse(QStringLiteral("Unknown order property %1").arg(name));
            if (direction && (!direction->is_string() || (*direction != "+" && *direction != "-")))
                return refuse(QStringLiteral("order.direction must be + or -"));
            orders.append({name.toStdString(), direction && *direction == "-"});
        }
    }

    std::optional<qint64> limit;
    if (const Json *value = rec::find(request, "limit")) {
        if (!value->is_number_integer() || value->get<qint64>() < 0)
            return refuse(QStringLiteral("limit must be a whole number of 0 or more"));
        limit = value->get<qint64>();
    }

    std::vector<Json> hits;
    for (const Json &record : records) {
        const auto test = [&record](const SearchCondition &c) { return holds(record, c); };
        const bool selected = conditions.isEmpty()
                                  || (anyOf ? std::any_of(conditions.cbegin(), conditions.cend(), test)
                                            : std::all_of(conditions.cbegin(), conditions.cend(), test));
        if (selected)
            hits.push_back(record);
    }
    QCollator collator(QLocale(QLocale::Serbian, QLocale::CyrillicScript, QLocale::Serbia));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(hits.begin(), hits.end(), [&](const Json &a, const Json &b) {
        for (const SearchOrder &order : orders) {
            const int c = compareFields(rec::find(a, order.property), rec::find(b, order.property),
                                        collator);
            if (c != 0)
                return order.descending ? c > 0 : c < 0;
        }
        return false;
    });
    if (limit && qint64(hits.size()) > *limit)
        hits.resize(std::size_t(*limit));
    Json out = Json::array();
    for (Json &hit : hits)
        out.push_back(std::move(hit));
    return out;
}

QByteArray articleImagePng(const Json &article)
{
    const QString uuid = rec::textForm(article.value("uuid", Json(nullptr)));
    const Json *colour = rec::find(article, "color");
    QColor fill;
    if (colour && colour->is_string())
        fill = QColor::fromRgba(colorFromText(QString::fromStdString(colour->get<std::string>())));
    if (!fill.isValid() || !colour) {
        const QByteArray digest = QCryptographicHash::hash(uuid.toUtf8(), QCryptographicHash::Md5);
        fill = QColor::fromHsv(quint8(digest.at(0)) * 359 / 255, 160, 220);
    }
    QImage image(48, 48, QImage::Format_RGB32);
    image.fill(fill);
    const QRgb band = fill.darker(160).rgb();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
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

void applyReceiptStock(StandinState &state, const Json &journalEntry)
{
    const Json *invoice = rec::find(journalEntry, "invoiceRequest");
    if (!invoice || !invoice->is_object())
        return;
    const Json *type = rec::find(*invoice, "invoiceType");
    if (type && *type != "Normal")
        return; // proforma, copy, training and advance receipts move no goods
    const Json *transaction = rec::find(*invoice, "transactionType");
    const double sign = transaction && *transaction == "Refund" ? 1.0 : -1.0;
    const Json *items = rec::find(*invoice, "items");
    if (!items || !items->is_array())
        return;
    for (const Json &item : *items) {
        const Json *uuid = item.is_object() ? rec::find(item, "articleUuid") : nullptr;
        const Json *quantity = item.is_object() ? rec::find(item, "quantity") : nullptr;
        if (!uuid || !uuid->is_string() || !quantity || !quantity->is_number())
            continue;
        for (Json &article : state.articles) {
            if (article.value("uuid", Json(nullptr)) != *uuid)
                continue;
            const Json *stock = rec::find(article, "qty");
            if (stock && stock->is_number())
                article["qty"] = bringToDecimals(stock->get<double>() + sign * quantity->get<double>(), 3);
        }
    }
}

} // namespace standin_catalogue

using namespace standin_catalogue;

namespace {

enum class Kind { Articles, Categories, Clients };

QString newUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString nowText()
{
    return QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
}

StandinReply notFound(const QString &what, const QString &key)
{
    return StandinReply::error(404, QStringLiteral("No %1 %2").arg(what, key));
}

StandinReply badRequest(const QString &message)
{
    return StandinReply::error(400, message);
}

// The position in list of the record whose key holds value; -1 when none.
qsizetype indexOf(const Json &list, std::string_view key, const Json &value)
{
    for (qsizetype i = 0; i < qsizetype(list.size()); ++i) {
        const Json *field = rec::find(list[std::size_t(i)], key);
        if (field && *field == value)
            return i;
    }
    return -1;
}

Json textJson(const QString &text)
{
    return rec::out(text);
}

// "?properties=a,b": the fields an update changes; all of known when absent. Unknown names
// are refused.
std::optional<QStringList> changedFields(const StandinRequest &request, const QStringList &known,
                                         QString *error)
{
    const QString properties =
        request.query.queryItemValue(QStringLiteral("properties"), QUrl::FullyDecoded);
    if (properties.isEmpty())
        return known;
    QStringList fields;
    for (const QString &name : properties.split(u',')) {
        if (!known.contains(name)) {
            *error = QStringLiteral("Unknown property %1").arg(name);
            return std::nullopt;
        }
        fields.append(name);
    }
    return fields;
}

// Copies the named fields of the body over the stored record.
Json merged(const Json &stored, const Json &body, const QStringList &fields)
{
    Json out = stored;
    for (const QString &field : fields) {
        const std::string key = field.toStdString();
        const Json *value = rec::find(body, key);
        out[key] = value ? *value : Json(nullptr);
    }
    return out;
}

// The keys that toJson writes: what a request may change.
QStringList keysOf(const Json &written)
{
    QStringList keys;
    for (auto it = written.begin(); it != written.end(); ++it)
        keys.append(QString::fromStdString(it.key()));
    return keys;
}

bool isHexColour(const Json *colour, qsizetype digits)
{
    if (!colour)
        return true;
    if (!colour->is_string())
        return false;
    const QString text = QString::fromStdString(colour->get<std::string>());
    bool ok = false;
    text.toUInt(&ok, 16);
    return ok && text.size() == digits;
}

} // namespace

void MwStandin::addCatalogueRoutes()
{
    // Seeds state.catalogue from the fixture's part once per state, and brings the stock
    // up to the journal: receipts fiscalised since the last catalogue request move it.
    const auto prepare = [this] {
        Json &catalogue = m_state.catalogue;
        if (!catalogue.is_object())
            catalogue = Json::object();
        if (!rec::find(catalogue, "ready")) {
            Json seeded = catalogue;
            seeded["ready"] = true;
            Json tiles = Json::array();
            qint64 highest = 0;
            for (const Json &tile : seeded.value("shortcuts", Json::array())) {
                Json stored = Shortcut::fromJson(tile).toJson();
                highest = std::max(highest, stored.value("id", qint64(0)));
                tiles.push_back(std::move(stored));
            }
            seeded["shortcuts"] = std::move(tiles);
            seeded["nextShortcutId"] = highest + 1;
            if (!seeded.contains("companies"))
                seeded["companies"] = Json::array();
            // Articles listed with a stamp get a drawn image.
            Json images = Json::object();
            if (const Json *stamps = rec::find(seeded, "articleImages")) {
                for (auto it = stamps->begin(); it != stamps->end(); ++it) {
                    const qsizetype at = indexOf(m_state.articles, "uuid", Json(it.key()));
                    if (at < 0)
                        continue;
                    Json &article = m_state.articles[std::size_t(at)];
                    article["imageLastModified"] = it.value();
                    images[it.key()] = articleImagePng(article).toBase64().toStdString();
                }
            }
            seeded["images"] = std::move(images);
            // The server holds what the device holds, with the fixture's changes on top.
            Json server = Json::object();
            server["articles"] = m_state.articles;
            server["categories"] = m_state.categories;
            server["clients"] = m_state.clients;
            if (const Json *changes = rec::find(seeded, "serverChanges")) {
                for (const char *kind : {"articles", "categories", "clients"}) {
                    for (const Json &record : changes->value(kind, Json::array())) {
                        Json &list = server[kind];
                        const qsizetype at = indexOf(list, "uuid", record.value("uuid", Json(nullptr)));
                        if (at < 0)
                            list.push_back(record);
                        else
                            list[std::size_t(at)] = record;
                    }
                }
            }
            seeded["server"] = std::move(server);
            seeded["stockJournal"] = 0;
            catalogue = std::move(seeded);
        }
        qint64 applied = catalogue.value("stockJournal", qint64(0));
        if (applied > m_state.journal.size())
            applied = 0;
        for (; applied < m_state.journal.size(); ++applied)
            applyReceiptStock(m_state, m_state.journal.at(applied));
        catalogue["stockJournal"] = applied;
    };
    const auto add = [this, prepare](const QByteArray &method, const QString &pattern,
                                     StandinHandler handler) {
        m_routes.add(method, pattern,
                     [prepare, handler = std::move(handler)](const StandinRequest &request,
                                                             const QStringList &args) {
                         prepare();
                         return handler(request, args);
                     });
    };

    // ---- synchronisation with the middleware's server ----
    // Registered first: "articles/{}" and the like would take these paths.
    const auto listOf = [this](Kind kind) -> Json & {
        switch (kind) {
        case Kind::Articles: return m_state.articles;
        case Kind::Categories: return m_state.categories;
        case Kind::Clients: break;
        }
        return m_state.clients;
    };
    const auto nameOf = [](Kind kind) {
        switch (kind) {
        case Kind::Articles: return "articles";
        case Kind::Categories: return "categories";
        case Kind::Clients: break;
        }
        return "clients";
    };
    for (const Kind kind : {Kind::Categories, Kind::Articles, Kind::Clients}) {
        const QString base = kind == Kind::Categories ? QStringLiteral("articles/categories")
                                                      : QString::fromLatin1(nameOf(kind));
        // Without sync everything the server holds replaces the device's list; with
        // "?sync=true" only what is missing or differs is taken over. The count says how
        // many records were taken over.
        add("POST", base + QStringLiteral("/fetch-all-from-server"),
            [this, kind, listOf, nameOf](const StandinRequest &request, const QStringList &) {
                const QString sync = request.query.queryItemValue(QStringLiteral("sync"));
                if (request.query.hasQueryItem(QStringLiteral("sync")) && sync != u"true" && sync != u"false")
                    return badRequest(QStringLiteral("sync must be true or false"));
                const Json &server = m_state.catalogue["server"][nameOf(kind)];
                Json &local = listOf(kind);
                qint64 count = 0;
                if (sync != u"true") {
                    local = server;
                    count = qint64(server.size());
                } else {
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
                return StandinReply::json(Json{{"count", count}});
            });
        add("POST", base + QStringLiteral("/send-all-to-server"),
            [this, kind, listOf, nameOf](const StandinRequest &, const QStringList &) {
                m_state.catalogue["server"][nameOf(kind)] = listOf(kind);
                return StandinReply::json(Json{{"count", qint64(listOf(kind).size())}});
            });
        add("DELETE", base, [this, kind, listOf](const StandinRequest &, const QStringList &) {
            listOf(kind) = Json::array();
            if (kind == Kind::Articles)
                m_state.catalogue["images"] = Json::object();
            return StandinReply::noContent();
        });
    }

    // ---- articles: what a reply carries ----
    const auto articleOut = [this](const Json &stored) {
        Json out = stored;
        qint64 variants = 0;
        for (const Json &other : m_state.articles) {
            if (other.value("parentUuid", Json(nullptr)) == stored.value("uuid", Json(nullptr)))
                ++variants;
        }
        out["variantsCount"] = variants > 0 ? Json(variants) : Json(nullptr);
        if (!out.contains("imageLastModified"))
            out["imageLastModified"] = nullptr;
        return out;
    };
    const auto articlesOut = [articleOut](const Json &list) {
        Json out = Json::array();
        for (const Json &article : list)
            out.push_back(articleOut(article));
        return out;
    };
    // Checks an article as it would be stored; ownUuid is the article being changed.
    const auto checkArticle = [this](const Json &candidate, const QString &ownUuid,
                                     StandinFieldErrors &errors) -> std::optional<Json> {
        Article article;
        try {
            article = Article::fromJson(candidate);
        } catch (const JsonReadError &) {
            errors.add(QStringLiteral("article"), QStringLiteral("2806"));
            return std::nullopt;
        }
        if (article.name.trimmed().isEmpty())
            errors.add(QStringLiteral("name"), QStringLiteral("2805"));
        if (!(article.price >= 0))
            errors.add(QStringLiteral("price"), QStringLiteral("2805"));
        if (article.taxGroups.isEmpty())
            errors.add(QStringLiteral("taxGroups"), QStringLiteral("2800"));
        for (const QString &label : article.taxGroups) {
            if (!m_state.taxRate(label))
                errors.add(QStringLiteral("taxGroups"), QStringLiteral("2805"));
        }
        if (article.articleId) {
            for (const Json &other : m_state.articles) {
                if (other.value("articleId", Json(nullptr)) == *article.articleId
                    && other.value("uuid", Json(nullptr)) != ownUuid.toStdString())
                    errors.add(QStringLiteral("articleId"), QStringLiteral("2805"));
            }
        }
        if (article.categoryUuid && !article.categoryUuid->isEmpty()
            && indexOf(m_state.categories, "uuid", textJson(*article.categoryUuid)) < 0)
            errors.add(QStringLiteral("categoryUuid"), QStringLiteral("2805"));
        if (article.parentUuid) {
            const qsizetype head = indexOf(m_state.articles, "uuid", textJson(*article.parentUuid));
            // A variant's head is no variant itself, and nothing is its own head.
            if (head < 0 || *article.parentUuid == ownUuid
                || rec::find(m_state.articles[std::size_t(head)], "parentUuid"))
                errors.add(QStringLiteral("parentUuid"), QStringLiteral("2805"));
        }
        if (!isHexColour(rec::find(candidate, "color"), 6) && !isHexColour(rec::find(candidate, "color"), 8))
            errors.add(QStringLiteral("color"), QStringLiteral("2806"));
        if (!errors.isEmpty())
            return std::nullopt;
        return article.toJson();
    };
    const auto articleKeys = keysOf(Article{}.toJson()) << QStringLiteral("parentUuid");

    add("POST", QStringLiteral("articles/search"), [this, articlesOut](const StandinRequest &request,
                                                                         const QStringList &) {
        QString reason;
        const std::optional<Json> body = objectBody(request);
        const std::optional<Json> hits =
            body ? search(articlesOut(m_state.articles), *body, articleProperties(), &reason)
                 : std::nullopt;
        if (!hits)
            return badRequest(body ? reason : QStringLiteral("The search request must be a JSON object"));
        return StandinReply::json(*hits);
    });
    add("GET", QStringLiteral("articles/nextId"), [this](const StandinRequest &, const QStringList &) {
        qint64 highest = 0;
        for (const Json &article : m_state.articles) {
            const Json *id = rec::find(article, "articleId");
            if (id && id->is_number_integer())
                highest = std::max(highest, id->get<qint64>());
        }
        return StandinReply{200, QByteArray::number(highest + 1), "text/plain; charset=utf-8"};
    });

    // ---- categories ----
    const auto categoriesOut = [this] {
        Json out = Json::array();
        for (const Json &stored : m_state.categories) {
            Json category = stored;
            qint64 count = 0;
            for (const Json &article : m_state.articles) {
                if (article.value("categoryUuid", Json(nullptr)) == stored.value("uuid", Json(nullptr)))
                    ++count;
            }
            category["articlesCount"] = count;
            out.push_back(std::move(category));
        }
        return out;
    };
    const auto checkCategory = [this](const Json &candidate, const QString &ownUuid,
                                      StandinFieldErrors &errors) -> std::optional<Category> {
        Category category;
        try {
            category = Category::fromJson(candidate);
        } catch (const JsonReadError &) {
            errors.add(QStringLiteral("category"), QStringLiteral("2806"));
            return std::nullopt;
        }
        if (category.categoryName.value_or(QString()).trimmed().isEmpty())
            errors.add(QStringLiteral("categoryName"), QStringLiteral("2800"));
        if (category.position && *category.position < 1)
            errors.add(QStringLiteral("position"), QStringLiteral("2805"));
        if (!isHexColour(rec::find(candidate, "color"), 6))
            errors.add(QStringLiteral("color"), QStringLiteral("2806"));
        // The parent must exist and must not lie below the category itself.
        std::optional<QString> parent = category.parentUuid;
        if (parent && parent->isEmpty())
            parent.reset();
        for (qsizetype steps = 0; parent; ++steps) {
            const qsizetype at = indexOf(m_state.categories, "uuid", textJson(*parent));
            if (at < 0 || *parent == ownUuid || steps > qsizetype(m_state.categories.size())) {
                errors.add(QStringLiteral("parentUuid"), QStringLiteral("2805"));
                break;
            }
            parent = rec::optText(m_state.categories[std::size_t(at)], "parentUuid");
            if (parent && parent->isEmpty())
                parent.reset();
        }
        if (!errors.isEmpty())
            return std::nullopt;
        return category;
    };
    add("GET", QStringLiteral("articles/categories"),
        [categoriesOut](const StandinRequest &, const QStringList &) {
            return StandinReply::json(categoriesOut());
        });
    add("POST", QStringLiteral("articles/categories"),
        [this, checkCategory](const StandinRequest &request, const QStringList &) {
            const std::optional<Json> body = objectBody(request);
            if (!body)
                return badRequest(QStringLiteral("A category must be a JSON object"));
            StandinFieldErrors errors;
            std::optional<Category> category = checkCategory(*body, QString(), errors);
            if (category && category->uuid && !category->uuid->isEmpty()
                && indexOf(m_state.categories, "uuid", textJson(*category->uuid)) >= 0)
                errors.add(QStringLiteral("uuid"), QStringLiteral("2805"));
            if (!errors.isEmpty())
                return fieldErrorReply(QStringLiteral("Invalid category"), errors);
            if (!category->uuid || category->uuid->isEmpty())
                category->uuid = newUuid();
            if (!category->position) {
                category->position = Category::getNextPosition(
                    rec::listValue<Category>(m_state.categories, "categories"), category->parentUuid);
            }
            Json stored = category->toJson();
            m_state.categories.push_back(stored);
            stored["articlesCount"] = 0;
            return StandinReply::json(stored);
        });
    add("POST", QStringLiteral("articles/categories/{}"),
        [this, checkCategory, categoriesOut](const StandinRequest &request, const QStringList &args) {
            const qsizetype at = indexOf(m_state.categories, "uuid", textJson(args[0]));
            if (at < 0)
                return notFound(QStringLiteral("category"), args[0]);
            std::optional<Json> body = objectBody(request);
            if (!body)
                return badRequest(QStringLiteral("A category must be a JSON object"));
            (*body)["uuid"] = args[0].toStdString(); // the address names the category
            StandinFieldErrors errors;
            const std::optional<Category> category = checkCategory(*body, args[0], errors);
            if (!errors.isEmpty())
                return fieldErrorReply(QStringLiteral("Invalid category"), errors);
            m_state.categories[std::size_t(at)] = category->toJson();
            return StandinReply::json(categoriesOut().at(std::size_t(at)));
        });
    add("DELETE", QStringLiteral("articles/categories/{}"),
        [this](const StandinRequest &, const QStringList &args) {
            const qsizetype at = indexOf(m_state.categories, "uuid", textJson(args[0]));
            if (at < 0)
                return notFound(QStringLiteral("category"), args[0]);
            if (indexOf(m_state.categories, "parentUuid", textJson(args[0])) >= 0)
                return badRequest(QStringLiteral("The category has sub-categories"));
            m_state.categories.erase(m_state.categories.begin() + at);
            for (Json &article : m_state.articles) {
                if (article.value("categoryUuid", Json(nullptr)) == args[0].toStdString())
                    article["categoryUuid"] = nullptr;
            }
            return StandinReply::noContent();
        });

    // ---- shortcut tiles ----
    const auto tileOut = [this](const Json &stored) {
        Json out = stored;
        const Json *uuid = rec::find(stored, "articleUuid");
        const qsizetype at = uuid ? indexOf(m_state.articles, "uuid", *uuid) : -1;
        if (at >= 0)
            out["article"] = m_state.articles[std::size_t(at)];
        return out;
    };
    // Checks a tile as it would be stored; nothing with the errors filled when it is not one.
    const auto checkTile = [this](const Json &candidate, StandinFieldErrors &errors)
        -> std::optional<Shortcut> {
        Shortcut tile;
        try {
            tile = Shortcut::fromJson(candidate);
        } catch (const JsonReadError &) {
            errors.add(QStringLiteral("shortcut"), QStringLiteral("2806"));
            return std::nullopt;
        }
        const Json &tiles = m_state.catalogue["shortcuts"];
        if (!tile.articleUuid) {
            errors.add(QStringLiteral("articleUuid"), QStringLiteral("2800"));
        } else if (!tile.articleUuid->isEmpty()
                   && indexOf(m_state.articles, "uuid", textJson(*tile.articleUuid)) < 0
                   && indexOf(m_state.categories, "uuid", textJson(*tile.articleUuid)) < 0) {
            errors.add(QStringLiteral("articleUuid"), QStringLiteral("2805"));
        }
        if (tile.parentId) {
            const qsizetype parent = indexOf(tiles, "id", Json(*tile.parentId));
            // Tiles go into group tiles only.
            if (parent < 0 || tiles[std::size_t(parent)].value("articleUuid", Json(nullptr)) != ""
                || tile.parentId == tile.id)
                errors.add(QStringLiteral("parentId"), QStringLiteral("2805"));
        }
        if (tile.position && *tile.position < 1)
            errors.add(QStringLiteral("position"), QStringLiteral("2805"));
        if (tile.quantity && !(*tile.quantity >= 0))
            errors.add(QStringLiteral("quantity"), QStringLiteral("2805"));
        if (!isHexColour(rec::find(candidate, "color"), 8))
            errors.add(QStringLiteral("color"), QStringLiteral("2806"));
        if (!errors.isEmpty())
            return std::nullopt;
        return tile;
    };
    add("GET", QStringLiteral("articles/shortcuts"),
        [this, tileOut](const StandinRequest &request, const QStringList &) {
            const Json &tiles = m_state.catalogue["shortcuts"];
            Json parent = nullptr;
            if (request.query.hasQueryItem(QStringLiteral("parentId"))) {
                bool ok = false;
                const qint64 id = request.query.queryItemValue(QStringLiteral("parentId")).toLongLong(&ok);
                if (!ok)
                    return badRequest(QStringLiteral("parentId must be a whole number"));
                if (indexOf(tiles, "id", Json(id)) < 0)
                    return notFound(QStringLiteral("tile"), QString::number(id));
                parent = id;
            }
            std::vector<Json> inside;
            for (const Json &tile : tiles) {
                if (tile.value("parentId", Json(nullptr)) == parent)
                    inside.push_back(tileOut(tile));
            }
            // A category tile holds the category's articles (variants come through their head).
            const qsizetype at = parent.is_null() ? -1 : indexOf(tiles, "id", parent);
            const Json *category = at < 0 ? nullptr : rec::find(tiles[std::size_t(at)], "articleUuid");
            if (inside.empty() && category && indexOf(m_state.categories, "uuid", *category) >= 0) {
                for (const Json &article : m_state.articles) {
                    if (article.value("categoryUuid", Json(nullptr)) != *category
                        || rec::find(article, "parentUuid"))
                        continue;
                    Shortcut tile;
                    tile.articleUuid = rec::optText(article, "uuid");
                    tile.parentId = parent.get<qint64>();
                    tile.position = qint64(inside.size()) + 1;
                    tile.name = rec::optText(article, "name");
                    if (const auto colour = rec::optText(article, "color"))
                        tile.color = colour->size() == 6 ? QStringLiteral("ff") + *colour : *colour;
                    Json out = tile.toJson();
                    out["article"] = article;
                    inside.push_back(std::move(out));
                }
            }
            std::stable_sort(inside.begin(), inside.end(), [](const Json &a, const Json &b) {
                return a.value("position", Json(nullptr)) < b.value("position", Json(nullptr));
            });
            Json out = Json::array();
            for (Json &tile : inside)
                out.push_back(std::move(tile));
            return StandinReply::json(out);
        });
    add("POST", QStringLiteral("articles/shortcuts"),
        [this, checkTile, tileOut](const StandinRequest &request, const QStringList &) {
            const std::optional<Json> body = objectBody(request);
            if (!body)
                return badRequest(QStringLiteral("A tile must be a JSON object"));
            StandinFieldErrors errors;
            std::optional<Shortcut> tile = checkTile(*body, errors);
            if (!tile)
                return fieldErrorReply(QStringLiteral("Invalid tile"), errors);
            Json &catalogue = m_state.catalogue;
            tile->id = catalogue.value("nextShortcutId", qint64(1));
            catalogue["nextShortcutId"] = *tile->id + 1;
            if (!tile->position) {
                qint64 highest = 0;
                for (const Json &other : catalogue["shortcuts"]) {
                    if (other.value("parentId", Json(nullptr)) == rec::out(tile->parentId))
                        highest = std::max(highest, other.value("position", Json(0)).get<qint64>());
                }
                tile->position = highest + 1;
            }
            catalogue["shortcuts"].push_back(tile->toJson());
            return StandinReply::json(tileOut(tile->toJson()));
        });
    add("POST", QStringLiteral("articles/shortcuts/{}"),
        [this, checkTile, tileOut](const StandinRequest &request, const QStringList &args) {
            Json &tiles = m_state.catalogue["shortcuts"];
            bool ok = false;
            const qint64 id = args[0].toLongLong(&ok);
            const qsizetype at = ok ? indexOf(tiles, "id", Json(id)) : -1;
            if (at < 0)
                return notFound(QStringLiteral("tile"), args[0]);
            const std::optional<Json> body = objectBody(request);
            if (!body)
                return badRequest(QStringLiteral("A tile must be a JSON object"));
            QString reason;
            QStringList known = keysOf(Shortcut{}.toJson());
            known.removeAll(QStringLiteral("id"));
            const std::optional<QStringList> fields = changedFields(request, known, &reason);
            if (!fields)
                return badRequest(reason);
            Json candidate = merged(tiles[std::size_t(at)], *body, *fields);
            candidate["id"] = id;
            StandinFieldErrors errors;
            const std::optional<Shortcut> tile = checkTile(candidate, errors);
            if (!tile)
                return fieldErrorReply(QStringLiteral("Invalid tile"), errors);
            tiles[std::size_t(at)] = tile->toJson();
            return StandinReply::json(tileOut(tiles[std::size_t(at)]));
        });
    add("DELETE", QStringLiteral("articles/shortcuts/{}"),
        [this](const StandinRequest &, const QStringList &args) {
            Json &tiles = m_state.catalogue["shortcuts"];
            bool ok = false;
            const qint64 id = args[0].toLongLong(&ok);
            if (!ok || indexOf(tiles, "id", Json(id)) < 0)
                return notFound(QStringLiteral("tile"), args[0]);
            // A group goes with everything inside it.
            QList<qint64> doomed{id};
            for (qsizetype i = 0; i < doomed.size(); ++i) {
                for (const Json &tile : tiles) {
                    if (tile.value("parentId", Json(nullptr)) == doomed.at(i))
                        doomed.append(tile.at("id").get<qint64>());
                }
            }
            Json kept = Json::array();
            for (const Json &tile : tiles) {
                if (!doomed.contains(tile.at("id").get<qint64>()))
                    kept.push_back(tile);
            }
            tiles = std::move(kept);
            return StandinReply::noContent();
        });

    // ---- articles by uuid, and their images ----
    add("POST", QStringLiteral("articles"),
        [this, checkArticle, articleOut](const StandinRequest &request, const QStringList &) {
            std::optional<Json> body = objectBody(request);
            if (!body)
                return badRequest(QStringLiteral("An article must be a JSON object"));
            const Json *uuid = rec::find(*body, "uuid");
            if (!uuid || (uuid->is_string() && uuid->get<std::string>().empty()))
                (*body)["uuid"] = newUuid().toStdString();
            StandinFieldErrors errors;
            if (indexOf(m_state.articles, "uuid", (*body)["uuid"]) >= 0)
                errors.add(QStringLiteral("uuid"), QStringLiteral("2805"));
            std::optional<Json> stored = checkArticle(*body, QString(), errors);
            if (!stored || !errors.isEmpty())
                return fieldErrorReply(QStringLiteral("Invalid article"), errors);
            if (rec::find(*stored, "articleId") == nullptr) {
                qint64 highest = 0;
                for (const Json &other : m_state.articles)
                    highest = std::max(highest, other.value("articleId", Json(0)).get<qint64>());
                (*stored)["articleId"] = highest + 1;
            }
            (*stored)["imageLastModified"] = nullptr;
            m_state.articles.push_back(*stored);
            return StandinReply::json(articleOut(*stored));
        });
    add("GET", QStringLiteral("articles/{}"),
        [this, articleOut](const StandinRequest &, const QStringList &args) {
            const qsizetype at = indexOf(m_state.articles, "uuid", textJson(args[0]));
            if (at < 0)
                return notFound(QStringLiteral("article"), args[0]);
            return StandinReply::json(articleOut(m_state.articles[std::size_t(at)]));
        });
    add("POST", QStringLiteral("articles/{}"),
        [this, checkArticle, articleOut, articleKeys](const StandinRequest &request,
                                                      const QStringList &args) {
            const qsizetype at = indexOf(m_state.articles, "uuid", textJson(args[0]));
            if (at < 0)
                return notFound(QStringLiteral("article"), args[0]);
            const std::optional<Json> body = objectBody(request);
            if (!body)
                return badRequest(QStringLiteral("An article must be a JSON object"));
            QString reason;
            QStringList known = articleKeys;
            known.removeAll(QStringLiteral("uuid"));
            const std::optional<QStringList> fields = changedFields(request, known, &reason);
            if (!fields)
                return badRequest(reason);
            Json &current = m_state.articles[std::size_t(at)];
            Json candidate = merged(current, *body, *fields);
            StandinFieldErrors errors;
            std::optional<Json> stored = checkArticle(candidate, args[0], errors);
            if (!stored)
                return fieldErrorReply(QStringLiteral("Invalid article"), errors);
            (*stored)["imageLastModified"] = current.value("imageLastModified", Json(nullptr));
            current = std::move(*stored);
            return StandinReply::json(articleOut(current));
        });
    add("DELETE", QStringLiteral("articles/{}"), [this](const StandinRequest &, const QStringList &args) {
        const qsizetype at = indexOf(m_state.articles, "uuid", textJson(args[0]));
        if (at < 0)
            return notFound(QStringLiteral("article"), args[0]);
        if (indexOf(m_state.articles, "parentUuid", textJson(args[0])) >= 0)
            return badRequest(QStringLiteral("The article heads variants; delete them first"));
        m_state.articles.erase(m_state.articles.begin() + at);
        m_state.catalogue["images"].erase(args[0].toStdString());
        return StandinReply::noContent();
    });
    add("GET", QStringLiteral("articles/{}/image"), [this](const StandinRequest &, const QStringList &args) {
        if (indexOf(m_state.articles, "uuid", textJson(args[0])) < 0)
            return notFound(QStringLiteral("article"), args[0]);
        const Json *image = rec::find(m_state.catalogue["images"], args[0].toStdString());
        if (!image)
            return StandinReply::noContent();
        return StandinReply{200, QByteArray::fromBase64(QByteArray::fromStdString(image->get<std::string>())),
                            "image/png"};
    });
    add("POST", QStringLiteral("articles/{}/image"),
        [this, articleOut](const StandinRequest &request, const QStringList &args) {
            const qsizetype at = indexOf(m_state.articles, "uuid", textJson(args[0]));
            if (at < 0)
                return notFound(QStringLiteral("article"), args[0]);
            const std::optional<Json> body = objectBody(request);
            const Json *encoded = body ? rec::find(*body, "imageBase64") : nullptr;
            if (!encoded || !encoded->is_string())
                return badRequest(QStringLiteral("imageBase64 must be a text"));
            const auto decoded = QByteArray::fromBase64Encoding(
                QByteArray::fromStdString(encoded->get<std::string>()),
                QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded || QImage::fromData(decoded.decoded).isNull())
                return badRequest(QStringLiteral("imageBase64 holds no image"));
            m_state.catalogue["images"][args[0].toStdString()] = decoded.decoded.toBase64().toStdString();
            Json &article = m_state.articles[std::size_t(at)];
            article["imageLastModified"] = nowText().toStdString();
            return StandinReply::json(articleOut(article));
        });
    add("DELETE", QStringLiteral("articles/{}/image"), [this](const StandinRequest &, const QStringList &args) {
        const qsizetype at = indexOf(m_state.articles, "uuid", textJson(args[0]));
        if (at < 0)
            return notFound(QStringLiteral("article"), args[0]);
        m_state.catalogue["images"].erase(args[0].toStdString());
        m_state.articles[std::size_t(at)]["imageLastModified"] = nullptr;
        return StandinReply::noContent();
    });

    // ---- clients and the company register ----
    const auto checkClient = [](const Json &candidate, StandinFieldErrors &errors) -> std::optional<Json> {
        Client client;
        try {
            client = Client::fromJson(candidate);
        } catch (const JsonReadError &) {
            errors.add(QStringLiteral("client"), QStringLiteral("2806"));
            return std::nullopt;
        }
        if (client.clientName.trimmed().isEmpty())
            errors.add(QStringLiteral("clientName"), QStringLiteral("2805"));
        if (client.defaultDiscount && !(*client.defaultDiscount >= 0 && *client.defaultDiscount <= 100))
            errors.add(QStringLiteral("defaultDiscount"), QStringLiteral("2805"));
        if (!errors.isEmpty())
            return std::nullopt;
        return client.toJson();
    };
    add("POST", QStringLiteral("clients/search"), [this](const StandinRequest &request, const QStringList &) {
        QString reason;
        const std::optional<Json> body = objectBody(request);
        const std::optional<Json> hits =
            body ? search(m_state.clients, *body, clientProperties(), &reason) : std::nullopt;
        if (!hits)
            return badRequest(body ? reason : QStringLiteral("The search request must be a JSON object"));
        return StandinReply::json(*hits);
    });
    add("POST", QStringLiteral("clients"), [this, checkClient](const StandinRequest &request,
                                                                const QStringList &) {
        std::optional<Json> body = objectBody(request);
        if (!body)
            return badRequest(QStringLiteral("A client must be a JSON object"));
        const Json *uuid = rec::find(*body, "uuid");
        if (!uuid || (uuid->is_string() && uuid->get<std::string>().empty()))
            (*body)["uuid"] = newUuid().toStdString();
        StandinFieldErrors errors;
        if (indexOf(m_state.clients, "uuid", (*body)["uuid"]) >= 0)
            errors.add(QStringLiteral("uuid"), QStringLiteral("2805"));
        const std::optional<Json> stored = checkClient(*body, errors);
        if (!stored || !errors.isEmpty())
            return fieldErrorReply(QStringLiteral("Invalid client"), errors);
        m_state.clients.push_back(*stored);
        return StandinReply::json(*stored);
    });
    add("POST", QStringLiteral("clients/{}"), [this, checkClient](const StandinRequest &request,
                                                                   const QStringList &args) {
        const qsizetype at = indexOf(m_state.clients, "uuid", textJson(args[0]));
        if (at < 0)
            return notFound(QStringLiteral("client"), args[0]);
        std::optional<Json> body = objectBody(request);
        if (!body)
            return badRequest(QStringLiteral("A client must be a JSON object"));
        (*body)["uuid"] = args[0].toStdString();
        StandinFieldErrors errors;
        const std::optional<Json> stored = checkClient(*body, errors);
        if (!stored)
            return fieldErrorReply(QStringLiteral("Invalid client"), errors);
        m_state.clients[std::size_t(at)] = *stored;
        return StandinReply::json(*stored);
    });
    add("DELETE", QStringLiteral("clients/{}"), [this](const StandinRequest &, const QStringList &args) {
        const qsizetype at = indexOf(m_state.clients, "uuid", textJson(args[0]));
        if (at < 0)
            return notFound(QStringLiteral("client"), args[0]);
        m_state.clients.erase(m_state.clients.begin() + at);
        return StandinReply::noContent();
    });
    // Every given term must hold: the name as a part of the company's name, letter case
    // ignored; the numbers exactly (blanks and dashes ignored).
    add("POST", QStringLiteral("companies"), [this](const StandinRequest &request, const QStringList &) {
        const std::optional<Json> body = objectBody(request);
        CompanySearch query;
        try {
            if (!body)
                throw JsonReadError("not an object");
            query = CompanySearch::fromJson(*body);
        } catch (const JsonReadError &) {
            return badRequest(QStringLiteral("A company search must be an object of texts"));
        }
        const auto digits = [](const std::optional<QString> &text) {
            QString out = text.value_or(QString()).trimmed();
            out.remove(u' ');
            out.remove(u'-');
            return out;
        };
        const QString name = query.name.value_or(QString()).trimmed();
        const QList<std::pair<QString, const char *>> numbers{{digits(query.taxId), "taxId"},
                                                              {digits(query.registrationId), "registrationId"},
                                                              {digits(query.budgetId), "budgetId"},
                                                              {digits(query.bankAccount), "bankAccount"}};
        const bool anyTerm = !name.isEmpty()
                             || std::any_of(numbers.cbegin(), numbers.cend(),
                                            [](const auto &n) { return !n.first.isEmpty(); });
        if (!anyTerm)
            return badRequest(QStringLiteral("Give a name, tax id, registration number, budget-user number or account"));
        Json hits = Json::array();
        for (const Json &entry : m_state.catalogue["companies"]) {
            const CompanySearch company = CompanySearch::fromJson(entry);
            bool match = name.isEmpty() || company.name.value_or(QString()).contains(name, Qt::CaseInsensitive);
            for (const auto &[term, key] : numbers) {
                if (!term.isEmpty() && digits(rec::optText(entry, key)) != term)
                    match = false;
            }
            if (match)
                hits.push_back(company.toJson());
        }
        return StandinReply::json(hits);
    });
}
