// The first settings forms against the stand-in: the cashier form and the rights editor
// save only what the middleware confirms and stay open on a refusal; the general rows over
// the middleware's settings change the local copy only after a confirmed save; turning line
// discounts off takes them off the bill being rung up through the bill's own edit; the
// Settings page lists the forms by rights; the info screen opens the signed-in cashier.
#include "support/dialog_test_case.h"

#include "core/localization/localization.h"
#include "core/middleware/pos_mw_utils.h"
#include "core/rules/cashier_rights.h"
#include "core/platform/env_config.h"
#include "core/prefs/preference_keys.h"
#include "support/test_support.h"
#include "support/test_cashiers.h"
#include "ui/models/cashier_list_model.h"
#include "ui/screens/session/info_screen.h"
#include "ui/screens/settings/settings_screen.h"
#include "ui/widgets/primitives/action_buttons.h"
#include "ui/widgets/primitives/kit_button.h"
#include "ui/widgets/settings/bill_input_settings.h"
#include "ui/widgets/settings/cashier_rights_editor.h"
#include "ui/widgets/settings/cashiers_form.h"
#include "ui/widgets/settings/cashiers_list.h"
#include "ui/widgets/settings/general_settings.h"
#include "ui/widgets/settings/invoice_types_form.h"
#include "ui/widgets/settings/payment_types_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>

using pos_mw_testing::StandinSession;

namespace {

using test_cashiers::admin;

// The id is that of the second stored cashier, so a form opened on users/2 counts as this cashier
// editing themself, while one opened on users/3 does not. Only the general settings right is set
// on purpose; the others stay at the defaults, so a test that flips it measures that one right.
Cashier withGeneralRight(bool right)
{
    Cashier c;
    c.id = 2;
    c.name = QStringLiteral("Јелена Јовановић");
    c.isAdmin = false;
    AccessRights rights = Cashier::getDefaultAccessRights();
    rights["settings"]["generalSettings"] = right;
    c.accessRights = rights;
    return c;
}

const Json *storedUser(StandinSession &s, qint64 id)
{
    for (const Json &user : s.standin.state().users)
        if (user.at("id").get<qint64>() == id)
            return &user;
    return nullptr;
}

int requestsTo(StandinSession &s, const QString &path, const QByteArray &method)
{
    int count = 0;
    for (const StandinRequest &r : s.standin.receivedRequests())
        count += r.path == path && r.method == method ? 1 : 0;
    return count;
}

} // namespace

// Tests drive the forms in two ways: QCoro::waitFor runs apply() or deleteCashier() to its end and
// gives the result, while a simulated click only starts the work, so a signal spy or a QTRY check
// must wait for the outcome before anything is compared.
class TstSettingsForms : public DialogTestCase
{
    Q_OBJECT

    void typeInto(QWidget *page, const char *name, const QString &text)
    {
        auto *field = page->findChild<QLineEdit *>(QString::fromLatin1(name));
        // A failed check returns from this helper only. The test is marked as failed, but its body
        // goes on after the call.
        QVERIFY2(field, name);
        // Clearing first makes the text replace what the form filled in. With an empty text the
        // field is left empty, which is what the row that keeps the old PIN needs.
        field->clear();
        // QTest types Latin keys only; other letters go in as the input method would.
        bool latin = true;
        // One character outside ASCII is enough to send the whole text through insert(), so a
        // Cyrillic name with a space in it is never split between the two ways.
        for (QChar c : text)
            latin = latin && c.unicode() < 128;
        if (latin)
            QTest::keyClicks(field, text);
        else
            field->insert(text);
    }
    // Callers that compare the whole list also prove that no second toast was shown.
    QStringList toasts() const { return m_ui->texts(ScriptedUiBridge::Kind::Toast); }

private Q_SLOTS:
    // Qt Test runs this before each test function and again for each data row, so a row does not
    // see what an earlier one stored. The dialogs are set up first because the environment below
    // takes its address from the session.
    void init()
    {
        setUpDialogs();
        EnvConfig::setForTests({{QStringLiteral("API_KEY"), pos_mw_testing::kApiKey},
                                {QStringLiteral("SN"), QStringLiteral("DEMO0001")},
                                {QStringLiteral("MW_API_URL"), m_session->standin.baseUrl().toString()},
                                {QStringLiteral("NEW_CASHIER_PIN"), QStringLiteral("7481")}});
        // An administrator is signed in by default. Tests about other cashiers or about nobody
        // sign in or out themselves, and must do so before they build the form whose rights they
        // check.
        ds->signIn(admin());
        ds->setDeviceSettings(m_session->standin.state().settings);
    }
    void cleanup() { tearDownDialogs(); }

