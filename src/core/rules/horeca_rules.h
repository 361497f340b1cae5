// The rules of the HoReCa positions grid that need no window: open bill totals, which
// position is the default one, when a position may be removed and the button's text size.
#pragma once

#include "core/models/internal/position.h"
#include "core/models/invoice/invoice.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace horeca_rules {

inline const QString kNewPositionColor = QStringLiteral("ffaaaaaa");

// The sum of the stored bill's line totals rounded to cents; none without a bill, without
// lines or for a total of 0 or less.
std::optional<double> openTotal(const Position &position);
// The same for a bill at hand (the current table's, which may be newer than its stored one).
std::optional<double> openTotal(const Invoice &bill);
// Position id (0 without one) -> open total, for the positions that have one.
QHash<qint64, double> totals(const QList<Position> &positions);
// The second line of a position's card ("1250.50"), empty without a total.
QString totalText(const QHash<qint64, double> &totals, const Position &position);

// Lines of the stored bill; an unreadable stored bill counts as one line, so that it is
// never thrown away by a removal.
int storedLineCount(const Position &position);

// An absent preference counts as position 1, for the checkbox as for the removal rule.
bool isDefault(const std::optional<qint64> &defaultPreference, const Position &position);

// The translation key that refuses the removal, none when it may go.
std::optional<QString> removalRefusal(const Position &position,
                                      const std::optional<qint64> &defaultPreference);

// The first position of the list in that cell (index + 1); none for a blank cell.
std::optional<Position> inList(const QList<Position> &positions, int index);

// Whether the button's sheet closes after a selection.
bool closesSheet(bool showInputBill, bool isLarge, int screenWidth, bool expandable);

// The button's name size: up to 5 characters 16, to 8 14, to 10 11, else 9.
int buttonFontSize(qsizetype length);

} // namespace horeca_rules
