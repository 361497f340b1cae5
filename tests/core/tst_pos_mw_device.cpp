// Device, terminal settings and users against the stand-in.
#include "pos_mw_test_support.h"
#include "core/services/data_service.h"
#include "core/middleware/http_utils.h"
#include "core/middleware/pos_mw_utils.h"
#include "core/prefs/preference_keys.h"

#include <QSignalSpy>
#include <QTest>

using namespace pos_mw_testing;
namespace mw = PosMwUtils;

namespace {

int requestsTo(const MwStandin &standin, const QString &path)
{
    int count = 0;
    for (const StandinRequest &r : standin.receivedRequests())
        count += r.path == path ? 1 : 0;
    return count;
}

// An error record and a plain false both count as no success. The type is asked first because
// std::get would throw on an error record.
bool succeeded(const mw::OrError<bool> &result)
{
    return std::holds_alternative<bool>(result) && std::get<bool>(result);
}

} // namespace

class TstPosMwDevice : public QObject
{
    Q_OBJECT

    std::unique_ptr<StandinSession> m_session;

private Q_SLOTS:
    void init()
    {
        m_session = std::make_unique<StandinSession>();
    }
    void cleanup() { m_session.reset(); }

    // The checks on s.last() refer to the call just above them, so no other request may be put in
    // between.
    void deviceReads()
    {
        StandinSession &s = *m_session;
        const Json status = valueOf(mw::getStatus());
        QCOMPARE(status.at("printerStatus").at("status").get<int>(), 0);
        QCOMPARE(s.last().path, QStringLiteral("device/")); // with the final "/"

        QCOMPARE(rec::text(valueOf(mw::getDevice()), "serialNumber"), QStringLiteral("DEMO0001"));
        QCOMPARE(valueOf(mw::getDebugInfo()).at("journalSize").get<int>(), 0);

        const AuthData auth = valueOf(mw::getDeviceToken());
        QCOMPARE(auth.profile.deviceName, QStringLiteral("Каса 1"));
        // The plain call leaves forceFetch out of the query; it does not send it as false.
        QVERIFY(!s.last().query.hasQueryItem(QStringLiteral("forceFetch")));
        valueOf(mw::getDeviceToken(true));
        QCOMPARE(s.last().query.queryItemValue(QStringLiteral("forceFetch")),
                 QStringLiteral("true"));

        const std::optional<DeviceData> data = valueOf(mw::getDeviceData());
        QVERIFY(data);
        QCOMPARE(data->deviceModel, QStringLiteral("ESIR-PC"));

        QVERIFY(!outcome(mw::fetchDeviceDataFromServer()).error);
        QCOMPARE(s.last().method, QByteArray("PATCH"));
        // The body is the JSON word null, four bytes, not an empty body.
        QCOMPARE(s.last().body, QByteArray("null"));
    }

    void deviceDataIsReadOnlyForStatus200()
    {
        m_session->fault(QStringLiteral("device/data"), "GET", 201,
                         rec::dumpBytes(m_session->standin.state().deviceData));
        QVERIFY(!valueOf(mw::getDeviceData()));
    }

    void fetchDeviceDataFailureThrows()
    {
        // Unlike the read of the same path, which gives an empty value, the PATCH throws, with the
        // message taken from the reply's body.
        m_session->fault(QStringLiteral("device/data"), "PATCH", 503,
                         R"({"message":"server away"})");
        const auto r = outcome(mw::fetchDeviceDataFromServer());
        QVERIFY(r.errorAs<ErrorException>());
        QCOMPARE(r.errorAs<ErrorException>()->errorResponse().message,
                 QStringLiteral("server away"));
    }

    void hasCameraAsksOnceAfterItsFirstSuccess()
    {
        StandinSession &s = *m_session;
        // The remembered answer lives in this object. With nobody answering, mw::hasCamera gives
        // an empty optional, which the service reports as false.
        DataService state;
        s.standin.state().deviceStatus["hasCamera"] = true;
        s.pointAtNothing();
        QVERIFY(!valueOf(mw::hasCamera()));
        QCOMPARE(valueOf(state.hasCamera()), false); // nothing kept
        s.pointAtStandin();
        QCOMPARE(valueOf(state.hasCamera()), true);
        s.standin.state().deviceStatus["hasCamera"] = false;
        QCOMPARE(valueOf(state.hasCamera()), true);
        QCOMPARE(requestsTo(s.standin, QStringLiteral("device/")), 1);
        // The printer status is always read afresh.
        s.standin.state().deviceStatus["printerStatus"]["status"] = 3;
        QCOMPARE(valueOf(mw::getStatus()).at("printerStatus").at("status").get<int>(), 3);
    }

