/*
 * Grows a fixture by copying its first article until the asked number is reached, then appends
 * first-level tiles that sell the copies. Ids and tile positions go on from the highest ones in
 * the fixture, so the new ones start above them. The articles have to come before the tiles,
 * because a tile takes the uuid and name of the article it sells. An article's code depends on its
 * running number alone, so a caller can work it out without the grown data.
 */
#include "standin_grown_shop.h"

#include <QStringList>

#include <algorithm>

using namespace standin_json;

namespace standin_grown_shop {

namespace {

// Twelve digits and their check digit.
QString ean13(qint64 body)
{
    const QString digits = QStringLiteral("%1").arg(body, 12, 10, QLatin1Char('0'));
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += digits.at(i).digitValue() * (i % 2 ? 3 : 1);
    // The outer remainder turns a 10 into 0 when the sum is a multiple of ten. For 869000000001
    // the sum is 8 + 18 + 9 + 3 = 38, so the check digit is 2.
    return digits + QString::number((10 - sum % 10) % 10);
}

// Records without a whole number under the key are passed over; with none at all the result is 0,
// so the callers' "+ 1" starts at 1.
qint64 highest(const Json &records, std::string_view key)
{
    qint64 top = 0;
    for (const Json &record : records) {
        const Json *value = valueAt(record, key);
        if (value && value->is_number_integer())
            top = std::max(top, value->get<qint64>());
    }
    return top;
}

// A generated article: the shape of the fixture's first one, with its own identity.
Json article(const Json &model, qint64 n, qint64 articleId)
{
    Json out = model;
    const QString number = QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0'));
    out["uuid"] = QStringLiteral("6e000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')).toStdString();
    out["articleId"] = articleId;
    out["name"] = (QStringLiteral("Артикал ") + number).toStdString();
    // Prices vary by n: 203 gives 50 + 3 + 0.75 = 53.75.
    out["price"] = double(50 + n % 200) + double(n % 4) * 0.25;
    out["gtin"] = generatedCode(n).toStdString();
    out["externalId"] = (QStringLiteral("GEN-") + number).toStdString();
    out["qty"] = 100.0;
    out["color"] = nullptr;
    out["imageLastModified"] = nullptr;
    out.erase("parentUuid");
    return out;
}

} // namespace

QString generatedCode(qint64 n)
{
    return ean13(869000000000LL + n);
}

Json grown(Json fixture, int articles, int tiles)
{
    // A missing list is created here as null, which the array check then refuses.
    Json &list = fixture["articles"];
    if (!list.is_array() || list.empty())
        throw ReadError("a grown shop needs at least one article to copy");
    // A copy and not a reference, since push_back on the same list may move its elements.
    const Json model = list.front();
    qint64 nextId = highest(list, "articleId") + 1;
    Json added = Json::array();
    // n counts the copies, not the list: a fixture of 3 grown to 10 makes n = 1 to 7.
    for (qint64 n = 1; qint64(list.size()) < articles; ++n) {
        Json made = article(model, n, nextId++);
        added.push_back(made);
        list.push_back(std::move(made));
    }

    Json &catalogue = fixture["catalogue"];
    if (!catalogue.is_object())
        catalogue = Json::object();
    Json &shortcuts = catalogue["shortcuts"];
    if (!shortcuts.is_array())
        shortcuts = Json::array();
    // Only tiles without a parent count towards the number asked for.
    qint64 rootTiles = 0;
    qint64 position = 0;
    for (const Json &tile : shortcuts) {
        const Json *parent = valueAt(tile, "parentId");
        if (parent && !parent->is_null())
            continue;
        ++rootTiles;
        position = std::max(position, tile.value("position", Json(qint64(0))).get<qint64>());
    }
    static const char *const colours[] = {"fff4a261", "ff8ecae6", "ff2a9d8f", "ffe9c46a", "ffe76f51"};
    qint64 nextTile = highest(shortcuts, "id") + 1;
    // k goes round the articles: 3 new articles and 5 new tiles sell the articles 0, 1, 2, 0, 1.
    for (qint64 k = 0; rootTiles < tiles; ++k, ++rootTiles) {
        // The new articles first; the fixture's own when none were added.
        const Json &sold = added.empty() ? list[std::size_t(k) % list.size()] : added[std::size_t(k) % added.size()];
        Json tile = Json::object();
        tile["id"] = nextTile++;
        tile["articleUuid"] = sold.at("uuid");
        tile["parentId"] = nullptr;
        tile["position"] = ++position;
        tile["name"] = sold.at("name");
        tile["color"] = colours[k % 5];
        tile["imageUrl"] = nullptr;
        tile["quantity"] = nullptr;
        shortcuts.push_back(std::move(tile));
    }
    return fixture;
}

bool readSize(const QString &text, int *articles, int *tiles)
{
    const QStringList parts = text.split(u':');
    if (parts.size() != 2)
        return false;
    // Both outputs are written before the range check, so they mean something only when the result
    // is true.
    bool articlesOk = false;
    bool tilesOk = false;
    *articles = parts[0].toInt(&articlesOk);
    *tiles = parts[1].toInt(&tilesOk);
    // A shop far beyond any real one would only hold the machine.
    return articlesOk && tilesOk && *articles >= 0 && *tiles >= 0 && *articles <= 100000 && *tiles <= 10000;
}

} // namespace standin_grown_shop
