// What the catalogue's route files share: small answers and the update rules.
#pragma once

#include "standin_http.h"
#include "standin_json.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace standin_catalogue {

QString newUuid();
QString nowText();
StandinReply notFound(const QString &what, const QString &key);
StandinReply badRequest(const QString &message);

// "?properties=a,b": the fields an update changes; all of known when absent. Unknown names
// are refused with the reason.
std::optional<QStringList> changedFields(const StandinRequest &request, const QStringList &known,
                                         QString *error);
// Copies the named fields of the body over the stored record (absent ones become null).
Json merged(const Json &stored, const Json &body, const QStringList &fields);
// Absent, or a text of exactly that many hex digits.
bool isHexColour(const Json *colour, qsizetype digits);

} // namespace standin_catalogue
