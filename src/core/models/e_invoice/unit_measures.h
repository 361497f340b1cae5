// A unit of measure of the national e-invoice system, and the match of a bill line's unit
// text to the unit's code.
#pragma once

#include "core/models/json_rules.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

struct UnitMeasures
{
    QString code;                      // "Code": sent as a line's unitCode
    Json symbol;                       // "Symbol": any JSON value, kept as it came
    std::optional<QString> nameEng;    // "NameEng"
    std::optional<QString> nameSrbLtn; // "NameSrbLtn"
    std::optional<QString> nameSrbCyr; // "NameSrbCyr"
    std::optional<bool> isOnShortList; // "IsOnShortList"

    static UnitMeasures fromJson(const Json &json);
    Json toJson() const;
};

// A JSON array of unit objects.
QList<UnitMeasures> unitMeasuresFromJson(const QByteArray &text);

// The unit a line's unit text names when none is given.
inline constexpr char kDefaultUnitText[] = "kom";

// The code of the first unit (in list order) whose Cyrillic, Latin or English name equals
// the line's unit text exactly ("kom" when the line has none); nothing when none does.
std::optional<QString> unitCodeFor(const QList<UnitMeasures> &units,
                                   const std::optional<QString> &lineUnit);
