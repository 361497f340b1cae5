/*
 * Turns the fiscal processor's JSON report into an InternalStatus and back. Text enters through
 * internalStatusFromJson, which decodes it and hands the object to InternalStatus::fromJson;
 * nested log files go through LogFile::fromJson, reached from rec::optList. Every field is
 * optional, so a report with no known keys still gives a record, while a present value of the
 * wrong type throws and the whole record is lost. Writing puts out each key even when its field is
 * empty.
 */
#include "core/models/lpfr/internal_status.h"

namespace {

// Reads an array without looking at its elements: numbers, texts, nulls and objects may be mixed,
// so code that uses them must check the type of each one. A missing key and null both come back as
// nullopt, while [] comes back as an empty list.
std::optional<QList<Json>> optJsonList(const Json &json, std::string_view key)
{
    const Json *value = rec::find(json, key);
    if (!value)
        return std::nullopt;
    if (!value->is_array())
        rec::fail(key, "array");
    // Copies the elements, so the list stays valid after the decoded document is gone.
    return QList<Json>(value->begin(), value->end());
}

// Counterpart of optJsonList: nullopt becomes null and an empty list becomes [], so the two states
// stay apart when the output is read again.
Json outJsonList(const std::optional<QList<Json>> &values)
{
    if (!values)
        return nullptr;
    // Starts from an explicit array because a default Json is null: with no element to push, an
    // empty list would be written as null.
    Json array = Json::array();
    for (const Json &element : *values)
        array.push_back(element);
    return array;
}

} // namespace

// Any of the three keys may be missing, so {} gives a record with three empty fields. One
// malformed entry, such as a size given as text, fails the whole status that holds it.
LogFile LogFile::fromJson(const Json &json)
{
    rec::requireObject(json, "LogFile");
    LogFile f;
    f.lastModified = rec::optDate(json, "lastModified");
    f.name = rec::optText(json, "name");
    f.size = rec::optInteger(json, "size");
    return f;
}

Json LogFile::toJson() const
{
    Json json = Json::object();
    json["lastModified"] = rec::out(lastModified);
    json["name"] = rec::out(name);
    json["size"] = rec::out(size);
    return json;
}

// Each line ties one key to one field and toJson repeats the pairs, so a new field needs a line in
// both. Keys without a line here are ignored, not refused. Optional covers only a missing key or
// null: {"tcpPort": "8080"} throws, because a text is not converted to an integer.
InternalStatus InternalStatus::fromJson(const Json &json)
{
    rec::requireObject(json, "InternalStatus");
    InternalStatus s;
    s.address = rec::optText(json, "address");
    s.businessName = rec::optText(json, "businessName");
    // Strict reader: 1 or "true" fails instead of counting as true, and an absent flag stays
    // distinct from false.
    s.canChangeExternalStoragePath = rec::optBool(json, "canChangeExternalStoragePath");
    s.canChangeSerialNumber = rec::optBool(json, "canChangeSerialNumber");
    s.certificateNotValidAfter = rec::optDate(json, "certificateNotValidAfter");
    s.certificateNotValidBefore = rec::optDate(json, "certificateNotValidBefore");
    s.city = rec::optText(json, "city");
    s.country = rec::optText(json, "country");
    s.criticals = rec::optTextList(json, "criticals");
    s.currentDateTime = rec::optDate(json, "currentDateTime");
    s.deviceSerialNumber = rec::optText(json, "deviceSerialNumber");
    s.deviceSerialNumberDisplay = rec::optText(json, "deviceSerialNumberDisplay");
    s.environment = rec::optText(json, "environment");
    s.fileCommunicationState = rec::optText(json, "fileCommunicationState");
    s.hardwareVersion = rec::optText(json, "hardwareVersion");
    s.ipAddress = rec::optText(json, "ipAddress");
    s.isCertificateValid = rec::optBool(json, "isCertificateValid");
    s.isInternetAvailable = rec::optBool(json, "isInternetAvailable");
    s.language = rec::optText(json, "language");
    s.logFiles = rec::optList<LogFile>(json, "logFiles");
    s.lpfrState = rec::optText(json, "lpfrState");
    s.make = rec::optText(json, "make");
    s.memoryAvailable = rec::optInteger(json, "memoryAvailable");
    s.memoryMax = rec::optInteger(json, "memoryMax");
    s.memoryTotal = rec::optInteger(json, "memoryTotal");
    s.model = rec::optText(json, "model");
    s.mrc = rec::optText(json, "mrc");
    s.platform = rec::optText(json, "platform");
    s.secureElementAmountLimit = rec::optReal(json, "secureElementAmountLimit");
    s.secureElementAmountSum = rec::optReal(json, "secureElementAmountSum");
    s.secureElementAtr = rec::optText(json, "secureElementAtr");
    s.secureElementState = rec::optText(json, "secureElementState");
    s.serialNumber = rec::optText(json, "serialNumber");
    s.shopName = rec::optText(json, "shopName");
    s.smartCardState = rec::optText(json, "smartCardState");
    s.softwareVersion = rec::optText(json, "softwareVersion");
    s.started = rec::optDate(json, "started");
    s.storageAvailable = rec::optInteger(json, "storageAvailable");
    s.storageTotal = rec::optInteger(json, "storageTotal");
    s.storageUsable = rec::optInteger(json, "storageUsable");
    s.taxCoreApiState = rec::optText(json, "taxCoreApiState");
    s.tcpPort = rec::optInteger(json, "tcpPort");
    s.tin = rec::optText(json, "tin");
    s.warnings = rec::optTextList(json, "warnings");
    s.versionCode = rec::optInteger(json, "versionCode");
    s.branch = rec::optText(json, "branch");
    s.pinAttemptsLeft = rec::optInteger(json, "pinAttemptsLeft");
    s.appletVersion = rec::optText(json, "appletVersion");
    // Unlike logFiles above, the packages are not read into records, so only the outer array is
    // checked.
    s.outgoingPackages = optJsonList(json, "outgoingPackages");
    s.failedPackages = optJsonList(json, "failedPackages");
    return s;
}

