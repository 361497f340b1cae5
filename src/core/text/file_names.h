// File names made from outside input.
#pragma once

#include <QString>

// A file name from outside input (a document number, a shop name, a server reply) made
// safe to put into a path: path separators, characters Windows forbids and control
// characters become "_", leading dots and trailing dots and blanks go, device names such as
// "CON" get a "_" in front, the length is capped; an empty result becomes the fallback.
QString safeFileName(const QString &name, const QString &fallback = QStringLiteral("file"));