    void aNewCashierWithoutPinGetsTheConfiguredPinAndTheDefaultRights()
    {
        CashiersList list(ds, m_window.get());
        list.show();
        QSignalSpy loaded(&list, &CashiersList::loaded);
        QVERIFY(loaded.wait());
        // The count is taken after the first load, since the model is filled only then. An earlier
        // reading could make the comparison with before + 1 meaningless.
        const qsizetype before = list.model()->cashiers().size();
        list.findChild<KitButton *>(QStringLiteral("cashierAdd"))->click();
        // The form is looked for under the window, not under the list, because that is where it is
        // opened. The polling check allows for it appearing after the click has returned.
        QTRY_VERIFY(m_window->findChild<CashiersForm *>());
        CashiersForm *form = m_window->findChild<CashiersForm *>();
        typeInto(form, "cashierName", QStringLiteral("Милан Стевић"));
        form->findChild<KitButton *>(QStringLiteral("cashierConfirm"))->click();

        QVERIFY(loaded.wait()); // the form closed and the list read the cashiers again
        QCOMPARE(list.model()->cashiers().size(), before + 1);
        const Cashier &added = list.model()->cashiers().last();
        QCOMPARE(added.name, QStringLiteral("Милан Стевић"));
        QCOMPARE(added.pin, QStringLiteral("7481"));
        QCOMPARE(*added.accessRights, Cashier::getDefaultAccessRights());
        QVERIFY(!m_window->findChild<CashiersForm *>());
        QCOMPARE(toasts(), QStringList{l10n::tr(QStringLiteral("cashierSaved"))});
    }

    // The environment is set again without NEW_CASHIER_PIN, so the fresh cashier has no usable
    // PIN. apply() must then fail with its own message and send nothing, instead of creating a
    // cashier who could not be told apart by PIN.
    void withoutAConfiguredPinANewCashierNeedsOne()
    {
        EnvConfig::setForTests({{QStringLiteral("API_KEY"), pos_mw_testing::kApiKey},
                                {QStringLiteral("MW_API_URL"), m_session->standin.baseUrl().toString()}});
        Cashier fresh;
        fresh.pin = newCashierPin();
        CashiersForm form(ds, fresh, m_window.get());
        typeInto(&form, "cashierName", QStringLiteral("Без ПИН-а"));
        QVERIFY(!QCoro::waitFor(form.apply()));
        QCOMPARE(toasts(), QStringList{l10n::tr(QStringLiteral("newCashierPinMissing"))});
        QCOMPARE(requestsTo(*m_session, QStringLiteral("users"), "POST"), 0);
    }

