// The device and fiscal-processor forms against the stand-in: the exact bodies the payment
// terminal, scale and customer display post, the serial numbering of each, secrets sent
// only when typed anew, the virtual processor's mode taken only once accepted, and the
// fiscal processor's address saved as a transaction (probe, restore, PIN entry).
#include "support/dialog_test_case.h"

#include "core/localization/localization.h"
#include "core/middleware/http_utils.h"
#include "core/platform/file_picking.h"
#include "core/prefs/preference_keys.h"
#include "support/scripted_file_chooser.h"
#include "support/test_support.h"
#include "support/test_cashiers.h"
#include "ui/widgets/primitives/kit_button.h"
#include "ui/widgets/settings/customer_display_setup.h"
#include "ui/widgets/settings/lpfr_url_form.h"
#include "ui/widgets/settings/pt_setup.h"
#include "ui/widgets/settings/scale_setup.h"
#include "ui/widgets/settings/vpfr_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

using test_cashiers::admin;

} // namespace

class TstDeviceSettings : public DialogTestCase
{
    Q_OBJECT

    QList<Json> settingsPosts() const
    {
        // Bodies are kept in the order received, so last() is the latest save, and comparing the
        // whole list also proves that no extra post went out.
        QList<Json> out;
        for (const StandinRequest &r : m_session->standin.receivedRequests())
            if (r.path == u"settings" && r.method == "POST")
                out.append(Json::parse(r.body.toStdString()));
        return out;
    }
    Json &middleware() { return m_session->standin.state().settings; }
    // Chooses an entry as a user would, by its label. A failed check inside this helper ends the
    // helper and marks the test failed, but the calling test runs on.
    void pick(QWidget *form, const QString &name, const QString &text)
    {
        auto *combo = form->findChild<QComboBox *>(name);
        QVERIFY2(combo, qPrintable(name));
        // findText() gives -1 when no entry has the label; passed on to setCurrentIndex(), that
        // would clear the choice instead of making one.
        const int index = combo->findText(text);
        QVERIFY2(index >= 0, qPrintable(text));
        combo->setCurrentIndex(index);
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex(), so it
        // is raised by hand for handlers that listen to it.
        Q_EMIT combo->activated(index);
    }
    void tick(QWidget *form, const QString &name, bool on)
    {
        auto *box = form->findChild<QCheckBox *>(name);
        QVERIFY2(box, qPrintable(name));
        // click() does nothing on a disabled box, so a disabled one has to fail here and not later
        // as a puzzling value in the posted body.
        QVERIFY2(box->isEnabled(), qPrintable(name));
        // A click toggles, so a box already in the wanted state is left alone; clicking it would
        // turn it the other way.
        if (box->isChecked() != on)
            box->click();
    }
    static bool shown(QWidget *form, const QString &name)
    {
        // isVisibleTo() asks whether the widget would show if the form did, so the forms need not
        // be put on screen. A name without a widget counts as not shown.
        auto *widget = form->findChild<QWidget *>(name);
        return widget && widget->isVisibleTo(form);
    }
    QStringList toasts() const { return m_ui->texts(ScriptedUiBridge::Kind::Toast); }
    QStringList alerts() const { return m_ui->texts(ScriptedUiBridge::Kind::Alert); }
    // The local copy as the stand-in now holds it, with changes.
    void useSettings(const Json &changes)
    {
        for (auto it = changes.begin(); it != changes.end(); ++it)
            middleware()[it.key()] = it.value();
        ds->setDeviceSettings(middleware());
    }

private Q_SLOTS:
    // setUpDialogs() comes first because the lines after it use ds and m_session.
    void init()
    {
        setUpDialogs();
        ds->signIn(admin());
        ds->setDeviceSettings(middleware());
        // Cleared last, so settingsPosts() holds what the test itself caused and nothing from the
        // setup.
        m_session->standin.clearReceived();
    }
    void cleanup() { tearDownDialogs(); }