    void hasCameraIsFalseWithoutTheKey()
    {
        m_session->standin.state().deviceStatus.erase("hasCamera");
        // A status without the key is a definite no, not the empty optional of a failed call.
        // Comparing with std::optional(false) keeps the two apart, which a mere QVERIFY of the
        // optional would not show.
        QCOMPARE(valueOf(mw::hasCamera()), std::optional(false));
    }

    void settingsChangeOnlyTheKeysSent()
    {
        StandinSession &s = *m_session;
        // Read before the first change, as the expected result is built from it.
        const auto before = valueOf(mw::getSettings());
        QVERIFY(std::holds_alternative<Json>(before));
        QVERIFY(succeeded(valueOf(mw::setPosName(QStringLiteral("Каса 2")))));
        QCOMPARE(s.lastBody(), Json::parse(R"({"posName":"Каса 2"})"));
        QVERIFY(
            succeeded(valueOf(mw::setLpfrUrl(QStringLiteral("http://127.0.0.1:7556/api/v3/")))));
        QVERIFY(succeeded(valueOf(mw::setSettingsFromMap(Json{{"pinLength", 6}}))));

        // The whole map is compared, with three keys replaced, so a save that dropped or altered
        // another key would show up.
        Json expected = std::get<Json>(before);
        expected["posName"] = "Каса 2";
        expected["lpfrUrl"] = "http://127.0.0.1:7556/api/v3/";
        expected["pinLength"] = 6;
        QCOMPARE(std::get<Json>(valueOf(mw::getSettings())), expected);
    }

    // The state's copy follows a save only once the middleware confirmed it, and then only
    // in the keys sent (one level down under "lpfr" and "printerSettings").
    void stateSettingsFollowOnlyAConfirmedSave()
    {
        StandinSession &s = *m_session;
        DataService state;
        // Attached before setDeviceSettings, so the count of 0 further down covers that call as
        // well as the refused save.
        QSignalSpy changed(&state, &DataService::changed);
        state.setDeviceSettings(Json{{"pinLength", 4},
                                     {"posName", "Каса 1"},
                                     {"lpfr", {{"applicationLanguage", "sr-Cyrl-RS"},
                                               {"smartCardReaderName", "ACS"}}}});
        // A copy of the map, not a view of it, so later changes in the state can be measured
        // against it.
        const Json before = *state.deviceSettings();

        // The two ways a save can go wrong are tried in turn: here the middleware answers and
        // refuses, further down nobody answers. Neither may touch the copy.
        s.fault(QStringLiteral("settings"), "POST", 400, R"({"message":"pinLength out of range"})");
        const MwResult<bool> refused = valueOf(state.saveDeviceSettings(Json{{"pinLength", 6}}));
        QVERIFY(!refused.ok());
        QCOMPARE(refused.error().message, QStringLiteral("pinLength out of range"));
        QCOMPARE(*state.deviceSettings(), before);
        QCOMPARE(changed.count(), 0);

        s.pointAtNothing();
        const MwResult<bool> lost = valueOf(state.saveDeviceSettings(Json{{"pinLength", 6}}));
        QVERIFY(!lost.ok());
        QCOMPARE(*state.deviceSettings(), before);
        s.pointAtStandin();

        // The joined body has pinLength 6 at the top and applicationLanguage "sr-RS" under "lpfr".
        // update replaces whole top-level keys, so joining works this way because the two parts
        // share none.
        Json body = mw_settings::kPinLength.partial(6);
        body.update(mw_settings::kLpfrApplicationLanguage.partial("sr-RS"));
        QVERIFY(valueOf(state.saveDeviceSettings(body)).ok());
        QCOMPARE(s.lastBody(), body);
        Json expected = before;
        expected["pinLength"] = 6;
        // smartCardReaderName was not sent and has to survive, so "lpfr" must be merged and not
        // replaced.
        expected["lpfr"]["applicationLanguage"] = "sr-RS";
        QCOMPARE(*state.deviceSettings(), expected);
        // One signal for a save of two keys, and none from the two that failed.
        QCOMPARE(changed.count(), 1);
    }

