/*
 * Converts units of measure between JSON and structs, and finds the code that belongs to a bill
 * line's unit text. The list read by unitMeasuresFromJson is what unitCodeFor searches.
 */
#include "core/models/e_invoice/unit_measures.h"

UnitMeasures UnitMeasures::fromJson(const Json &json)
{
    rec::requireObject(json, "UnitMeasures");
    UnitMeasures u;
    u.code = rec::text(json, "Code");
    // Copied without a type check; when the key is not found, symbol keeps its default, JSON null.
    if (const Json *symbol = rec::find(json, "Symbol"))
        u.symbol = *symbol;
    u.nameEng = rec::optText(json, "NameEng");
    u.nameSrbLtn = rec::optText(json, "NameSrbLtn");
    u.nameSrbCyr = rec::optText(json, "NameSrbCyr");
    u.isOnShortList = rec::optBool(json, "IsOnShortList");
    return u;
}

Json UnitMeasures::toJson() const
{
    Json json = Json::object();
    rec::put(json, "Code", rec::out(code));
    rec::put(json, "Symbol", symbol);
    rec::put(json, "NameEng", rec::out(nameEng));
    rec::put(json, "NameSrbLtn", rec::out(nameSrbLtn));
    rec::put(json, "NameSrbCyr", rec::out(nameSrbCyr));
    rec::put(json, "IsOnShortList", rec::out(isOnShortList));
    return json;
}

QList<UnitMeasures> unitMeasuresFromJson(const QByteArray &text)
{
    return rec::listFromText<UnitMeasures>(text);
}

std::optional<QString> unitCodeFor(const QList<UnitMeasures> &units,
                                   const std::optional<QString> &lineUnit)
{
    // Only an absent unit text becomes "kom"; an empty text that is present is looked up as it
    // stands.
    const QString wanted = lineUnit.value_or(QString::fromLatin1(kDefaultUnitText));
    for (const UnitMeasures &unit : units) {
        // An absent name never equals wanted, and case counts: "Kom" does not find a unit named
        // "kom".
        if (unit.nameSrbCyr == wanted || unit.nameSrbLtn == wanted || unit.nameEng == wanted)
            return unit.code;
    }
    return std::nullopt;
}
