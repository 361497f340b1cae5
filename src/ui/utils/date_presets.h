// The date-range presets of the search and report forms and the texts they write: one date
// "dd.MM.yyyy" or two joined by "-", computed from the local date and time.
#pragma once

#include <QDateTime>
#include <QStringList>

#include <optional>

namespace datePresets {

// The preset keys in menu order; each is also the translation key of its label. The last,
// "select", asks the date-range picker instead of computing a text.
const QStringList &keys();

// The text a preset writes at that moment; nothing for "select" and unknown keys.
std::optional<QString> textFor(const QString &key, const QDateTime &now);

// A chosen range as the field holds it.
QString rangeText(const QDate &from, const QDate &to);

} // namespace datePresets
