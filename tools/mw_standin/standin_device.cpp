// The device: its identity, status, token and data, the terminal settings, the device
// actions (drawer, scale, customer display, printer) and
// the diagnostic values. Tests set the device reply's language and version verdicts (as
// the real middleware learns them from its server) through the control endpoint.
#include "mw_standin.h"
#include "standin_operations.h"

#include <map>
#include <QUrl>

using namespace standin_json;
using namespace standin_operations;

namespace {

// Answers the device and settings requests from the shared StandinState, and lets a test change
// the device reply. The free functions each take the state and the request and return a reply;
// addDeviceRoutes binds them to paths. Changing the settings follows a fixed order: the whole body
// is checked, then merged key by key, then a changed "vpfrEnabled" is pushed to the WebSocket
// links. The drawer, display and printer handlers leave their traces in the operations part of the
// state.
StandinReply getDevice(StandinState &state, const StandinRequest &, const QStringList &)
{
    return StandinReply::json(state.device);
}

StandinReply getDeviceStatus(StandinState &state, const StandinRequest &, const QStringList &)
{
    return StandinReply::json(state.deviceStatus);
}

StandinReply getDeviceToken(StandinState &state, const StandinRequest &, const QStringList &)
{
    // A null token is how the state says "not registered". Sending it on as a 200 with null would
    // hide that from the client.
    if (state.deviceToken.is_null())
        return StandinReply::error(404, QStringLiteral("The device is not registered"));
    return StandinReply::json(state.deviceToken);
}

StandinReply getDeviceData(StandinState &state, const StandinRequest &, const QStringList &)
{
    if (state.deviceData.is_null())
        return StandinReply::error(404, QStringLiteral("No device data"));
    return StandinReply::json(state.deviceData);
}

// The real middleware fetches the data anew from its server; ours has nothing newer.
StandinReply refreshDeviceData(StandinState &, const StandinRequest &, const QStringList &)
{
    return StandinReply::noContent();
}

StandinReply getSettings(StandinState &state, const StandinRequest &, const QStringList &)
{
    return StandinReply::json(state.settings);
}

// The value kinds of a printer slot, as the middleware reads them: the width is text, sizes
// and delays whole numbers or null, the paper sizes real numbers.
enum class SlotKind { Text, WholeOrNull, Real, Flag };

std::optional<SlotKind> slotKind(const std::string &key)
{
    // Built once, on the first call, and shared by later ones. A new printer key needs a line
    // here, or its value is stored unchecked.
    static const std::map<std::string, SlotKind> kinds{
        {"receiptWidth", SlotKind::Text},
        {"receiptFontSizeNormal", SlotKind::WholeOrNull},
        {"receiptFontSizeLarge", SlotKind::WholeOrNull},
        {"qrCodeSize", SlotKind::WholeOrNull},
        {"receiptFeedLinesBegin", SlotKind::WholeOrNull},
        {"receiptFeedLinesEnd", SlotKind::WholeOrNull},
        {"receiptSplitMaxHeight", SlotKind::WholeOrNull},
        {"receiptsDelay", SlotKind::WholeOrNull},
        {"usbPrinterWriteBatchSizeKb", SlotKind::WholeOrNull},
        {"usbPrinterWriteTimeoutMs", SlotKind::WholeOrNull},
        {"usbPrinterReadTimeoutMs", SlotKind::WholeOrNull},
        {"paperWidth", SlotKind::Real},
        {"paperHeight", SlotKind::Real},
        {"paperMargin", SlotKind::Real},
        {"printerDpi", SlotKind::WholeOrNull},
        {"pdfOutputFolder", SlotKind::Text},
        {"printerName", SlotKind::Text},
        {"printerType", SlotKind::Text},
        {"receiptLayout", SlotKind::Text},
        {"receiptCutPaper", SlotKind::Text},
        {"receiptOpenCashDrawer", SlotKind::Text},
        {"escPosPrinterCheckStatus", SlotKind::Flag},
    };
    const auto it = kinds.find(key);
    // nullopt means "no rule for this key", not "wrong". The explicit optional gives both branches
    // of the conditional a common type.
    return it == kinds.end() ? std::nullopt : std::optional<SlotKind>(it->second);
}

bool fitsKind(SlotKind kind, const Json &value)
{
    switch (kind) {
    case SlotKind::Text:
        return value.is_string();
    case SlotKind::WholeOrNull:
        // Null is a legal value here. A number written with a fraction, even 12.0, is parsed as a
        // real number and doesn't fit.
        return value.is_null() || value.is_number_integer();
    case SlotKind::Real:
        // Whole numbers fit as well, so both 80 and 79.5 are valid paper sizes.
        return value.is_number();
    case SlotKind::Flag:
        return value.is_boolean();
    }
    // The switch has no default, so a compiler can warn when a new kind lacks its case. This line
    // is reached only by a value outside the enum.
    return false;
}

void checkSlotKeys(const Json &map, const QString &prefix, StandinFieldErrors &errors)
{
    // Keys without a rule are passed over, which lets this run on the whole settings body as well
    // as on one slot. The prefix makes the field name a full path, such as
    // "printerSettings.2.paperWidth".
    for (auto it = map.begin(); it != map.end(); ++it)
        if (const std::optional<SlotKind> kind = slotKind(it.key()); kind && !fitsKind(*kind, it.value()))
            errors.add(prefix + QString::fromStdString(it.key()), QStringLiteral("2806"));
}

// A settings body whose printer keys have the wrong kinds is refused whole, not stored.
StandinFieldErrors settingsKindErrors(const Json &body)
{
    // Errors are gathered instead of stopping at the first, so one reply can name several wrong
    // fields. An empty result means the body may be stored.
    StandinFieldErrors errors;
    checkSlotKeys(body, QString(), errors); // the cloud variant's one slot at the top level
    if (const Json *slotMaps = valueAt(body, "printerSettings")) {
        if (!slotMaps->is_object()) {
            errors.add(QStringLiteral("printerSettings"), QStringLiteral("2806"));
        } else {
            for (auto it = slotMaps->begin(); it != slotMaps->end(); ++it) {
                const QString slot = QString::fromStdString(it.key());
                const QString prefix = QStringLiteral("printerSettings.") + slot + u'.';
                // Slots are the one-character keys "1" to "5"; "0", "6" and "10" are refused. The
                // size is tested first, so slot[0] is never read from an empty key.
                const bool known = slot.size() == 1 && slot[0] >= u'1' && slot[0] <= u'5';
                // The error names the slot itself here, and its content isn't looked at, since
                // checkSlotKeys needs an object to walk through.
                if (!known || !it.value().is_object())
                    errors.add(QStringLiteral("printerSettings.") + slot, QStringLiteral("2806"));
                else
                    checkSlotKeys(it.value(), prefix, errors);
            }
        }
    }
    // These keys sit at the top level and have no entry in the slot table, so the first pass
    // skipped them.
    for (const char *role : {"receiptsPrinter", "paymentPrinter", "ordersPrinter", "barPrinter",
                             "reportsPrinter", "posName"})
        if (const Json *value = valueAt(body, role); value && !value->is_string())
            errors.add(QString::fromLatin1(role), QStringLiteral("2806"));
    return errors;
}

// An address the middleware can reach a fiscal processor at: http or https, ending in "/".
bool isProcessorAddress(const Json &value)
{
    if (!value.is_string())
        return false;
    // Strict parsing makes a malformed address invalid instead of quietly repairing it.
    const QUrl url(QString::fromStdString(value.get<std::string>()), QUrl::StrictMode);
    // QUrl gives the scheme in lower case, so "HTTP" passes too. An address that stops after the
    // host or port has an empty path and fails the last test.
    return url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https") && !url.host().isEmpty()
           && url.path().endsWith(QLatin1Char('/'));
}

// Partial: keys the body does not name keep their values, also inside "printerSettings"
// and "lpfr". An address of the fiscal processor that is no URL is refused, as the real
// middleware does, before anything changes.
StandinReply changeSettings(StandinState &state, const StandinRequest &request, const QStringList &)
{
    const std::optional<Json> body = objectBody(request);
    if (!body)
        return notAnObject(QStringLiteral("The settings"));
    // Both checks stand before the merge because the loop writes straight into the state. A
    // refusal after it began would leave half of the body stored.
    if (const StandinFieldErrors errors = settingsKindErrors(*body); !errors.isEmpty())
        return fieldErrorReply(QStringLiteral("The printer settings have values of the wrong kind"), errors);
    if (const Json *url = valueAt(*body, "lpfrUrl"); url && !isProcessorAddress(*url)) {
        StandinFieldErrors errors;
        errors.add(QStringLiteral("lpfrUrl"), QStringLiteral("2806"));
        return fieldErrorReply(QStringLiteral("The fiscal processor's address is no URL"), errors);
    }
    for (auto it = body->begin(); it != body->end(); ++it) {
        // Indexing creates a null entry for a new key. The reference then lets both branches below
        // write in place.
        Json &current = state.settings[it.key()];
        const bool nested = it.key() == "printerSettings" || it.key() == "lpfr";
        // Merging needs an object on both sides. With nothing stored yet, current is null and the
        // incoming object is taken whole.
        if (nested && current.is_object() && it.value().is_object()) {
            // The merge goes one level deep. A body naming slot "2" leaves slot "1" alone, but
            // replaces the stored slot "2" entirely, including keys the new one doesn't have.
            for (auto sub = it.value().begin(); sub != it.value().end(); ++sub)
                current[sub.key()] = sub.value();
        } else {
            current = it.value();
        }
    }
    return StandinReply::json(state.settings);
}

StandinReply openDrawer(StandinState &state, const StandinRequest &, const QStringList &)
{
    Json &ops = operations(state);
    // The counter must already hold a number, because get throws on null. The reply shows the
    // total after this opening: 3 becomes 4, and 4 is sent.
    ops["drawerOpened"] = ops["drawerOpened"].get<qint64>() + 1;
    return StandinReply::json(Json{{"opened", ops["drawerOpened"]}});
}

StandinReply readScale(StandinState &state, const StandinRequest &, const QStringList &)
{
    // The configured device name alone decides whether there is a scale; the reading itself comes
    // from the operations data.
    if (textAt(state.settings, "scaleDeviceName").isEmpty())
        return StandinReply::error(404, QStringLiteral("No scale is configured"));
    return StandinReply::json(operations(state)["scale"]);
}

StandinReply displayEvent(StandinState &state, const StandinRequest &request, const QStringList &)
{
    const Json *enabled = valueAt(state.settings, "displayEnabled");
    // Only the JSON value true switches the display on. A missing key, the text "true" and the
    // number 1 all count as off, and this is settled before the body is looked at.
    if (!enabled || *enabled != Json(true))
        return StandinReply::error(409, QStringLiteral("The customer display is off"));
    const std::optional<Json> body = objectBody(request);
    if (!body)
        return notAnObject(QStringLiteral("A display event"));
    keepLast(operations(state)["displayEvents"], *body);
    return StandinReply::noContent();
}

StandinReply printImage(StandinState &state, const StandinRequest &request, const QStringList &)
{
    const std::optional<Json> body = objectBody(request);
    if (!body)
        return notAnObject(QStringLiteral("A print request"));
    // With this option a bad character yields an empty array instead of being skipped. Broken
    // base64 therefore fails the signature test below and needs no error of its own.
    const QByteArray image = QByteArray::fromBase64(textAt(*body, "imagePngBase64").toLatin1(),
                                                    QByteArray::AbortOnBase64DecodingErrors);
    // These are the eight bytes a PNG file starts with. The hex escape ends before the P, which is
    // no hex digit. Nothing after the signature is decoded.
    if (!image.startsWith("\x89PNG\r\n\x1a\n")) {
        StandinFieldErrors errors;
        errors.add(QStringLiteral("imagePngBase64"), QStringLiteral("2806"));
        return fieldErrorReply(QStringLiteral("The image is no PNG"), errors);
    }
    // The record keeps the decoded size, not the picture: 400 base64 characters without padding
    // are logged as 300 bytes.
    keepLast(operations(state)["printed"], Json{{"kind", "image"}, {"bytes", image.size()}});
    return StandinReply::json(Json{{"printed", true}});
}

StandinReply debugInfo(StandinState &state, const StandinRequest &, const QStringList &)
{
    Json info = Json::object();
    info["middleware"] = "mw_standin";
    // The fallbacks keep the keys present when a value isn't set. value() works on objects only
    // and throws otherwise, so the device, settings and messaging must be objects here.
    info["serialNumber"] = state.device.value("serialNumber", Json(nullptr));
    info["lpfrUrl"] = state.settings.value("lpfrUrl", Json(nullptr));
    info["journalSize"] = qint64(state.journal.size());
    info["totalCounter"] = state.totalCounter;
    info["fisQueueSize"] = state.messaging.value("fisQueueSize", Json(0));
    info["taxCoreQueueSize"] = state.messaging.value("taxCoreQueueSize", Json(0));
    return StandinReply::json(info);
}

// Merges the object's keys into the GET device reply; a null value removes the key.
// {"applicationLanguage": "en-US"}, {"belowMinAllowed": true, "minAllowedVersion": 130}
StandinReply changeDevice(StandinState &state, const StandinRequest &request, const QStringList &)
{
    const std::optional<Json> body = objectBody(request);
    if (!body)
        return StandinReply::error(400, QStringLiteral("The device changes are a JSON object"));
    // Erasing by key throws on anything but an object, so a null device has to become one before
    // the loop.
    if (!state.device.is_object())
        state.device = Json::object();
    for (auto it = body->begin(); it != body->end(); ++it) {
        // Erasing a key that isn't there does nothing, so a test can remove it twice.
        if (it->is_null())
            state.device.erase(it.key());
        else
            state.device[it.key()] = *it;
    }
    return StandinReply::json(state.device);
}

} // namespace