    void settingsKeysAreMaskedInLaterLogLines()
    {
        m_session->standin.state().settings["eFakturaApiKey"] = "ef-key-204";
        m_session->standin.state().settings["zelpTerminalApiKey"] = "zelp-key-9";
        // Reading the settings is what makes the masking know these two values, so it has to come
        // before maskedBodyText is asked.
        QVERIFY(std::holds_alternative<Json>(valueOf(mw::getSettings())));
        // The values are found inside free text, with no key names beside them to go by.
        QCOMPARE(HttpUtils::maskedBodyText(QStringLiteral("refused ef-key-204, zelp-key-9")),
                 QStringLiteral("refused ***, ***"));
        // Settings read again without them: the old values are not kept.
        m_session->standin.state().settings.erase("eFakturaApiKey");
        m_session->standin.state().settings.erase("zelpTerminalApiKey");
        QVERIFY(std::holds_alternative<Json>(valueOf(mw::getSettings())));
        // The second read replaced the known values, so a key that is no longer set passes through
        // unmasked.
        QCOMPARE(HttpUtils::maskedBodyText(QStringLiteral("ef-key-204")), QStringLiteral("ef-key-204"));
    }

    void refusedSettingsGiveTheErrorRecord()
    {
        // An array is valid JSON but no map of settings. The refusal comes back as a value, not as
        // an exception.
        const auto r = valueOf(mw::setSettingsFromMap(Json::array()));
        QVERIFY(std::holds_alternative<ErrorResponse>(r));
        QCOMPARE(std::get<ErrorResponse>(r).message,
                 QStringLiteral("The settings must be a JSON object"));
    }

    // The middleware may take long to collect and upload: no time-out.
    void supportReportWaitsAndNamesTheFile()
    {
        StandinSession &s = *m_session;
        // Slower than the scaled default time-out of 1.2 s.
        s.fault(QStringLiteral("device/backup"), "POST", std::nullopt, std::nullopt, 1500);
        QCOMPARE(valueOf(mw::sendSupportReport(QStringLiteral("  printer stuck \n"))),
                 std::optional<QString>(QStringLiteral("support-backup.zip")));
        const Json body = s.lastBody();
        // The description is trimmed at both ends, so "  printer stuck \n" goes out as "printer
        // stuck".
        QCOMPARE(body,
                 Json::parse(R"({"cloud":true,"filename":null,"overwrite":true,)"
                             R"("support":true,"problemDescription":"printer stuck"})"));
        // A text of nothing but white space becomes null, not an empty string.
        QVERIFY(mw::supportReportBody(QStringLiteral(" \t\n")).at("problemDescription").is_null());

        s.fault(QStringLiteral("device/backup"), "POST", 400,
                QByteArray(R"({"message":"Cloud unreachable","statusCode":400})"));
        // A refused report is thrown, so callers need a handler here, where the settings calls
        // return a record.
        const auto refused = outcome(mw::sendSupportReport(QString())).errorAs<ErrorException>();
        QVERIFY(refused);
        QCOMPARE(refused->errorResponse().message, QStringLiteral("Cloud unreachable"));
    }

    void certificateIsTheReplyOrTheErrorRecord()
    {
        StandinSession &s = *m_session;
        s.fault(QStringLiteral("certificate"), "GET", 200,
                QByteArray(R"({"tin":"123456789","name":"Prodavnica 1"})"));
        const mw::OrError<Json> certificate = valueOf(mw::getCertificate());
        QVERIFY(std::holds_alternative<Json>(certificate));
        QCOMPARE(rec::text(std::get<Json>(certificate), "tin"), QStringLiteral("123456789"));
        QCOMPARE(s.last().method, QByteArray("GET"));
        QCOMPARE(s.last().path, QStringLiteral("certificate"));

        // The same endpoint now fails. valueOf still gets a value, since the failure is the other
        // alternative of the result and not an exception.
        s.fault(QStringLiteral("certificate"), "GET", 503,
                QByteArray(R"({"message":"No card","statusCode":503})"));
        const mw::OrError<Json> refused = valueOf(mw::getCertificate());
        QVERIFY(std::holds_alternative<ErrorResponse>(refused));
        QCOMPARE(std::get<ErrorResponse>(refused).message, QStringLiteral("No card"));
    }

