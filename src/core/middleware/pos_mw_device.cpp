// Device, terminal settings and users.
#include "core/middleware/pos_mw_utils.h"

#include "core/prefs/preference_keys.h"

namespace PosMwUtils {

namespace {

// Lets updateUser build a path for a cashier without an id: the request then goes to "users/null"
// instead of to some valid user's address.
QString idText(const std::optional<qint64> &id)
{
    return id ? QString::number(*id) : QStringLiteral("null");
}

// The reverse of joinedLines. Empty text needs its own case, because splitting it would give a
// list with one empty line rather than no lines. Blank lines inside the text are kept: "A", a
// blank line and "B" give three entries.
QStringList splitLines(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return {};
    return text->split(u'\n');
}

// Turns the stored list of lines into the single text that DeviceData holds. A missing list
// becomes empty text, so the receiving record gets a text in either case.
Json joinedLines(const Json &settings, std::string_view key)
{
    const auto lines = rec::optTextList(settings, key);
    return rec::out(lines ? lines->join(u'\n') : QString());
}

} // namespace

// ---- device ----

QCoro::Task<Json> getStatus()
{
    const HttpResponse response = co_await HttpUtils::getFromApi(url(QStringLiteral("device/")));
    try {
        Json status = decode(response);
        // The status code is deliberately left out of the test: an object sent with an error
        // status is still passed on, as it may describe what is wrong. Other JSON, such as a list,
        // falls through to the substitute below.
        if (status.is_object())
            co_return status;
    } catch (const JsonReadError &) {
    }
    // No status map (the middleware is down or answered with something else): the
    // printer check reports the reply instead of failing on a missing key.
    Json printer = Json::object();
    // The substitute has the "hasCamera" and "printerStatus" keys, with the HTTP status and the
    // reply text inside the latter, so a screen can show the reason. A 503 answered with plain
    // text gives a printer status of 503 and that text as the description.
    printer["status"] = response.status;
    printer["description"] = rec::out(response.text());
    Json status = Json::object();
    status["hasCamera"] = false;
    status["printerStatus"] = std::move(printer);
    co_return status;
}

// Asks the same address as getStatus but keeps three answers apart: true, false, and nullopt when
// the middleware gave no usable reply. getStatus would report false in that last case.
QCoro::Task<std::optional<bool>> hasCamera()
{
    const HttpResponse response = co_await HttpUtils::getFromApi(url(QStringLiteral("device/")));
    try {
        const Json status = decode(response);
        // Unlike in getStatus, success is required here, so an error object without the key is not
        // mistaken for a device without a camera.
        if (isSuccess(response) && status.is_object())
            co_return rec::equalsTrue(status, "hasCamera");
    } catch (const JsonReadError &) {
    }
    co_return std::nullopt;
}

QCoro::Task<Json> getDevice()
{
    // Kept in a variable because the error path needs the address as well as the response.
    const QString requestUrl = url(QStringLiteral("device"));
    const HttpResponse response = co_await HttpUtils::getFromApi(requestUrl);
    if (!isSuccess(response))
        throwRetry(requestUrl, response);
    co_return readReply(response, [&] { return rec::parseObject(response.text().toUtf8()); });
}

QCoro::Task<AuthData> getDeviceToken(bool forceFetch)
{
    // The parameter is added only when a fresh token is wanted; otherwise the query is left out
    // rather than sent as false.
    const QString requestUrl = url(QStringLiteral("device/token")
                                   + (forceFetch ? QStringLiteral("?forceFetch=true") : QString()));
    const HttpResponse response = co_await HttpUtils::getFromApi(requestUrl);
    if (!isSuccess(response))
        throwHttp(requestUrl, response);
    co_return readReply(response, [&] { return authDataFromJson(response.text().toUtf8()); });
}

QCoro::Task<std::optional<DeviceData>> getDeviceData()
{
    const HttpResponse response
        = co_await HttpUtils::getFromApi(url(QStringLiteral("device/data")));
    // Exactly 200 is required, not the whole success range. A 204, for example, carries no record
    // and gives nullopt instead of a parse error.
    if (response.status != 200)
        co_return std::nullopt;
    co_return readReply(
        response, [&] { return DeviceData::fromJson(rec::parseObject(response.text().toUtf8())); });
}

// Only triggers the fetch and returns no data. To see the new values, call getDeviceData after
// this has finished without throwing.
QCoro::Task<> fetchDeviceDataFromServer()
{
    const HttpResponse response
        = co_await HttpUtils::patchFromApi(url(QStringLiteral("device/data")));
    if (!isSuccess(response))
        throwError(response);
}

QCoro::Task<Json> getDebugInfo()
{
    const QString requestUrl = url(QStringLiteral("debug/info"));
    const HttpResponse response = co_await HttpUtils::getFromApi(requestUrl);
    if (!isSuccess(response))
        throwRetry(requestUrl, response);
    co_return readReply(response, [&] { return rec::parseObject(response.text().toUtf8()); });
}

// ---- terminal settings ----

QCoro::Task<OrError<Json>> getSettings()
{
    // HTTP failures come back as an ErrorResponse inside the result rather than as an exception.
    // getPrintSettings builds on this call, so it gets the same error handling and the same
    // masking of keys.
    const HttpResponse response = co_await HttpUtils::getFromApi(url(QStringLiteral("settings")));
    if (!isSuccess(response))
        co_return errorOf(response);
    OrError<Json> settings = readReply(response, [&] { return rec::parseObject(response.text().toUtf8()); });
    // The e-invoice, despatch and gateway keys are masked in every later log line, also
    // where a message quotes them without their key.
    if (const Json *map = std::get_if<Json>(&settings))
        HttpUtils::rememberSecrets(QStringLiteral("deviceSettings"), HttpUtils::secretValuesOf(*map));
    co_return settings;
}

// The common way out for the setters below. The map is sent exactly as given, so a caller that
// wants to change one setting passes a map with just that key.
QCoro::Task<OrError<bool>> setSettingsFromMap(Json settings)
{
    const HttpResponse response
        = co_await HttpUtils::postFromApi(url(QStringLiteral("settings")), std::move(settings));
    if (!isSuccess(response))
        co_return errorOf(response);
    co_return true;
}

// The six header, footer, discount and memorandum keys are present in every body. Without
// printData they are written from an empty record, not left out, so passing nullopt does not mean
// "leave these as they are". The two paper-cut keys, in contrast, appear only when a value was
// given.
Json printSettingsBody(const std::optional<DeviceData> &printData,
                       std::optional<bool> cutPaperAfterHeader,
                       std::optional<bool> cutPaperBeforeFooter)
{
    const DeviceData data = printData.value_or(DeviceData{});
    Json body = Json::object();
    body[mw_settings::kReceiptHeaderImage.name()] = rec::out(data.headerImage.value_or(QString()));
    body[mw_settings::kReceiptHeaderTextLines.name()] = rec::out(splitLines(data.headerText));
    body[mw_settings::kReceiptFooterImage.name()] = rec::out(data.footerImage.value_or(QString()));
    body[mw_settings::kReceiptFooterTextLines.name()] = rec::out(splitLines(data.footerText));
    body[mw_settings::kReceiptDiscountText.name()] = rec::out(data.receiptDiscountText.value_or(QString()));
    // Passed on without the empty-text default that the header and footer images get, so an unset
    // memorandum image is not turned into empty text here.
    body[mw_settings::kInvoiceMemorandumImageBase64.name()] = rec::out(data.memoImage);
    // Tests whether a value was given, not whether it is true: an explicit false is written, and
    // only nullopt leaves the key out.
    if (cutPaperAfterHeader)
        body[mw_settings::kReceiptCutPaperAfterHeader.name()] = *cutPaperAfterHeader;
    if (cutPaperBeforeFooter)
        body[mw_settings::kReceiptCutPaperBeforeFooter.name()] = *cutPaperBeforeFooter;
    return body;
}

// The reverse of printSettingsBody for the values DeviceData holds. The paper-cut flags are not
// part of that record and are not read here.
DeviceData printDataFromSettings(const Json &settings)
{
    // Gives a JSON null for an absent key, so the map built below has all six keys whatever the
    // settings contain.
    auto valueOf = [&](std::string_view key) {
        const Json *value = rec::find(settings, key);
        return value ? *value : Json(nullptr);
    };
    // The device-data record, from the settings keys that hold its values.
    Json map = Json::object();
    map["receiptHeaderImage"] = valueOf(mw_settings::kReceiptHeaderImage.name());
    // The settings keep header and footer as lists of lines while the record wants one text:
    // "Shop" and "Street 1" become a single text with a line break between them. splitLines undoes
    // this when the settings are saved.
    map["receiptHeaderTextLines"] = joinedLines(settings, mw_settings::kReceiptHeaderTextLines.name());
    map["receiptFooterImage"] = valueOf(mw_settings::kReceiptFooterImage.name());
    map["receiptFooterTextLines"] = joinedLines(settings, mw_settings::kReceiptFooterTextLines.name());
    map["receiptDiscountText"] = valueOf(mw_settings::kReceiptDiscountText.name());
    map["memoImage"] = valueOf(mw_settings::kInvoiceMemorandumImageBase64.name());
    return DeviceData::fromJson(map);
}

QCoro::Task<OrError<bool>> setSettings(std::optional<DeviceData> printData,
                                       std::optional<bool> cutPaperAfterHeader,
                                       std::optional<bool> cutPaperBeforeFooter)
{
    Json body = printSettingsBody(printData, cutPaperAfterHeader, cutPaperBeforeFooter);
    OrError<bool> result = co_await setSettingsFromMap(std::move(body));
    co_return result;
}

QCoro::Task<OrError<DeviceData>> getPrintSettings()
{
    OrError<Json> settings = co_await getSettings();
    if (const auto *error = std::get_if<ErrorResponse>(&settings))
        co_return *error;
    // The error case has already returned, so the variant must hold the Json here and std::get
    // cannot throw.
    co_return printDataFromSettings(std::get<Json>(settings));
}

QCoro::Task<OrError<bool>> setLpfrUrl(QString lpfrUrl)
{
    // A map with this one key is sent, so the print settings and the other keys do not travel with
    // it.
    Json body = mw_settings::kLpfrUrl.partial(rec::out(lpfrUrl));
    OrError<bool> result = co_await setSettingsFromMap(std::move(body));
    co_return result;
}

QCoro::Task<OrError<bool>> setPosName(QString posName)
{
    OrError<bool> result = co_await setSettingsFromMap(mw_settings::kPosName.partial(rec::out(posName)));
    co_return result;
}

// ---- users ----

QCoro::Task<std::optional<Cashier>> getUser()
{
    // The path is fixed to user 1; callers that need another cashier have to pick from getUsers.
    const HttpResponse response = co_await HttpUtils::getFromApi(url(QStringLiteral("users/1")));
    if (!isSuccess(response))
        co_return std::nullopt;
    co_return readReply(response, [&] { return cashierFromJson(response.text().toUtf8()); });
}

QCoro::Task<QList<Cashier>> getUsers()
{
    const HttpResponse response = co_await HttpUtils::getFromApi(url(QStringLiteral("users")));
    // A failed request and a middleware without users both give an empty list.
    if (!isSuccess(response))
        co_return QList<Cashier>{};
    co_return readReply(response, [&] { return cashiersFromJson(response.text().toUtf8()); });
}

QCoro::Task<MwResult<Cashier>> addUser(Cashier cashier)
{
    const HttpResponse response
        = co_await HttpUtils::postFromApi(url(QStringLiteral("users")), cashier.toJson());
    // There is no status check here because mwResultOf receives the whole response. The parser is
    // passed along as a function and runs on the reply text.
    co_return mwResultOf<Cashier>(response, [&] { return cashierFromJson(response.text().toUtf8()); });
}

QCoro::Task<MwResult<Cashier>> updateUser(Cashier cashier, QStringList items)
{
    // The cashier's whole JSON is sent, while the names in items go into the query after the id.
    // For id 4 the path starts with "users/4".
    const HttpResponse response = co_await HttpUtils::postFromApi(
        url(QStringLiteral("users/") + pathSegment(idText(cashier.id)) + propertiesQuery(items)),
        cashier.toJson());
    co_return mwResultOf<Cashier>(response, [&] { return cashierFromJson(response.text().toUtf8()); });
}

QCoro::Task<MwResult<bool>> deleteUser(qint64 id)
{
    const HttpResponse response = co_await HttpUtils::deleteFromApi(
        url(QStringLiteral("users/") + pathSegment(QString::number(id))));
    // The reply text is not parsed; a successful delete simply yields true.
    co_return mwResultOf<bool>(response, [] { return true; });
}

} // namespace PosMwUtils