    // ---- payment terminal ----

    void theTerminalSwitchPostsTheEmptyDeviceEitherWay_data()
    {
        QTest::addColumn<bool>("on");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }
    // Both rows expect the same single body, so turning the terminal on sends the emptied name
    // too, although "Verifone V240m" is stored. The device is posted again by a later confirm.
    void theTerminalSwitchPostsTheEmptyDeviceEitherWay()
    {
        QFETCH(bool, on);
        // Preset to the opposite of the wanted state, because the click below toggles it: for the
        // row "on" it goes from false to true.
        pref::kPrefPtEnabled.set(*m_prefs, !on);
        useSettings({{"eftPosDeviceName", "Verifone V240m"}});
        PtSetup form(ds, m_window.get());
        // The spy is attached before the click, so the signal cannot slip by before anyone
        // listens.
        QSignalSpy posted(&form, &PtSetup::switchPosted);
        form.findChild<QCheckBox *>(QStringLiteral("switch_usePt"))->click();
        QVERIFY(posted.wait());
        // The signal's first argument tells whether the post was accepted.
        QCOMPARE(posted.first().first().toBool(), true);
        QCOMPARE(pref::kPrefPtEnabled.isOn(*m_prefs), on);
        QCOMPARE(settingsPosts(), QList<Json>{Json::parse(R"({"eftPosDeviceName": ""})")});
        // The chosen device stays in the form: a confirm with the switch on posts it again.
        if (on) {
            // apply() is a coroutine; waitFor() runs the event loop until it has finished and
            // gives its result.
            QVERIFY(QCoro::waitFor(form.apply()));
            QCOMPARE(settingsPosts().last().at("eftPosDeviceName"), Json("Verifone V240m"));
        }
    }

    // The switch is a local preference that does not depend on the answer: the post fails and a
    // message is shown, yet the preference still ends up on.
    void aRefusedSwitchPostSaysSo()
    {
        // A fault answers one matching request and is then used up, which is why tests can retry
        // on the same form and succeed.
        m_session->fault(QStringLiteral("settings"), "POST", 500);
        PtSetup form(ds, m_window.get());
        QSignalSpy posted(&form, &PtSetup::switchPosted);
        form.findChild<QCheckBox *>(QStringLiteral("switch_usePt"))->click();
        QVERIFY(posted.wait());
        QCOMPARE(posted.first().first().toBool(), false);
        QCOMPARE(toasts(), QStringList{l10n::tr(QStringLiteral("genericError"))});
        QVERIFY(pref::kPrefPtEnabled.isOn(*m_prefs)); // the switch keeps the new state
    }