    void printSettingsBody_data()
    {
        QTest::addColumn<std::optional<DeviceData>>("data");
        QTest::addColumn<std::optional<bool>>("afterHeader");
        QTest::addColumn<std::optional<bool>>("beforeFooter");
        QTest::addColumn<QString>("body");
        // Without print data its keys are still sent, with empty texts and lists and a null
        // memorandum image. The two cut keys are missing altogether when their optionals are
        // empty.
        QTest::newRow("no print data")
            << std::optional<DeviceData>() << std::optional<bool>() << std::optional<bool>()
            << R"({"receiptHeaderImage":"","receiptHeaderTextLines":[],"receiptFooterImage":"",)"
               R"("receiptFooterTextLines":[],"receiptDiscountText":"","invoiceMemorandumImageBase64":null})";
        DeviceData data;
        data.headerImage = QStringLiteral("SA==");
        // The line break splits the text into two list entries.
        data.headerText = QStringLiteral("Прва\nДруга");
        // A null text has to give an empty list, not a list with one empty line.
        data.footerText = QString();
        data.receiptDiscountText = QStringLiteral("Попуст");
        data.memoImage = QStringLiteral("TQ==");
        // An explicit false still sends its key; only an empty optional leaves it out.
        QTest::newRow("lines split, cut keys when given")
            << std::optional<DeviceData>(data) << std::optional<bool>(true)
            << std::optional<bool>(false)
            << R"({"receiptHeaderImage":"SA==","receiptHeaderTextLines":["Прва","Друга"],)"
               R"("receiptFooterImage":"","receiptFooterTextLines":[],"receiptDiscountText":"Попуст",)"
               R"("invoiceMemorandumImageBase64":"TQ==","receiptCutPaperAfterHeader":true,)"
               R"("receiptCutPaperBeforeFooter":false})";
    }
    void printSettingsBody()
    {
        QFETCH(std::optional<DeviceData>, data);
        QFETCH(std::optional<bool>, afterHeader);
        QFETCH(std::optional<bool>, beforeFooter);
        QFETCH(QString, body);
        QVERIFY(succeeded(valueOf(mw::setSettings(data, afterHeader, beforeFooter))));
        // Compared as text, so the order of the keys counts as well as their values.
        QCOMPARE(rec::dumpText(m_session->lastBody()), body);
    }

    void printDataTravelsBackAndForthUnchanged()
    {
        DeviceData data;
        data.headerImage = QStringLiteral("SA==");
        // Goes out as a list of two lines and has to come back joined by the same line break.
        data.headerText = QStringLiteral("Продавница\nНови Сад");
        data.footerImage = QStringLiteral("Rg==");
        data.footerText = QStringLiteral("Хвала!");
        data.receiptDiscountText = QStringLiteral("Попуст");
        data.memoImage = QStringLiteral("TQ==");
        valueOf(mw::setSettings(data));
        const auto read = valueOf(mw::getPrintSettings());
        QVERIFY(std::holds_alternative<DeviceData>(read));
        QCOMPARE(rec::dumpText(std::get<DeviceData>(read).toJson()), rec::dumpText(data.toJson()));
    }

    void printSettingsWhenTheMiddlewareIsDown()
    {
        // No reply means no status to report: the record has a message but an empty statusCode,
        // unlike a refusal, whose body may name one.
        m_session->pointAtNothing();
        const auto read = valueOf(mw::getPrintSettings());
        QVERIFY(std::holds_alternative<ErrorResponse>(read));
        QVERIFY(std::get<ErrorResponse>(read).message.startsWith(QStringLiteral("Error: ")));
        QVERIFY(!std::get<ErrorResponse>(read).statusCode);
    }