    // Each row: the typed PIN and confirmation for cashier 2 (PIN "2345"), what is stored.
    void theCashierFormSavesOnlyWhatTheMiddlewareTakes_data()
    {
        QTest::addColumn<qint64>("pinLength");
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("storedPin");
        QTest::addColumn<bool>("sent");
        // The confirmation "99" matches nothing, yet the save goes through: with the PIN field
        // empty the confirmation is not compared, and "2345" stays stored.
        QTest::newRow("empty PIN keeps it") << qint64(4) << "" << "99" << "cashierSaved" << "2345" << true;
        QTest::newRow("a new PIN") << qint64(4) << "5678" << "5678" << "cashierSaved" << "5678" << true;
        QTest::newRow("mismatched confirmation") << qint64(4) << "5678" << "5679" << "wrongPIN" << "2345" << false;
        // The two entries agree here, so only the length can be the reason for refusal: "5678" has
        // 4 digits where 6 are asked. Like the mismatch above, it is caught in the form and no
        // request leaves.
        QTest::newRow("shorter than the PIN length") << qint64(6) << "5678" << "5678" << "wrongPIN" << "2345"
                                                     << false;
        // "1234" belongs to cashier 1. The form cannot refuse it by itself, so the request is sent
        // and the answer decides: sent is true although nothing is saved.
        QTest::newRow("another cashier's PIN is refused") << qint64(4) << "1234" << "1234"
                                                          << "cashierSaveFailed" << "2345" << true;
    }
    void theCashierFormSavesOnlyWhatTheMiddlewareTakes()
    {
        QFETCH(qint64, pinLength);
        QFETCH(QString, pin);
        QFETCH(QString, confirmation);
        QFETCH(QString, toast);
        QFETCH(QString, storedPin);
        QFETCH(bool, sent);
        m_session->standin.state().settings["pinLength"] = pinLength;
        ds->setDeviceSettings(m_session->standin.state().settings);
        // The cashier is a separate object made from the stored record, so its name stays the old
        // one after a save and can serve as the expected value for a refused form.
        const Cashier jelena = Cashier::fromJson(*storedUser(*m_session, 2));
        CashiersForm form(ds, jelena, m_window.get());
        form.show();
        typeInto(&form, "cashierName", QStringLiteral("Јелена Ј."));
        typeInto(&form, "cashierPin", pin);
        typeInto(&form, "cashierPinConfirm", confirmation);
        const bool saved = QCoro::waitFor(form.apply());

        QCOMPARE(saved, toast == u"cashierSaved");
        // Sent and saved are checked apart. In the row with the other cashier's PIN one request
        // goes out, saved is false, and both the stored PIN and name must be unchanged, so a
        // partly applied save would fail here.
        QCOMPARE(requestsTo(*m_session, QStringLiteral("users/2"), "POST"), sent ? 1 : 0);
        const Json *stored = storedUser(*m_session, 2);
        QCOMPARE(rec::text(*stored, "pin"), storedPin);
        QCOMPARE(rec::text(*stored, "name"), saved ? QStringLiteral("Јелена Ј.") : QStringLiteral("Јелена Јовановић"));
        QCOMPARE(toasts().size(), 1);
        // The expected text is built with an empty "p", which leaves the fixed beginning of the
        // message. Comparing only the start lets the same line serve messages that end with a
        // reason and those that do not.
        QVERIFY(toasts().first().startsWith(l10n::tr(toast, {{QStringLiteral("p"), QString()}})));
        if (toast == u"cashierSaveFailed")
            QVERIFY(toasts().first().contains(QStringLiteral("Another cashier already has this PIN")));
        // A refused form keeps what was typed and the cashier it started from.
        QCOMPARE(form.cashier().name, saved ? QStringLiteral("Јелена Ј.") : jelena.name);
        if (!saved)
            QCOMPARE(form.findChild<QLineEdit *>(QStringLiteral("cashierPin"))->text(), pin);
        // Both properties are named even when the PIN field was empty, because this form was
        // opened on a record that holds its PIN. The info screen test shows the other case, where
        // only the name is sent.
        if (sent) {
            const QUrlQuery query = m_session->last().query;
            QCOMPARE(query.queryItemValue(QStringLiteral("properties")), QStringLiteral("name,pin"));
        }
    }

    void anAdministratorIsNotDeleted()
    {
        const Cashier marko = Cashier::fromJson(*storedUser(*m_session, 1));
        CashiersForm form(ds, marko, m_window.get());
        // The question is answered with yes in advance, so the refusal cannot come from a declined
        // question.
        m_ui->answerYesNo(true);
        QVERIFY(!QCoro::waitFor(form.deleteCashier()));
        QCOMPARE(toasts(), QStringList{l10n::tr(QStringLiteral("cashierDeleteCheck"))});
        QCOMPARE(requestsTo(*m_session, QStringLiteral("users/1"), "DELETE"), 0);
        // Nor by the middleware, were the request sent.
        QVERIFY(!pos_mw_testing::valueOf(PosMwUtils::deleteUser(1)).ok());
        QVERIFY(storedUser(*m_session, 1));
    }

    void aCashierIsDeletedOnlyAfterTheQuestion()
    {
        const Cashier jelena = Cashier::fromJson(*storedUser(*m_session, 2));
        CashiersForm form(ds, jelena, m_window.get());
        m_ui->answerYesNo(false);
        QVERIFY(!QCoro::waitFor(form.deleteCashier()));
        QVERIFY(storedUser(*m_session, 2));
        m_ui->answerYesNo(true);
        // The spy is created after the declined attempt, so its count of 1 belongs to the
        // confirmed deletion alone.
        QSignalSpy deleted(&form, &CashiersForm::deleted);
        QVERIFY(QCoro::waitFor(form.deleteCashier()));
        QCOMPARE(deleted.count(), 1);
        QVERIFY(!storedUser(*m_session, 2));
    }