    // Six keys are missing from the stored settings. The body fills them in key by key: empty text
    // for baud rate and data bits, true for the three flags, and no credentials key at all.
    void theTerminalConfirmPostsEveryKeyWithItsAbsentValue()
    {
        pref::kPrefPtEnabled.set(*m_prefs, true);
        Json copy = middleware();
        for (const char *key : {"eftPosDeviceRs232BaudRate", "eftPosDeviceRs232DataBits", "eftPosKeepAlive",
                                "eftPosPrint", "eftPosInternalPrint", "eftPosCredentials"})
            copy.erase(key);
        copy["eftPosDeviceName"] = "Ingenico Move/5000";
        copy["eftPosDeviceRs232Parity"] = 2;
        middleware() = copy;
        ds->setDeviceSettings(copy);
        PtSetup form(ds, m_window.get());
        // The box shows unticked for the absent key, while the body expected below carries true:
        // what is shown and what is posted for an absent flag are different values.
        QVERIFY(!form.findChild<QCheckBox *>(QStringLiteral("eftPosKeepAlive"))->isChecked());
        QVERIFY(!shown(&form, QStringLiteral("eftPosCredentials")));
        // The edit under test: the label "1.5" becomes the stored number 3 in the terminal's
        // numbering.
        pick(&form, QStringLiteral("eftPosDeviceRs232StopBits"), QStringLiteral("1.5"));
        QVERIFY(QCoro::waitFor(form.apply()));
        const Json expected = Json::parse(R"({"eftPosDeviceName": "Ingenico Move/5000", "eftPosProtocol": "",
            "eftPosDeviceRs232BaudRate": "", "eftPosDeviceRs232DataBits": "", "eftPosDeviceRs232Parity": 2,
            "eftPosDeviceRs232StopBits": 3, "eftPosDeviceRs232HardwareFlowControl": 0,
            "eftPosKeepAlive": true, "eftPosPrint": true, "eftPosInternalPrint": true})");
        // The objects are compared whole, so one key too many fails the test just as a missing one
        // does.
        QCOMPARE(settingsPosts(), QList<Json>{expected});
        // Only now, confirmed, does the local copy take the edit.
        QCOMPARE(mw_settings::kEftPosDeviceRs232StopBits.get(ds->deviceSettings()), std::optional<qint64>(3));
    }

    // Two forms are used in turn: the first is confirmed untouched and must leave the stored
    // secret alone, the second has a new one typed in and must send it.
    void theBuiltInTerminalTakesCredentialsOnlyWhenTypedAnew()
    {
        pref::kPrefPtEnabled.set(*m_prefs, true);
        useSettings({{"eftPosDeviceName", "Internal"}, {"eftPosCredentials", "TERM-SECRET-1"}});
        PtSetup form(ds, m_window.get());
        auto *field = form.findChild<QLineEdit *>(QStringLiteral("eftPosCredentials"));
        // The device "Internal" swaps the rows of the form: the credentials field appears and the
        // serial settings go.
        QVERIFY(shown(&form, QStringLiteral("eftPosCredentials")));
        QVERIFY(!shown(&form, QStringLiteral("eftPosDeviceRs232BaudRate")));
        QCOMPARE(field->echoMode(), QLineEdit::Password);
        QVERIFY(field->text().isEmpty()); // the stored secret is never read back into the form
        QVERIFY(QCoro::waitFor(form.apply()));
        // Leaving the key out is what keeps the secret. An untouched field is empty, so posting
        // its text would overwrite TERM-SECRET-1.
        QVERIFY(!settingsPosts().last().contains("eftPosCredentials"));
        QCOMPARE(middleware().at("eftPosCredentials"), Json("TERM-SECRET-1"));

        PtSetup again(ds, m_window.get());
        auto *typed = again.findChild<QLineEdit *>(QStringLiteral("eftPosCredentials"));
        typed->setFocus();
        // Real key events are used because QLineEdit emits textEdited for typing but not for
        // setText().
        QTest::keyClicks(typed, QStringLiteral("NEW-2"));
        // Capturing starts just before the save, so the lines written while the secret is posted
        // are the ones searched.
        pos_mw_testing::LogCapture log;
        QVERIFY(QCoro::waitFor(again.apply()));
        QCOMPARE(settingsPosts().last().at("eftPosCredentials"), Json("NEW-2"));
        QVERIFY(!log.lines.join(u'\n').contains(QStringLiteral("NEW-2")));
    }

    // A confirm with nothing to save still returns true, which lets the page close.
    void withTheSwitchOffConfirmOnlyCloses()
    {
        pref::kPrefPtEnabled.set(*m_prefs, false);
        PtSetup form(ds, m_window.get());
        // The device choice and the serial fields are locked while the switch is off, so there is
        // no edit that a confirm could lose.
        QVERIFY(!form.findChild<QComboBox *>(QStringLiteral("choice_eftPosDeviceName"))->isEnabled());
        QVERIFY(!form.findChild<QComboBox *>(QStringLiteral("eftPosDeviceRs232BaudRate"))->isEnabled());
        QVERIFY(QCoro::waitFor(form.apply()));
        QVERIFY(settingsPosts().isEmpty());
        QVERIFY(toasts().isEmpty()); // nothing was saved, so nothing says it was
    }

    // ---- the three serial numberings ----

    void eachFormStoresItsOwnSerialNumbering_data()
    {
        QTest::addColumn<int>("form"); // 0 terminal, 1 scale, 2 display
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("stopLabel");
        QTest::addColumn<int>("stopStored");
        QTest::addColumn<QString>("parityLabel");
        QTest::addColumn<int>("parityStored");
        // The numberings part at the stop bits: the terminal and the scale store 1.5 as 3, the
        // display stores it as 2. For 2 the terminal stores 2 and the display 3. The parity
        // numbers run None 0, Odd 1, Even 2, Mark 3, Space 4 over the rows.
        QTest::newRow("terminal 1.5") << 0 << "eftPosDeviceRs232" << "1.5" << 3 << "Mark" << 3;
        QTest::newRow("terminal 2") << 0 << "eftPosDeviceRs232" << "2" << 2 << "Odd" << 1;
        QTest::newRow("scale 1.5") << 1 << "scaleDeviceRs232" << "1.5" << 3 << "Space" << 4;
        QTest::newRow("display 1.5") << 2 << "customerDisplayDeviceRs232" << "1.5" << 2 << "Even" << 2;
        QTest::newRow("display 2") << 2 << "customerDisplayDeviceRs232" << "2" << 3 << "None" << 0;
    }
    void eachFormStoresItsOwnSerialNumbering()
    {
        QFETCH(int, form);
        QFETCH(QString, prefix);
        QFETCH(QString, stopLabel);
        QFETCH(int, stopStored);
        QFETCH(QString, parityLabel);
        QFETCH(int, parityStored);
        pref::kPrefPtEnabled.set(*m_prefs, true);
        pref::kPrefScaleEnabled.set(*m_prefs, true);
        // A known terminal and a known display are stored and switched on beforehand, because
        // tick() refuses a disabled box and the serial fields depend on the chosen device.
        useSettings({{"eftPosDeviceName", "Ingenico Move/5000"}, {"displayEnabled", true},
                     {"displayHandler", "EscPosDisplay"}, {"displayDeviceName", "Birch DSP-V9"},
                     {"displayProtocol", "EscPos"}});
        std::unique_ptr<SettingsPage> page;
        if (form == 0)
            page = std::make_unique<PtSetup>(ds, m_window.get());
        else if (form == 1)
            page = std::make_unique<ScaleSetup>(ds, m_window.get());
        else
            page = std::make_unique<CustomerDisplaySetup>(ds, m_window.get());
        pick(page.get(), prefix + QStringLiteral("StopBits"), stopLabel);
        pick(page.get(), prefix + QStringLiteral("Parity"), parityLabel);
        pick(page.get(), prefix + QStringLiteral("BaudRate"), QStringLiteral("19200"));
        tick(page.get(), prefix + QStringLiteral("HardwareFlowControl"), true);
        QVERIFY(QCoro::waitFor(page->apply()));
        // The display's widgets and its posted keys have different prefixes: the field
        // customerDisplayDeviceRs232StopBits is sent as displayDeviceRs232StopBits. The other two
        // forms use one prefix for both.
        const QString stored = form == 2 ? QStringLiteral("displayDeviceRs232") : prefix;
        const Json body = settingsPosts().last();
        QCOMPARE(body.at((stored + QStringLiteral("StopBits")).toStdString()), Json(stopStored));
        QCOMPARE(body.at((stored + QStringLiteral("Parity")).toStdString()), Json(parityStored));
        // The rate is picked as the text "19200" but must go out as a number; likewise the ticked
        // flow control box goes out as 1, not as true.
        QCOMPARE(body.at((stored + QStringLiteral("BaudRate")).toStdString()), Json(19200));
        QCOMPARE(body.at((stored + QStringLiteral("HardwareFlowControl")).toStdString()), Json(1));
    }

    // ---- customer display ----

    void theDisplayPostsAllTwelveKeysAndKeepsTheCopyOnARefusal()
    {
        // A handler and a name that no known display has, so the form starts with nothing chosen,
        // and the body expected below sends both emptied.
        useSettings({{"displayEnabled", false}, {"displayHandler", "nobody"}, {"displayDeviceName", "gone"}});
        Json copy = middleware();
        // The three keys are erased from the local copy alone. The 20 columns, 2 rows and empty
        // protocol in the expected body are therefore the form's own defaults.
        for (const char *key : {"displayTextCols", "displayTextRows", "displayProtocol"})
            copy.erase(key);
        ds->setDeviceSettings(copy);
        CustomerDisplaySetup form(ds, m_window.get());
        // Nothing matches the stored display: only the display choice shows.
        QVERIFY(!shown(&form, QStringLiteral("choice_displayProtocol")));
        QVERIFY(!shown(&form, QStringLiteral("customerDisplayDeviceRs232BaudRate")));
        m_session->fault(QStringLiteral("settings"), "POST", 500);
        QVERIFY(!QCoro::waitFor(form.apply()));
        // A refused save must leave the local copy exactly as it was, or the program would go on
        // with settings the middleware does not have.
        QCOMPARE(*ds->deviceSettings(), copy);
        QCOMPARE(alerts(), QStringList{l10n::tr(QStringLiteral("genericError"))});
        // The same form is confirmed again. The fault is used up, so this post is accepted.
        QVERIFY(QCoro::waitFor(form.apply()));
        const Json expected = Json::parse(R"({"displayEnabled": false, "displayHandler": "", "displayDeviceName": "",
            "displayProtocol": "", "displayTextCols": 20, "displayTextRows": 2, "displayTextCodePage": "",
            "displayDeviceRs232BaudRate": 9600, "displayDeviceRs232DataBits": 8, "displayDeviceRs232Parity": 0,
            "displayDeviceRs232StopBits": 1, "displayDeviceRs232HardwareFlowControl": 0})");
        QCOMPARE(settingsPosts().last(), expected);
        // The counterpart of the check after the refusal: once the post is accepted, the emptied
        // handler does reach the local copy.
        QCOMPARE(mw_settings::kDisplayHandler.get(ds->deviceSettings()), std::optional<QString>(QString()));
    }

    // A display may offer no protocols. The protocol list then stays empty, but the serial fields
    // still appear and the confirm goes through with the handler filled in.
    void aDisplayWithoutProtocolsIsChosenWithoutOne()
    {
        useSettings({{"displayEnabled", true}});
        CustomerDisplaySetup form(ds, m_window.get());
        pick(&form, QStringLiteral("choice_displayDevice"), QStringLiteral("Бокс без протокола"));
        QVERIFY(shown(&form, QStringLiteral("customerDisplayDeviceRs232BaudRate")));
        QVERIFY(form.findChild<QComboBox *>(QStringLiteral("choice_displayProtocol"))->count() == 0);
        QVERIFY(QCoro::waitFor(form.apply()));
        QCOMPARE(settingsPosts().last().at("displayHandler"), Json("NoProtocolDisplay"));
        QCOMPARE(settingsPosts().last().at("displayProtocol"), Json(""));
    }

    // The box follows the switch on the form, not the stored displayEnabled: it unlocks on the
    // click, before anything is saved.
    void theFlowControlBoxFollowsTheFormsSwitch()
    {
        useSettings({{"displayEnabled", false}, {"displayHandler", "EscPosDisplay"},
                     {"displayDeviceName", "Birch DSP-V9"}, {"displayProtocol", "EscPos"}});
        CustomerDisplaySetup form(ds, m_window.get());
        auto *flow = form.findChild<QCheckBox *>(QStringLiteral("customerDisplayDeviceRs232HardwareFlowControl"));
        QVERIFY(!flow->isEnabled());
        form.findChild<QCheckBox *>(QStringLiteral("switch_useCustomerDisplay"))->click();
        QVERIFY(flow->isEnabled());
        // A protocol with a text size shows the two fields with their defaults.
        QCOMPARE(form.findChild<QLineEdit *>(QStringLiteral("customerDisplayTextCols"))->text(), QStringLiteral("20"));
    }

    // ---- virtual fiscal processor ----

    void aRefusedModeNeverShowsAsActive()
    {
        // The form reads its settings after construction, and the answer arrives through the event
        // loop, so a spy attached on the next line is in time. Acting before loaded would mean
        // editing a form that is not filled yet.
        VpfrForm form(ds, m_window.get());
        QSignalSpy loaded(&form, &VpfrForm::loaded);
        QVERIFY(loaded.wait());
        form.findChild<QCheckBox *>(QStringLiteral("switch_useVpfr"))->click();
        m_session->fault(QStringLiteral("settings"), "POST", 400);
        QVERIFY(!QCoro::waitFor(form.apply()));
        // The box on the form is ticked, but the local copy must still say off, because the rest
        // of the program goes by that copy.
        QVERIFY(!mw_settings::kVpfrEnabled.isOn(ds->deviceSettings()));
        QCOMPARE(alerts(), QStringList{l10n::tr(QStringLiteral("vpfrError"))});
    }

    void anAcceptedModeReadsTheStatusAndAsksForARestartOnce()
    {
        VpfrForm form(ds, m_window.get());
        QSignalSpy loaded(&form, &VpfrForm::loaded);
        QVERIFY(loaded.wait());
        form.findChild<QCheckBox *>(QStringLiteral("switch_useVpfr"))->click();
        // The box is worded as a negative: ticking disableLpfrStart posts runLpfr as false.
        form.findChild<QCheckBox *>(QStringLiteral("disableLpfrStart"))->click();
        QVERIFY(QCoro::waitFor(form.apply()));
        QCOMPARE(settingsPosts().last(), Json::parse(R"({"vpfrEnabled": true, "runLpfr": false})"));
        QVERIFY(mw_settings::kVpfrEnabled.isOn(ds->deviceSettings()));
        // The status is read as part of the accepted save, so it is already there when apply()
        // returns.
        QCOMPARE(ds->lpfrStatus()->model, std::optional<QString>(QStringLiteral("VPFR")));
        QCOMPARE(alerts(), QStringList{l10n::tr(QStringLiteral("restartToApplyNewSettings"))});
        // A second confirm succeeds too but must not ask for the restart again, so the count of
        // alerts stays at one.
        QVERIFY(QCoro::waitFor(form.apply()));
        QCOMPARE(alerts().size(), 1);
    }

    void secretsAreSentOnlyWhenTypedAnew()
    {
        middleware()["vpfrClientCertificatePassword"] = "OLD-PASS";
        middleware()["vpfrPac"] = "OLDPAC";
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("klijent.pfx"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("PFX-BYTES");
        // Closed before the form reads the file, so that the written bytes are really on disk and
        // not still in the buffer.
        file.close();
        ScriptedFileChooser chooser;
        chooser.answerWith(path);
        VpfrForm form(ds, m_window.get());
        QSignalSpy loaded(&form, &VpfrForm::loaded);
        QVERIFY(loaded.wait());
        auto *pac = form.findChild<QLineEdit *>(QStringLiteral("vpfrPac"));
        QVERIFY(pac->text().isEmpty());
        QCOMPARE(pac->echoMode(), QLineEdit::Password);
        // body() gives what a confirm would send, so the three secrets can be checked for absence
        // before anything is typed or posted.
        QVERIFY(!form.body().contains("vpfrPac"));
        QVERIFY(!form.body().contains("vpfrClientCertificatePassword"));
        QVERIFY(!form.body().contains("vpfrClientCertificateBase64"));
        pac->setFocus();
        // Typed with blanks around it to show the trimming: " NEWPAC " is posted as "NEWPAC".
        QTest::keyClicks(pac, QStringLiteral(" NEWPAC "));
        QCoro::waitFor(form.chooseCertificate());
        // The button shows the bare file name, without the folder.
        QCOMPARE(form.findChild<KitButton *>(QStringLiteral("vpfrCertificate"))->text(), QStringLiteral("klijent.pfx"));
        pos_mw_testing::LogCapture log;
        QVERIFY(QCoro::waitFor(form.apply()));
        const Json posted = settingsPosts().last();
        QCOMPARE(posted.at("vpfrPac"), Json("NEWPAC"));
        QCOMPARE(posted.at("vpfrClientCertificateBase64"), Json(QByteArray("PFX-BYTES").toBase64().toStdString()));
        // Changing two of the secrets must not drag the third along: the password was not typed,
        // so its key stays out and OLD-PASS is kept.
        QVERIFY(!posted.contains("vpfrClientCertificatePassword"));
        const QString logged = log.lines.join(u'\n');
        QVERIFY(!logged.contains(QStringLiteral("NEWPAC")));
        // The certificate is looked for in its Base64 form, since that is how the body carries it.
        QVERIFY(!logged.contains(QString::fromLatin1(QByteArray("PFX-BYTES").toBase64())));
    }

    // ---- the fiscal processor's address ----

    void theAddressSaveIsATransaction_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("inForce");   // the stand-in's address afterwards
        QTest::addColumn<int>("posts");         // lpfrUrl posts, the restore included
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("alert");
        QTest::addColumn<bool>("closes");
        const QString old = QStringLiteral("http://127.0.0.1:7555/api/v3/");
        const QString other = QStringLiteral("http://127.0.0.1:7556/api/v3/");
        // The counts follow the steps of a save. An accepted address needs one post. An address
        // that is refused, or that does not answer the probe, needs two: the new one and the old
        // one put back. Blanks alone are stopped before the first post.
        QTest::newRow("accepted and answering") << QStringLiteral("  ") + other + QStringLiteral(" ") << other << 1
                                                << QString() << QString() << true;
        QTest::newRow("refused: no URL") << QStringLiteral("fiskal") << old << 2 << QStringLiteral("errorUrlFormat")
                                         << QString() << false;
        QTest::newRow("probe fails: the old address is back")
            << QStringLiteral("http://10.9.9.9:7555/api/v3/") << old << 2 << QString() << QStringLiteral("errorUrlFormat")
            << false;
        QTest::newRow("blank: nothing sent") << QStringLiteral("   ") << old << 0 << QString()
                                             << QStringLiteral("lpfrUrlRequired") << false;
    }
    void theAddressSaveIsATransaction()
    {
        QFETCH(QString, typed);
        QFETCH(QString, inForce);
        QFETCH(int, posts);
        QFETCH(QString, toast);
        QFETCH(QString, alert);
        QFETCH(bool, closes);
        LpfrUrlForm form(ds, m_window.get());
        QSignalSpy loaded(&form, &LpfrUrlForm::loaded);
        // Loading has to finish first, because the address to put back after a failure is the one
        // read here.
        QVERIFY(loaded.wait());
        auto *url = form.findChild<QLineEdit *>(QStringLiteral("lpfrUrl"));
        url->setText(typed);
        pick(&form, QStringLiteral("choice_smartCardReaderName"), QStringLiteral("ACS ACR39U"));
        form.findChild<QLineEdit *>(QStringLiteral("externalStorageFolder"))->setText(QStringLiteral(" D:/lpfr "));
        // The result of apply() tells whether the page may close, so it has to match the row's
        // last column.
        QCOMPARE(QCoro::waitFor(form.apply()), closes);
        // The reader and the folder travel in a body of their own under the key lpfr, so bodies
        // without lpfrUrl are left out of the count.
        int urlPosts = 0;
        for (const Json &body : settingsPosts())
            urlPosts += body.contains("lpfrUrl") ? 1 : 0;
        QCOMPARE(urlPosts, posts);
        // Fetches the posts anew at each call, which lets QTRY_VERIFY poll it. contains() matches
        // the whole key, so a body with lpfrUrl does not count as one with lpfr.
        auto lpfrPosted = [this] {
            for (const Json &body : settingsPosts())
                if (body.contains("lpfr"))
                    return true;
            return false;
        };
        // Polled rather than compared once, so an address that lands a little later is still
        // counted.
        QTRY_COMPARE(middleware().at("lpfrUrl"), Json(inForce.toStdString()));
        // The lists are compared whole, so a row that expects no message also fails when one
        // appears.
        QCOMPARE(toasts(), toast.isEmpty() ? QStringList{} : QStringList{l10n::tr(toast)});
        QCOMPARE(alerts(), alert.isEmpty() ? QStringList{} : QStringList{l10n::tr(alert)});
        if (closes) {
            // The reader and the folder go only after an address passed the probe.
            QTRY_VERIFY(lpfrPosted());
            // The folder was typed as " D:/lpfr " and is stored without the blanks.
            QCOMPARE(middleware().at("lpfr").at("externalStorageFolder"), Json("D:/lpfr"));
            QVERIFY(ds->lpfrStatus().has_value());
        } else {
            QVERIFY(!lpfrPosted());
        }
    }

    void aProcessorWaitingForItsPinOpensThePinEntry()
    {
        // Set before the form is made, so the processor reports that it waits for its PIN when the
        // new address is probed.
        m_session->standin.lpfrState()["pinRequired"] = true;
        LpfrUrlForm form(ds, m_window.get());
        QSignalSpy loaded(&form, &LpfrUrlForm::loaded);
        QVERIFY(loaded.wait());
        form.findChild<QLineEdit *>(QStringLiteral("lpfrUrl"))->setText(QStringLiteral("http://127.0.0.1:7556/api/v3/"));
        QVERIFY(QCoro::waitFor(form.apply()));
        QCOMPARE(m_ui->texts(ScriptedUiBridge::Kind::Page), QStringList{QStringLiteral("cardPin")});
        // The reader and folder post runs on after the save; let it land here, not in the next test.
        auto lpfrPosted = [this] {
            // Kept in a local list because begin() and end() must belong to the same object, and
            // settingsPosts() builds a new one at each call.
            const QList<Json> posts = settingsPosts();
            return std::any_of(posts.begin(), posts.end(), [](const Json &body) { return body.contains("lpfr"); });
        };
        QTRY_VERIFY(lpfrPosted());
    }

    void withoutAKnownPreviousAddressNothingIsPostedBack()
    {
        // With the first read failing, the form has no old address, which is the state this test
        // needs.
        m_session->fault(QStringLiteral("settings"), "GET", 500);
        LpfrUrlForm form(ds, m_window.get());
        // The message is awaited here instead of the loaded signal, since the load fails.
        QTRY_COMPARE(toasts().size(), 1); // the settings could not be read
        QCOMPARE(form.previousAddress(), std::nullopt);
        form.findChild<QLineEdit *>(QStringLiteral("lpfrUrl"))->setText(QStringLiteral("http://10.9.9.9:7555/api/v3/"));
        QVERIFY(!QCoro::waitFor(form.apply()));
        int urlPosts = 0;
        for (const Json &body : settingsPosts())
            urlPosts += body.contains("lpfrUrl") ? 1 : 0;
        QCOMPARE(urlPosts, 1); // the new address only; no guess is posted back
        // The new address stays in force although it does not answer, so the user has to be told
        // that the old one could not be restored.
        QTRY_VERIFY(alerts().contains(l10n::tr(QStringLiteral("lpfrRestoreUnknown"))));
    }
};

// Supplies main() with a QApplication, which widgets need. The moc file is included below it
// because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TstDeviceSettings)
#include "tst_device_settings.moc"
