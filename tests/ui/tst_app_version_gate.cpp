// The app-version gate against the stand-in's device reply.
#include "core/localization/localization.h"
#include "mw_standin.h"
#include "support/test_standin.h"
#include "core/services/data_service.h"
#include "ui/utils/app_version_gate.h"
#include "core/platform/env_config.h"
#include "core/middleware/http_utils.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/widgets/primitives/kit_button.h"
#include "ui/dialogs/yes_no_dialog.h"
#include "support/widget_parts.h"

#include <QTest>

#include <memory>

namespace {

// What the gate answered, shared between test and coroutine. result counts once done is true;
// until then it is just the initial false.
struct Outcome
{
    bool done = false;
    bool result = false;
};

// Runs the gate without waiting for it; the test answers the dialog meanwhile.
std::shared_ptr<Outcome> startGate(QWidget *context, bool startup)
{
    auto outcome = std::make_shared<Outcome>();
    // Context, flag and outcome are passed as parameters because captures would die with the
    // temporary lambda while the gate still waits for its reply or dialog.
    [](QWidget *c, bool s, std::shared_ptr<Outcome> o) -> QCoro::Task<> {
        try {
            o->result = co_await checkAppVersionGate(c, s);
        } catch (...) {
            // An exception counts as a refusal. Tests that expect true therefore also prove that
            // the gate dealt with the failure itself.
            o->result = false;
        }
        // Set after the try block, so an exception also ends the waiting and the test fails on the
        // result instead of timing out.
        o->done = true;
    }(context, startup, outcome);
    return outcome;
}

// Finds the dialog by its object name, so another YesNoDialog in the window is not mistaken for
// it. Gives null when the gate has not asked, which the tests use both to wait and to prove
// silence.
YesNoDialog *gateDialog(QWidget *window)
{
    return window->findChild<YesNoDialog *>(QStringLiteral("appVersionGate"));
}

// The cashier's answer to the gate's dialog.
enum class Press { Nothing, Confirm, Cancel };

} // namespace

// Lets QTest keep Press in a data column and fetch it again. It has to stand at global scope,
// outside the unnamed namespace.
Q_DECLARE_METATYPE(Press)

class TstAppVersionGate : public QObject
{
    Q_OBJECT

    MwStandin *m_standin = nullptr;
    QWidget *m_window = nullptr;

