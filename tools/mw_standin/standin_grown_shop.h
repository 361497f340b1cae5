// A shop of many articles and tiles made from a fixture, so the client can be measured at a
// large shop's size without a file of thousands of records: the fixture's own records stay,
// generated ones (each with an EAN-13 code of its own) are added up to the numbers asked for.
#pragma once

#include "standin_json.h"

namespace standin_grown_shop {

// The fixture with `articles` articles and `tiles` tiles on the first level of the tile
// grid (fewer are never taken away); the new tiles sell the new articles.
Json grown(Json fixture, int articles, int tiles);

// The EAN-13 code of the n-th generated article (n from 1), for a bench that scans them.
QString generatedCode(qint64 n);

// "5000:500" as the two numbers; false when the text is no such pair.
bool readSize(const QString &text, int *articles, int *tiles);

} // namespace standin_grown_shop
