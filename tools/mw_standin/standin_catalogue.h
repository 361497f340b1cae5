// The stand-in's catalogue search and the small pieces of the catalogue that tests use
// directly. The routes themselves are MwStandin::addCatalogueRoutes.
#pragma once

#include "core/models/json_rules.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

struct StandinState;

namespace standin_catalogue {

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

} // namespace standin_catalogue