    // Resets the server, then lays the changes over its device reply. A null removes the field and
    // other values replace it: {"versionCode":null} gives a reply without versionCode, not one
    // holding null.
    void setDevice(const Json &changes)
    {
        m_standin->reset();
        for (auto it = changes.begin(); it != changes.end(); ++it) {
            if (it->is_null())
                m_standin->state().device.erase(it.key());
            else
                m_standin->state().device[it.key()] = *it;
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_standin = new TestShopStandin(this);
        // Listening comes before baseUrl() is read, and the address is set both in EnvConfig and
        // in HttpUtils before a gate runs.
        QVERIFY(m_standin->listen());
        EnvConfig::setForTests({{"MW_API_URL", m_standin->baseUrl().toString()}});
        HttpUtils::setBaseUrl(m_standin->baseUrl().toString());
        Localization::instance()->setLocale("en-US");
        m_window = new QWidget;
        m_window->resize(900, 700);
        m_window->show();
        ModalLayer::setRootWindow(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }
    void init()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // DataService is one instance for the whole program, so versions stored by an earlier test
        // would otherwise be seen by the next.
        DataService::instance()->setDeviceData(Json::object());
    }

    void verdicts_data()
    {
        QTest::addColumn<QByteArray>("device");   // changes to the device reply
        QTest::addColumn<bool>("startup");
        QTest::addColumn<Press>("press");          // the answer to the dialog
        QTest::addColumn<int>("buttons");          // buttons the dialog shows (0: no dialog)
        QTest::addColumn<QStringList>("textHas");
        QTest::addColumn<bool>("result");
        // Both flags are set and the minimum wins: one button, and even pressing it gives false.
        // The text must name the installed version 120 and the required 130.
        QTest::newRow("below the minimum blocks")
            << QByteArray(R"({"belowMinAllowed":true,"belowMinRecommended":true,"versionCode":120,"minAllowedVersion":130})")
            << false << Press::Confirm << 1 << QStringList{"120", "130"} << false;
        // The null removes versionCode from the reply, and the text then shows empty parentheses
        // where the version would be. Confirming lets the action go on.
        QTest::newRow("below the recommended, continue")
            << QByteArray(R"({"belowMinRecommended":true,"versionCode":null})") << false << Press::Confirm << 2
            << QStringList{"()"} << true;
        QTest::newRow("below the recommended, cancel")
            << QByteArray(R"({"belowMinRecommended":true,"minRecommendedVersion":"105"})") << false << Press::Cancel
            << 2 << QStringList{"105", "100"} << false;
        // The flag is a JSON string here, not a boolean, so the gate must neither ask nor block.
        QTest::newRow("a text true is not true") << QByteArray(R"({"belowMinAllowed":"true"})") << false << Press::Nothing
                                                 << 0 << QStringList{} << true;
        QTest::newRow("up to date") << QByteArray(R"({})") << false << Press::Nothing << 0 << QStringList{} << true;
        // The same block as in the first row still shows its one button, but with startup set the
        // result is true.
        QTest::newRow("at start-up the answer does not count")
            << QByteArray(R"({"belowMinAllowed":true,"minAllowedVersion":130})") << true << Press::Confirm << 1
            << QStringList{"130"} << true;
    }
    void verdicts()
    {
        QFETCH(QByteArray, device);
        QFETCH(bool, startup);
        QFETCH(Press, press);
        QFETCH(int, buttons);
        QFETCH(QStringList, textHas);
        QFETCH(bool, result);
        setDevice(Json::parse(device.toStdString()));
        auto outcome = startGate(m_window, startup);
        if (buttons > 0) {
            QTRY_VERIFY(gateDialog(m_window));
            YesNoDialog *dialog = gateDialog(m_window);
            QCOMPARE(dialog_parts::buttons(dialog).size(), buttons);
            const QString text = dialog_parts::text(dialog);
            for (const QString &part : textHas)
                QVERIFY2(text.contains(part), qPrintable(text));
            // The gate must still be waiting for the answer while its dialog is open.
            QVERIFY(!outcome->done);
            KitButton *button = press == Press::Cancel ? dialog_parts::cancelButton(dialog)
                                                       : dialog_parts::confirmButton(dialog);
            QTest::mouseClick(button, Qt::LeftButton);
        }
        // Rows with 0 buttons come straight here. A dialog opened against expectation would stay
        // unanswered, so done would remain false and this wait would fail.
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->result, result);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!gateDialog(m_window));
    }

    void versionsAreCopiedToTheDeviceData()
    {
        setDevice(Json{{"minAllowedVersion", 90}});
        // Put in place beforehand to show that the gate removes a stored version the reply lacks,
        // besides writing the 90 it does contain.
        DataService::instance()->setDeviceData(Json{{"minRecommendedVersion", 95}});
        auto outcome = startGate(m_window, false);
        QTRY_VERIFY(outcome->done);
        QCOMPARE(DataService::instance()->deviceData().value("minAllowedVersion", 0), 90);
        QVERIFY(!DataService::instance()->deviceData().contains("minRecommendedVersion")); // absent stays absent
    }

    void unreachableMiddlewareLetsTheActionGoOn()
    {
        DataService::instance()->setDeviceData(Json{{"minAllowedVersion", 90}});
        StandinFault fault;
        fault.path = "device";
        fault.status = 500;
        m_standin->addFault(fault);
        auto outcome = startGate(m_window, false);
        QTRY_VERIFY(outcome->done);
        // True with startup false, so it is the failed request that lets the action pass, not the
        // start-up rule.
        QVERIFY(outcome->result);
        // A failed request must leave the stored versions as they were: the 90 survives, whereas a
        // reply without the field would have removed it.
        QCOMPARE(DataService::instance()->deviceData().value("minAllowedVersion", 0), 90);
        QVERIFY(!gateDialog(m_window));
    }

    void aScreenNoLongerShownIsStopped()
    {
        setDevice(Json{{"belowMinRecommended", true}});
        // Not shown at any time, so the gate must answer false without asking, although the reply
        // would call for a dialog. It lives on the stack and the coroutine holds a plain pointer
        // to it, so the test waits for done before it goes out of scope.
        QWidget hidden;
        auto outcome = startGate(&hidden, false);
        QTRY_VERIFY(outcome->done);
        QVERIFY(!outcome->result);
        QVERIFY(!gateDialog(m_window));
    }
};

QTEST_MAIN(TstAppVersionGate)
#include "tst_app_version_gate.moc"
