/*
 * Reads the device-token reply and can write it back. The text is parsed into an object, AuthData
 * takes "profile" from it, and Profile reads the fields, with each record checked to be an object
 * before its keys are read.
 */
#include "core/models/auth/auth_data.h"

Profile Profile::fromJson(const Json &json)
{
    rec::requireObject(json, "Profile");
    Profile p;
    // The base URL is the one plain string in the profile; the three names may stay absent.
    p.baseUrl = rec::text(json, "baseUrl");
    p.companyName = rec::optText(json, "companyName");
    p.deviceName = rec::optText(json, "deviceName");
    p.deviceModel = rec::optText(json, "deviceModel");
    return p;
}

Json Profile::toJson() const
{
    Json json = Json::object();
    json["baseUrl"] = rec::out(baseUrl);
    json["companyName"] = rec::out(companyName);
    json["deviceName"] = rec::out(deviceName);
    json["deviceModel"] = rec::out(deviceModel);
    return json;
}

AuthData AuthData::fromJson(const Json &json)
{
    rec::requireObject(json, "AuthData");
    return AuthData{rec::object<Profile>(json, "profile")};
}

Json AuthData::toJson() const
{
    Json json = Json::object();
    json["profile"] = profile.toJson();
    return json;
}

AuthData authDataFromJson(const QByteArray &text)
{
    return AuthData::fromJson(rec::parseObject(text));
}
