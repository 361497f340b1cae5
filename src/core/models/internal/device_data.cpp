/*
 * Reads and writes the register's receipt print data and the descriptions of cloud backup files.
 * DeviceData accepts two spellings for the header and footer fields but writes only the long one,
 * and its own output reads back because the short keys are then absent. Cloud files are read
 * singly or as a list.
 */
#include "core/models/internal/device_data.h"

namespace {

// The short key wins unless it is absent or null; only then is the long one read.
std::optional<QString> shortOrLong(const Json &json, std::string_view shortKey,
                                   std::string_view longKey)
{
    // The key is chosen first and only that one is read. With headerText null and
    // receiptHeaderTextLines "A" the result is "A"; with headerText "" it is the empty text, since
    // empty is neither absent nor null.
    return rec::optText(json, rec::keyOr(json, shortKey, longKey));
}

} // namespace

DeviceData DeviceData::fromJson(const Json &json)
{
    rec::requireObject(json, "DeviceData");
    DeviceData d;
    d.deviceName = rec::optText(json, "deviceName");
    d.deviceModel = rec::optText(json, "deviceModel");
    d.companyName = rec::optText(json, "companyName");
    // These four pairs are the only fields with a second spelling; the others have the same key in
    // both sources.
    d.headerImage = shortOrLong(json, "headerImage", "receiptHeaderImage");
    d.headerText = shortOrLong(json, "headerText", "receiptHeaderTextLines");
    d.footerImage = shortOrLong(json, "footerImage", "receiptFooterImage");
    d.footerText = shortOrLong(json, "footerText", "receiptFooterTextLines");
    d.receiptDiscountText = rec::optText(json, "receiptDiscountText");
    d.memoImage = rec::optText(json, "memoImage");
    return d;
}

Json DeviceData::toJson() const
{
    Json json = Json::object();
    // Absent values are written as null, so the output has all nine keys whatever is held.
    json["deviceName"] = rec::out(deviceName);
    json["deviceModel"] = rec::out(deviceModel);
    json["companyName"] = rec::out(companyName);
    json["receiptHeaderImage"] = rec::out(headerImage);
    json["receiptHeaderTextLines"] = rec::out(headerText);
    json["receiptFooterImage"] = rec::out(footerImage);
    json["receiptFooterTextLines"] = rec::out(footerText);
    json["receiptDiscountText"] = rec::out(receiptDiscountText);
    json["memoImage"] = rec::out(memoImage);
    return json;
}

CloudFileInfo CloudFileInfo::fromJson(const Json &json)
{
    rec::requireObject(json, "CloudFileInfo");
    CloudFileInfo f;
    // A file description may lack any of its values, so callers must test each one before use.
    f.name = rec::optText(json, "name");
    f.size = rec::optInteger(json, "size");
    f.createdAt = rec::optDate(json, "createdAt");
    return f;
}

Json CloudFileInfo::toJson() const
{
    Json json = Json::object();
    json["name"] = rec::out(name);
    json["size"] = rec::out(size);
    json["createdAt"] = rec::out(createdAt);
    return json;
}

QList<CloudFileInfo> cloudFilesInfoListFromJson(const QByteArray &text)
{
    return rec::listFromText<CloudFileInfo>(text);
}