// Json keeps insertion order, so the order of these lines is the order of the keys in the text.
// Assigning by key replaces an earlier value, where rec::put would append a duplicate.
Json InternalStatus::toJson() const
{
    Json json = Json::object();
    json["address"] = rec::out(address);
    json["businessName"] = rec::out(businessName);
    json["canChangeExternalStoragePath"] = rec::out(canChangeExternalStoragePath);
    json["canChangeSerialNumber"] = rec::out(canChangeSerialNumber);
    json["certificateNotValidAfter"] = rec::out(certificateNotValidAfter);
    json["certificateNotValidBefore"] = rec::out(certificateNotValidBefore);
    json["city"] = rec::out(city);
    json["country"] = rec::out(country);
    json["criticals"] = rec::out(criticals);
    json["currentDateTime"] = rec::out(currentDateTime);
    json["deviceSerialNumber"] = rec::out(deviceSerialNumber);
    json["deviceSerialNumberDisplay"] = rec::out(deviceSerialNumberDisplay);
    json["environment"] = rec::out(environment);
    json["fileCommunicationState"] = rec::out(fileCommunicationState);
    json["hardwareVersion"] = rec::out(hardwareVersion);
    json["ipAddress"] = rec::out(ipAddress);
    json["isCertificateValid"] = rec::out(isCertificateValid);
    json["isInternetAvailable"] = rec::out(isInternetAvailable);
    json["language"] = rec::out(language);
    // The empty list is substituted before rec::out sees the optional, which would otherwise write
    // null. A record without log files therefore reads back with an empty list instead of none.
    json["logFiles"] = rec::out(logFiles.value_or(QList<LogFile>()));
    json["lpfrState"] = rec::out(lpfrState);
    json["make"] = rec::out(make);
    json["memoryAvailable"] = rec::out(memoryAvailable);
    json["memoryMax"] = rec::out(memoryMax);
    json["memoryTotal"] = rec::out(memoryTotal);
    json["model"] = rec::out(model);
    json["mrc"] = rec::out(mrc);
    json["platform"] = rec::out(platform);
    json["secureElementAmountLimit"] = rec::out(secureElementAmountLimit);
    json["secureElementAmountSum"] = rec::out(secureElementAmountSum);
    json["secureElementAtr"] = rec::out(secureElementAtr);
    json["secureElementState"] = rec::out(secureElementState);
    json["serialNumber"] = rec::out(serialNumber);
    json["shopName"] = rec::out(shopName);
    json["smartCardState"] = rec::out(smartCardState);
    json["softwareVersion"] = rec::out(softwareVersion);
    json["started"] = rec::out(started);
    json["storageAvailable"] = rec::out(storageAvailable);
    json["storageTotal"] = rec::out(storageTotal);
    json["storageUsable"] = rec::out(storageUsable);
    json["taxCoreApiState"] = rec::out(taxCoreApiState);
    json["tcpPort"] = rec::out(tcpPort);
    json["tin"] = rec::out(tin);
    json["warnings"] = rec::out(warnings);
    json["versionCode"] = rec::out(versionCode);
    json["branch"] = rec::out(branch);
    json["pinAttemptsLeft"] = rec::out(pinAttemptsLeft);
    json["appletVersion"] = rec::out(appletVersion);
    json["outgoingPackages"] = outJsonList(outgoingPackages);
    json["failedPackages"] = outJsonList(failedPackages);
    return json;
}

// Text that is not JSON, has another top level or exceeds the size limits is refused before any
// field is read. JsonLimitError derives from JsonReadError, so one catch covers all of these.
InternalStatus internalStatusFromJson(const QByteArray &text)
{
    return InternalStatus::fromJson(rec::parseObject(text));
}
