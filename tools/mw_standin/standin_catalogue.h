// The catalogue's shared pieces: the records as the stand-in stores them (read by its own
// rules, standin_catalogue_records.cpp), the search, the drawn article images and the stock
// moves of receipts. The routes are in standin_articles.cpp, standin_categories.cpp,
// standin_shortcuts.cpp and standin_clients.cpp; the seeding and the synchronisation with
// the server in standin_catalogue.cpp.
#pragma once

#include "standin_json.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

struct StandinState;

namespace standin_catalogue {

// ---- stored forms ----
// Each reads a record the way the middleware takes it in (types checked, required keys
// present, older spellings accepted) and gives it back in the stored shape, every key
// written; nothing when the record cannot be read.

// uuid, status, articleId, name, price (a number or numeric text), priceLocked, taxGroups
// (texts, or the JSON text of them), gtin, uom, taxCategory, taxReason, qty, categoryUuid,
// externalId, color (RGB: an ARGB text loses its alpha), parentUuid when set, sellable,
// workOrderPrinter.
std::optional<Json> articleRecord(const Json &candidate);
// uuid, parentUuid, categoryName, position, color (RGB), externalId.
std::optional<Json> categoryRecord(const Json &candidate);
// id, articleUuid, parentId, position, name, color (ARGB), imageUrl, quantity; an
// "article" it carries must be an article.
std::optional<Json> tileRecord(const Json &candidate);
// uuid, status, clientName, clientNumber, street, city, email, phone,
// identificationNumber, cir, externalId, defaultDiscount.
std::optional<Json> clientRecord(const Json &candidate);
// name, address, city, taxId, registrationId, budgetId, bankAccount: all texts.
std::optional<Json> companyRecord(const Json &candidate);

// The keys of the stored forms: what an update may name.
QStringList articleKeys();
QStringList tileKeys();

// Fields a search may test or sort by. Anything else is refused, so a request can never
// name what the search does; values are only ever compared as data.
const QStringList &articleProperties();
const QStringList &clientProperties();

// The records that a search request selects, ordered and limited; nothing and the reason
// when the request is malformed or names a field outside properties.
//   "==": the field equals the value (numbers numerically, truth values as 1/0/true/false)
//   "~": the field's text matches the pattern, "%" standing for any run of characters,
//        letter case ignored
//   "IS_NULL": the field is absent or null
std::optional<Json> search(const Json &records, const Json &request,
                           const QStringList &properties, QString *error);

// The "~" match on its own.
bool likeMatches(const QString &text, const QString &pattern);

// A small PNG drawn for an article: its colour (or one taken from its uuid) with a band.
QByteArray articleImagePng(const Json &article);

// Moves the stock of the articles on one journal entry: a Normal sale takes the
// quantities off, a Normal refund puts them back; other invoice types and articles
// without a stock quantity are left alone.
void applyReceiptStock(StandinState &state, const Json &journalEntry);

// The position in list of the record whose key holds value; -1 when none.
qsizetype indexOf(const Json &list, std::string_view key, const Json &value);

} // namespace standin_catalogue
