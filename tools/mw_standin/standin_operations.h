// What the operational endpoints share (positions, work orders, promotions, the cash
// summary, the e-mail log, device actions, the journal's documents): their state in
// StandinState::operations, seeded from the fixture's "operations" part, the journal
// entries' parts, and the small documents they render.
#pragma once

#include "standin_http.h"
#include "standin_json.h"
#include "standin_state.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>

namespace standin_operations {

// Every part the routes rely on, with defaults for a fixture that lacks them.
Json &operations(StandinState &state);
// Appends to a list of events that keeps only the latest ones.
void keepLast(Json &list, Json value);
// Records an e-mail sent (or failed, for an address that is none) and returns the row.
Json emailLogEntry(Json &ops, const QString &type, const QString &documentNumber,
                   const QString &recipient, const QString &format);

QString nowText();
std::optional<qint64> idFrom(const QString &text);
StandinReply notAnObject(const QString &what);

// The parts of a journal entry; an empty object when missing.
const Json &requestOf(const Json &entry);
const Json &resultOf(const Json &entry);
QString entryNumber(const Json &entry);

// One bar per line, its length following the line's text, so that different documents give
// different images. Fonts need a GUI application, which the stand-in does not have.
QByteArray renderPng(const QStringList &lines);
// A one-page PDF holding the lines as text (letters outside Latin-1 become "?").
QByteArray renderPdf(const QStringList &lines);
std::string base64(const QByteArray &bytes);
// A page of HTML holding the lines.
QByteArray renderHtml(const QStringList &lines);
// The journal entry with its rendering as asked by the query ("imageFormat" Png, Pdf or
// Html; "receiptLayout" Slip or Invoice; "orientation" and "layout" for Invoice), or the
// refusal of a query it cannot render.
StandinReply renderedReceipt(const Json &entry, const StandinRequest &request);

} // namespace standin_operations