    // Rights are checked by the form itself: allowed() is false without a signed-in cashier, and
    // apply() must stop on that before any request is made.
    void withNobodySignedInTheFormSavesNothing()
    {
        ds->signOut();
        CashiersForm form(ds, Cashier::fromJson(*storedUser(*m_session, 2)), m_window.get());
        QVERIFY(!form.allowed());
        QVERIFY(!QCoro::waitFor(form.apply()));
        QCOMPARE(requestsTo(*m_session, QStringLiteral("users/2"), "POST"), 0);
        // A cashier who is no administrator edits only themself.
        ds->signIn(withGeneralRight(true));
        QVERIFY(CashiersForm(ds, Cashier::fromJson(*storedUser(*m_session, 2))).allowed());
        QVERIFY(!CashiersForm(ds, Cashier::fromJson(*storedUser(*m_session, 3))).allowed());
    }

    void theRightsEditorKeepsItsTicksOnARefusalAndStoresTheSummaryRights()
    {
        const Cashier jelena = Cashier::fromJson(*storedUser(*m_session, 2));
        CashierRights editor(ds, QStringLiteral("Права"), jelena, m_window.get());
        editor.show();
        // Un-ticking every invoice type leaves Normal ticked.
        for (const char *type : {"Normal", "Proforma", "Copy", "Training", "Advance"}) {
            auto *box = editor.findChild<QCheckBox *>(QStringLiteral("right_invoice_") + QLatin1String(type));
            QVERIFY2(box, type);
            if (box->isChecked())
                box->click();
        }
        QVERIFY(editor.findChild<QCheckBox *>(QStringLiteral("right_invoice_Normal"))->isChecked());
        // The two halves of the report right are set to differ: open on, closed off. The summary
        // right advanceReceiptsReport is not clicked; it is worked out on saving and must come out
        // false because one half is missing.
        auto *open = editor.findChild<QCheckBox *>(QStringLiteral("right_reports_advanceReceiptsReportOpen"));
        auto *closed = editor.findChild<QCheckBox *>(QStringLiteral("right_reports_advanceReceiptsReportClosed"));
        if (!open->isChecked())
            open->click();
        if (closed->isChecked())
            closed->click();

        m_session->fault(QStringLiteral("users/2"), "POST", 500, R"({"message":"database locked"})");
        QVERIFY(!QCoro::waitFor(editor.apply()));
        QVERIFY(toasts().last().contains(QStringLiteral("database locked")));
        QVERIFY(editor.findChild<QCheckBox *>(QStringLiteral("right_invoice_Normal"))->isChecked());
        QVERIFY(!editor.findChild<QCheckBox *>(QStringLiteral("right_invoice_Proforma"))->isChecked());

        // Nothing is ticked again between the two attempts, so the rights stored now are the ones
        // the editor kept through the refusal. Only accessRights is named in the request, which is
        // why the PIN checked at the end is still "2345".
        QVERIFY(QCoro::waitFor(editor.apply()));
        QCOMPARE(m_session->last().query.queryItemValue(QStringLiteral("properties")), QStringLiteral("accessRights"));
        const Cashier stored = Cashier::fromJson(*storedUser(*m_session, 2));
        QVERIFY(stored.hasRights("invoice", QStringLiteral("Normal")));
        QVERIFY(!stored.hasRights("invoice", QStringLiteral("Proforma")));
        QVERIFY(stored.hasRights("reports", QStringLiteral("advanceReceiptsReportOpen")));
        QVERIFY(!stored.hasRights("reports", QStringLiteral("advanceReceiptsReport")));
        QCOMPARE(stored.pin, QStringLiteral("2345"));
    }