void MwStandin::addDeviceRoutes()
{
    addStateRoute("GET", QStringLiteral("device"), getDevice);
    // The trailing slash is the whole difference from the route above: identity without it, status
    // with it. Trimming slashes before the lookup would merge the two.
    addStateRoute("GET", QStringLiteral("device/"), getDeviceStatus);
    addStateRoute("GET", QStringLiteral("device/token"), getDeviceToken);
    addStateRoute("GET", QStringLiteral("device/data"), getDeviceData);
    addStateRoute("PATCH", QStringLiteral("device/data"), refreshDeviceData);
    addStateRoute("GET", QStringLiteral("settings"), getSettings);
    // This route is a lambda and not a plain state route because it needs pushToAll, which belongs
    // to the object.
    m_routes.add("POST", QStringLiteral("settings"), [this](const StandinRequest &request, const QStringList &args) {
        // This is a copy, not a reference, because changeSettings alters the settings in place and
        // a reference would show the new value.
        const Json before = m_state.settings.value("vpfrEnabled", Json(false));
        StandinReply reply = changeSettings(m_state, request, args);
        // The mode in force goes out to every link, as the middleware tells its clients.
        const Json after = m_state.settings.value("vpfrEnabled", Json(false));
        // A refused body changes nothing, so it pushes nothing, and neither does sending the same
        // mode again. With the key absent, a first false equals the default and stays silent,
        // while true is announced.
        if (after != before)
            pushToAll(dumpBytes(Json{{"type", "VpfrModeEnabled"}, {"data", after == Json(true)}}));
        return reply;
    });

    // This GET has an effect: each handled request raises the drawer counter by one.
    addStateRoute("GET", QStringLiteral("device/drawer/open"), openDrawer);
    addStateRoute("GET", QStringLiteral("scale"), readScale);
    addStateRoute("POST", QStringLiteral("display/event"), displayEvent);
    addStateRoute("POST", QStringLiteral("device/print"), printImage);
    addStateRoute("GET", QStringLiteral("debug/info"), debugInfo);

    // It goes into m_control, apart from the device's own paths, and changes what GET device
    // answers from then on.
    m_control.add("POST", QStringLiteral("__control/device"),
                  [this](const StandinRequest &request, const QStringList &args) {
                      return changeDevice(m_state, request, args);
                  });
}
