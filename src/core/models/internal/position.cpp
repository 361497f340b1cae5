#include "core/models/internal/position.h"

Position Position::fromJson(const Json &json)
{
    rec::requireObject(json, "Position");
    Position p;
    p.id = rec::optInteger(json, "id");
    p.position = rec::optInteger(json, "position");
    p.name = rec::optText(json, "name");
    p.color = rec::optText(json, "color");
    p.invoice = rec::optText(json, "invoice");
    return p;
}

Json Position::toJson() const
{
    // Nulls travel too: a change that names only some properties sends the rest as held.
    Json json = Json::object();
    json["id"] = rec::out(id);
    json["position"] = rec::out(position);
    json["name"] = rec::out(name);
    json["color"] = rec::out(color);
    json["invoice"] = rec::out(invoice);
    return json;
}
