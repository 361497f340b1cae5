/*
 * Writes a selection option as JSON or as one line of text; key "7" without a text gives "7 null".
 */
#include "core/models/internal/select_item.h"

Json SelectItem::toJson() const
{
    Json json = Json::object();
    json["Key"] = rec::out(key);
    json["Text"] = rec::out(text);
    json["HiddenText"] = rec::out(hiddenText);
    return json;
}

QString SelectItem::toString() const
{
    return key.value_or(QStringLiteral("null")) + u' ' + text.value_or(QStringLiteral("null"));
}
