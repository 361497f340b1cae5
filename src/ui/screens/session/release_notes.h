// The release notes: assets/whats_new.json turned into a small HTML page in the user's
// language, written to a temporary file of its own and opened in the system's browser.
#pragma once

#include "core/models/json_rules.h"

#include <QColor>
#include <QString>

#include <qcoro/qcorotask.h>

namespace release_notes {

// The page for that language; items fall back to the "sr-Latn-RS" list. Every text taken
// from the releases is HTML-escaped.
QString buildHtml(const Json &releases, const QString &language, const QColor &primary,
                  const QString &title, const QString &releaseLabel);
// Writes the page to a new temporary file and opens it; the file's path, empty on failure.
QString openWhatsNew();

} // namespace release_notes