    void users()
    {
        StandinSession &s = *m_session;
        const std::optional<Cashier> first = valueOf(mw::getUser());
        QVERIFY(first);
        QCOMPARE(first->id, qint64(1));
        // The starting number, against which adding and deleting are measured.
        const int count = int(valueOf(mw::getUsers()).size());
        QVERIFY(count >= 2);

        Cashier added;
        added.name = QStringLiteral("Нови Касир");
        added.pin = QStringLiteral("9876");
        added.isAdmin = false;
        const std::optional<Cashier> stored = valueOf(mw::addUser(added)).orNone();
        // The id comes with the stored cashier; the update and both deletes below depend on it.
        QVERIFY(stored && stored->id);
        QCOMPARE(valueOf(mw::getUsers()).size(), count + 1);

        // Only the named field changes.
        Cashier changed = *stored;
        // Name and PIN both differ from the stored cashier, but only the name is listed, so the
        // PIN must still read 9876 afterwards.
        changed.name = QStringLiteral("Преименован");
        changed.pin = QStringLiteral("1111");
        const std::optional<Cashier> renamed
            = valueOf(mw::updateUser(changed, {QStringLiteral("name")})).orNone();
        QCOMPARE(s.last().path, QStringLiteral("users/%1").arg(*stored->id));
        QCOMPARE(s.last().query.queryItemValue(QStringLiteral("properties")),
                 QStringLiteral("name"));
        QVERIFY(renamed);
        QCOMPARE(renamed->name, QStringLiteral("Преименован"));
        QCOMPARE(renamed->pin, QStringLiteral("9876"));
        // No list: the whole cashier, no query.
        QVERIFY(valueOf(mw::updateUser(changed)).ok());
        QVERIFY(s.last().query.isEmpty());
        // Without a list the new PIN goes through as well. The added cashier is expected at the
        // end of the list.
        QCOMPARE(valueOf(mw::getUsers()).last().pin, QStringLiteral("1111"));

        QVERIFY(valueOf(mw::deleteUser(*stored->id)).ok());
        // Deleting the same id again is a failure and not a silent success.
        QVERIFY(!valueOf(mw::deleteUser(*stored->id)).ok());
        QCOMPARE(valueOf(mw::getUsers()).size(), count);
    }

    // The cashier travels with its PIN, but no log line shows it, refused or not.
    void aCashiersPinNeverReachesTheLog()
    {
        // Has to exist before the first call, or that call's lines would be missed.
        LogCapture log;
        Cashier taken;
        taken.name = QStringLiteral("Други");
        taken.pin = QStringLiteral("2345"); // another cashier's
        const MwResult<Cashier> refused = valueOf(mw::addUser(taken));
        QVERIFY(!refused.ok());
        // The reply repeats the PIN, so the log must hide it in what comes back as well as in what
        // is sent.
        m_session->fault(QStringLiteral("users"), "POST", 500, R"({"message":"down","pin":"8642"})");
        taken.pin = QStringLiteral("8642");
        QVERIFY(!valueOf(mw::addUser(taken)).ok());
        // With no lines captured the loop below would pass without checking anything.
        QVERIFY(!log.lines.isEmpty());
        for (const QString &line : std::as_const(log.lines)) {
            QVERIFY2(!line.contains(QLatin1String("2345")), qPrintable(line));
            QVERIFY2(!line.contains(QLatin1String("8642")), qPrintable(line));
        }
    }

    void refusedUsersGiveNothing()
    {
        Cashier bad;
        bad.name = QStringLiteral("Без ПИН-а");
        // Letters make this PIN invalid, so the refusal does not depend on which cashiers exist.
        bad.pin = QStringLiteral("12ab");
        const MwResult<Cashier> refused = valueOf(mw::addUser(bad));
        QVERIFY(!refused.ok());
        // The outcome tells a refusal from a lost request, which ok() alone does not.
        QCOMPARE(refused.outcome(), HttpOutcome::answered);
        m_session->pointAtNothing();
        QVERIFY(!valueOf(mw::getUser()));
        // The list is empty when nobody answers, so a caller cannot tell this from a middleware
        // without users.
        QVERIFY(valueOf(mw::getUsers()).isEmpty());
    }
};

// Runs the tests under a QCoreApplication, with an event loop but no GUI; the moc include below
// supplies the code for the Q_OBJECT class defined in this .cpp.
QTEST_GUILESS_MAIN(TstPosMwDevice)
#include "tst_pos_mw_device.moc"
