/*
 * Builds the JSON body of a search from nested parts: a SearchRequest writes its filter, and the
 * filter writes its conditions. The Condition factories pair each operator with the value it
 * needs. Order is the one type here that is also read back.
 */
#include "core/models/api_request/search_request.h"

Condition Condition::equals(const QString &property, const QString &value)
{
    return {property, QString::fromLatin1(kEquals), rec::out(value)};
}

Condition Condition::like(const QString &property, const QString &pattern)
{
    return {property, QString::fromLatin1(kLike), rec::out(pattern)};
}

Condition Condition::isNull(const QString &property)
{
    return {property, QString::fromLatin1(kIsNull), std::nullopt};
}

Json Condition::toJson() const
{
    Json json = Json::object();
    json["property"] = rec::out(property);
    json["op"] = rec::out(op);
    // Presence decides, not content, so a condition made by isNull is sent with just "property"
    // and "op".
    if (value)
        json["value"] = *value;
    return json;
}

Json Filter::toJson() const
{
    Json json = Json::object();
    json["type"] = rec::out(type);
    if (!conditions.isEmpty())
        json["conditions"] = rec::out(conditions);
    return json;
}

Order Order::fromJson(const Json &json)
{
    rec::requireObject(json, "Order");
    Order o;
    // Absent keys fall back to the struct's own defaults, ascending by uuid.
    o.property = rec::textOr(json, "property", QStringLiteral("uuid"));
    o.direction = rec::textOr(json, "direction", QStringLiteral("+"));
    return o;
}

Json Order::toJson() const
{
    Json json = Json::object();
    json["property"] = rec::out(property);
    json["direction"] = rec::out(direction);
    return json;
}

Json SearchRequest::toJson() const
{
    Json json = Json::object();
    json["filter"] = rec::out(filter);
    // An empty list counts as no order, whereas "filter" and "limit" are written even when unset.
    if (order && !order->isEmpty())
        json["order"] = rec::out(*order);
    json["limit"] = rec::out(limit);
    return json;
}