    // A row over the middleware's settings: the local copy follows only a confirmed save.
    void aMiddlewareRowChangesTheCopyOnlyAfterTheConfirmation_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("refused") << true;
        QTest::newRow("confirmed") << false;
    }
    void aMiddlewareRowChangesTheCopyOnlyAfterTheConfirmation()
    {
        QFETCH(bool, refused);
        GeneralSettings rows(ds, {}, m_window.get());
        rows.show();
        // This is a full copy of the settings, not a reference, so it keeps the state from before
        // the click. The later comparison covers the whole object and would also catch a change to
        // some other key.
        const Json before = *ds->deviceSettings();
        if (refused)
            m_session->fault(QStringLiteral("settings"), "POST", 400, R"({"message":"read-only"})");
        QSignalSpy finished(&rows, &GeneralSettings::saveFinished);
        rows.findChild<QCheckBox *>(QStringLiteral("switch_refundCopy"))->click();
        QVERIFY(finished.wait());
        QCOMPARE(finished.first().first().toBool(), !refused);
        Json expected = before;
        if (!refused)
            expected["issueCopyOnRefund"] = true;
        QCOMPARE(*ds->deviceSettings(), expected);
        QCOMPARE(m_session->standin.state().settings.at("issueCopyOnRefund"), Json(!refused));
        QCOMPARE(m_ui->texts(ScriptedUiBridge::Kind::Alert),
                 refused ? QStringList{l10n::tr(QStringLiteral("refundCopyError"))} : QStringList());
        // The click has already ticked the box, so after a refusal the row must put it back. That
        // may happen after saveFinished, hence the polling check.
        QTRY_COMPARE(rows.findChild<QCheckBox *>(QStringLiteral("switch_refundCopy"))->isChecked(), !refused);
    }

    void aNewPinLengthIsAskedAndSaved()
    {
        GeneralSettings rows(ds, {}, m_window.get());
        rows.show();
        m_ui->answerYesNo(true);
        QSignalSpy finished(&rows, &GeneralSettings::saveFinished);
        auto *choice = rows.findChild<QComboBox *>(QStringLiteral("choice_selectPinLength"));
        QVERIFY(choice);
        QCOMPARE(choice->currentText(), QStringLiteral("4"));
        QCOMPARE(choice->count(), 7);
        // setCurrentIndex() does not emit activated(), which Qt reserves for a choice made by the
        // user, so the signal is emitted by hand to start the save. Index 2 stands for length 6,
        // and the question shows it as a sample of six sixes.
        choice->setCurrentIndex(2);
        Q_EMIT choice->activated(2);
        QVERIFY(finished.wait());
        QCOMPARE(mw_settings::kPinLength.get(ds->deviceSettings()), std::optional<qint64>(6));
        QVERIFY(m_ui->texts(ScriptedUiBridge::Kind::YesNo).first().contains(QStringLiteral("666666")));
        // Only administrators choose it.
        ds->signIn(withGeneralRight(true));
        GeneralSettings other(ds, {}, m_window.get());
        QVERIFY(!other.findChild<QComboBox *>(QStringLiteral("choice_selectPinLength")));
    }

    void aLanguageSwitchesTheInterfaceAndTellsTheMiddlewareInBothPlaces()
    {
        // The localization object is shared by the whole process, so the language must be put back
        // for later tests. The scope guard does it even when a failed check leaves the function
        // early.
        const QString before = Localization::instance()->localeKey();
        auto restore = qScopeGuard([before] { Localization::instance()->setLocale(before); });
        GeneralSettings rows(ds, {}, m_window.get());
        rows.show();
        m_ui->answerPick(1); // Serbian in Latin script
        QSignalSpy finished(&rows, &GeneralSettings::saveFinished);
        rows.findChild<QPushButton *>(QStringLiteral("row_language"))->click();
        QVERIFY(finished.wait());
        QCOMPARE(Localization::instance()->localeKey(), QStringLiteral("sr-RS"));
        // One request carries the language twice, at the top level and under "lpfr". The checks
        // below then make sure both the local settings and the device data followed.
        QCOMPARE(m_session->lastBody(), Json::parse(R"({"applicationLanguage":"sr-RS","lpfr":{"applicationLanguage":"sr-RS"}})"));
        QCOMPARE(mw_settings::kLpfrApplicationLanguage.text(ds->deviceSettings()), std::optional<QString>("sr-RS"));
        QCOMPARE(rec::text(ds->deviceData(), "applicationLanguage"), QStringLiteral("sr-RS"));
        // A refusal is told; the interface keeps the language chosen.
        QSignalSpy rebuilt(&rows, &RowsPage::rebuilt);
        QVERIFY(rebuilt.wait()); // the rows show the new language
        m_session->fault(QStringLiteral("settings"), "POST", 500, R"({"message":"busy"})");
        m_ui->answerPick(2);
        rows.findChild<QPushButton *>(QStringLiteral("row_language"))->click();
        QVERIFY(finished.wait());
        QCOMPARE(Localization::instance()->localeKey(), QStringLiteral("en-US"));
        QCOMPARE(m_ui->texts(ScriptedUiBridge::Kind::Alert), QStringList{l10n::tr(QStringLiteral("setLanguageError"))});
        // After the refusal the two sides differ on purpose: the interface is in en-US while the
        // local copy of the settings still says sr-RS, because the copy follows only what was
        // confirmed.
        QCOMPARE(mw_settings::kApplicationLanguage.get(ds->deviceSettings()), std::optional<QString>("sr-RS"));
    }

    void autologinOnTurnsPostPrintLogoutOff()
    {
        // The option is turned on in the stored preferences and in the data service, as each holds
        // its own value. Switching autologin on must clear both, otherwise the running session and
        // the next start would disagree.
        pref::kPostPrintLogout.set(*m_prefs, true);
        ds->setPostPrintLogout(true);
        QList<bool> calls;
        GeneralSettings rows(ds, [&calls](bool on) { calls.append(on); }, m_window.get());
        QSignalSpy rebuilt(&rows, &RowsPage::rebuilt);
        rows.findChild<QCheckBox *>(QStringLiteral("switch_autologin"))->click();
        QVERIFY(rebuilt.wait());
        QCOMPARE(calls, QList<bool>{true});
        QVERIFY(!pref::kPostPrintLogout.isOn(*m_prefs));
        QVERIFY(!ds->postPrintLogout());
        // Building the rows stored the two switches the bill panel reads as on while absent.
        QCOMPARE(m_prefs->getString(QStringLiteral("longPressPrint")), std::optional<QString>("enabled"));
        QCOMPARE(m_prefs->getString(QStringLiteral("vatChangeOnInvoiceAllowed")), std::optional<QString>("enabled"));
    }

    void theInputStartTabIsOfferedOnNarrowScreensOnly_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QStringList>("tabs");
        QTest::addColumn<int>("shownChoice");
        // The two widths sit on either side of the limit: at 634 all three tabs are offered and
        // tab 0 is preselected, at 635 tab 0 is gone and tab 1 takes its place.
        QTest::newRow("narrow") << 634 << QStringList{"homeTab_0", "homeTab_1", "homeTab_2"} << 0;
        QTest::newRow("wide") << 635 << QStringList{"homeTab_1", "homeTab_2"} << 1;
    }
    void theInputStartTabIsOfferedOnNarrowScreensOnly()
    {
        // The tabs column is not fetched here because QTEST reads it from the current row by name.
        QFETCH(int, width);
        QFETCH(int, shownChoice);
        GeneralSettings rows(ds, {}, m_window.get());
        QSignalSpy rebuilt(&rows, &RowsPage::rebuilt);
        rows.setScreenWidth(width);
        QVERIFY(rebuilt.wait());
        QStringList tabs;
        for (QPushButton *button : rows.findChildren<QPushButton *>())
            if (button->objectName().startsWith(QStringLiteral("homeTab_")))
                tabs.append(button->objectName());
        QTEST(tabs, "tabs");
        QVERIFY(rows.findChild<QPushButton *>(QStringLiteral("homeTab_%1").arg(shownChoice))->isChecked());
        // What is stored is the number in the button's name, not its position: in the wide row
        // homeTab_2 is the second of two buttons, yet 2 is stored.
        rows.findChild<QPushButton *>(QStringLiteral("homeTab_2"))->click();
        QCOMPARE(pref::kHomeTabIndex.get(*m_prefs), std::optional<qint64>(2));
    }

    void turningLineDiscountsOffTakesThemOffTheBillAndThePaymentFollows()
    {
        pref::kDiscountOnItemAllowed.set(*m_prefs, true);
        // Three at 3.33 make 9.99, and the 10 percent discount brings the line to about 8.99. The
        // check before the switch is touched proves that the discount was in effect, so the return
        // to 9.99 means something.
        Item line = testing_support::billLine(QStringLiteral("Кафа"), 3, 3.33, QStringLiteral("Ђ"));
        line.discount = 10;
        QVERIFY(QCoro::waitFor(ds->addToInvoice(line)));
        // A payment type is chosen while the discount still applies, so the bill has a payment
        // that must be raised to 9.99 along with the line.
        ds->setPaymentType(PaymentType::Cash);
        QVERIFY(ds->currentInvoice().items.first().totalAmount < 9.99);

        InvoiceInputSettings rows(ds, m_window.get());
        rows.show();
        QSignalSpy changed(ds, &DataService::changed);
        rows.findChild<QCheckBox *>(QStringLiteral("switch_itemDiscountEnabled"))->click();
        QTRY_VERIFY(changed.count() > 0);
        const Item &plain = ds->currentInvoice().items.first();
        QCOMPARE(plain.discount, 0.0);
        QVERIFY(!plain.promotion);
        QCOMPARE(plain.totalAmount, 9.99);
        QCOMPARE(ds->currentInvoice().payment.size(), qsizetype(1));
        QCOMPARE(ds->currentInvoice().payment.first().amount, 9.99);
        // Turning the switch off removes the preference instead of storing a false value.
        QVERIFY(!pref::kDiscountOnItemAllowed.isStored(*m_prefs));
    }

    void invoiceTypesAreStoredInTheOrderTicked()
    {
        InvoiceTypesForm form(ds, m_window.get());
        QSignalSpy rebuilt(&form, &RowsPage::rebuilt);
        for (int code = 0; code < 5; ++code)
            QVERIFY(form.findChild<QCheckBox *>(QStringLiteral("invoiceType_%1").arg(code))->isChecked());
        form.findChild<QCheckBox *>(QStringLiteral("invoiceType_1"))->click();
        // The new list is compared right after the click, since it is stored at once. The rows are
        // rebuilt later, so each following click waits for that and looks its box up again.
        QCOMPARE(m_prefs->getStringList(QStringLiteral("allowedInvoiceTypes")), (std::optional<QStringList>(QStringList{"0", "2", "3", "4"})));
        QVERIFY(rebuilt.wait());
        form.findChild<QCheckBox *>(QStringLiteral("invoiceType_1"))->click();
        // Type 1 comes back at the end of the stored list, after "4". The data service still
        // returns the types in ascending order, so readers of it do not depend on the order of
        // ticking.
        QCOMPARE(m_prefs->getStringList(QStringLiteral("allowedInvoiceTypes")),
                 (std::optional<QStringList>(QStringList{"0", "2", "3", "4", "1"})));
        QCOMPARE(ds->getAllowedInvoiceTypes(false), (QList<int>{0, 1, 2, 3, 4}));
        // The last transaction type stays.
        QVERIFY(rebuilt.wait());
        form.findChild<QCheckBox *>(QStringLiteral("transactionType_1"))->click();
        QVERIFY(rebuilt.wait());
        // Type 0 is the only one left, so this click must change nothing: the stored list stays at
        // "0", and after the rebuild the box is ticked again.
        form.findChild<QCheckBox *>(QStringLiteral("transactionType_0"))->click();
        QCOMPARE(m_prefs->getStringList(QStringLiteral("allowedTransactionTypes")), (std::optional<QStringList>(QStringList{"0"})));
        QVERIFY(rebuilt.wait());
        QVERIFY(form.findChild<QCheckBox *>(QStringLiteral("transactionType_0"))->isChecked());
    }

    void theHighestBillTotalIsReadAsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored");
        // The last two digits typed are the decimals: "250050" becomes 2.500,50 in the field and
        // 2500.5 when stored.
        QTest::newRow("grouped with decimals") << "250050" << 2500.5;
        QTest::newRow("empty keeps the amount") << "" << 1000000.0;
    }
    void theHighestBillTotalIsReadAsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(double, stored);
        InvoiceInputSettings rows(ds, m_window.get());
        auto *field = rows.findChild<QLineEdit *>(QStringLiteral("maxInvoiceAmountField"));
        QCOMPARE(field->text(), QStringLiteral("1.000.000,00"));
        // The old amount is removed by a key press, as a user would do it, so the field's own
        // handling of keys takes part. In the empty row nothing is typed afterwards, and
        // confirming must leave the stored amount alone.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, typed);
        rows.findChild<KitButton *>(QStringLiteral("maxInvoiceAmountConfirm"))->click();
        QCOMPARE(ds->getMaxInvoiceAmount(), stored);
    }

    void theDefaultPaymentTypeIsMadeActive()
    {
        // With cash as the single active type its box is disabled, so the last way to pay cannot
        // be switched off. Making type 2 the default adds it after cash and then locks its active
        // box as well, since a default that is not active could not be used.
        pref::kAllowedPaymentTypes.setMembers(*m_prefs, {PaymentType::Cash});
        PaymentTypesForm form(ds, m_window.get());
        form.show();
        QVERIFY(!form.findChild<QCheckBox *>(QStringLiteral("paymentActive_1"))->isEnabled());
        form.findChild<QCheckBox *>(QStringLiteral("paymentDefault_2"))->click();
        QCOMPARE(pref::kAllowedPaymentTypes.members(*m_prefs), (std::optional(QList<PaymentType>{PaymentType::Cash, PaymentType::Card})));
        QCOMPARE(pref::kDefaultPaymentType.value(*m_prefs), qint64(2));
        QTRY_VERIFY(!form.findChild<QCheckBox *>(QStringLiteral("paymentActive_2"))->isEnabled());
    }

    void theSettingsPageListsTheFormsTheCashierMayOpen_data()
    {
        QTest::addColumn<int>("who"); // 0 nobody, 1 the right, 2 no right, 3 administrator
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("nobody signed in") << 0 << QStringList{};
        QTest::newRow("general right") << 1 << QStringList{"generalSettings", "invoiceInput"};
        QTest::newRow("no right") << 2 << QStringList{};
        QTest::newRow("administrator") << 3 << QStringList{"generalSettings", "invoiceInput", "salesman"};
    }
    void theSettingsPageListsTheFormsTheCashierMayOpen()
    {
        QFETCH(int, who);
        if (who == 0)
            ds->signOut();
        else if (who < 3)
            ds->signIn(withGeneralRight(who == 1));
        SettingsScreen screen(ds, false, m_window.get());
        // The sections of these forms; the tree's own test covers the rest.
        const QStringList forms{"generalSettings", "invoiceInput", "salesman"};
        QStringList shown;
        for (QPushButton *button : screen.findChildren<QPushButton *>()) {
            const QString name = button->objectName();
            // The prefix "settingsSection_" is 16 characters long, so mid(16) leaves the bare
            // section name. Names are collected as the buttons are found, so the comparison also
            // checks their order.
            if (name.startsWith(QStringLiteral("settingsSection_")) && forms.contains(name.mid(16)))
                shown.append(name.mid(16));
        }
        QTEST(shown, "entries");
    }

    void theInfoScreenOpensTheSignedInCashier()
    {
        Info info(false, ds, m_window.get());
        info.show();
        auto *button = info.findChild<QPushButton *>(QStringLiteral("infoAction_changePin"));
        QVERIFY(button && !button->isHidden());
        button->click();
        QTRY_VERIFY(m_window->findChild<CashiersForm *>());
        CashiersForm *form = m_window->findChild<CashiersForm *>();
        QCOMPARE(form->findChild<QLineEdit *>(QStringLiteral("cashierName"))->text(), QStringLiteral("Марко Петровић"));
        // The session holds no PIN: renaming sends the name alone, the stored PIN stays.
        typeInto(form, "cashierName", QStringLiteral("Марко П."));
        QVERIFY(QCoro::waitFor(form->apply()));
        // Every save to users/1 is gathered, not just the last, so the list with a single "name"
        // proves both that one request was made and that it did not name the PIN.
        QStringList properties;
        for (const StandinRequest &r : m_session->standin.receivedRequests())
            if (r.path == u"users/1" && r.method == "POST")
                properties.append(r.query.queryItemValue(QStringLiteral("properties")));
        QCOMPARE(properties, QStringList{QStringLiteral("name")});
        QCOMPARE(rec::text(*storedUser(*m_session, 1), "name"), QStringLiteral("Марко П."));
        QCOMPARE(rec::text(*storedUser(*m_session, 1), "pin"), QStringLiteral("1234"));
        pref::kPrefAutologinEnabled.set(*m_prefs, true);
        // A second screen is built after the preference is set, as the button's visibility is
        // checked right after construction. isHidden() works although this screen is never shown,
        // because it reports an explicit hide; isVisible() would be false either way.
        Info withAutologin(false, ds, m_window.get());
        QVERIFY(withAutologin.findChild<QPushButton *>(QStringLiteral("infoAction_changePin"))->isHidden());
    }
};

// The test class is declared in a source file, so its generated meta-object code has to be
// included after it; without that include the program does not link.
QTEST_MAIN(TstSettingsForms)
#include "tst_settings_forms.moc"
