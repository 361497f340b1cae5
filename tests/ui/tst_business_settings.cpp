// The business settings against the stand-in: the company form's proposal from the
// certificate and the register, its awaited save; the e-invoice keys, sent only when typed
// anew and never shown or logged; the value days; the VAT label, e-invoice category and
// work-order defaults; backup and restore, confined by the middleware to its folder.
#include "support/dialog_test_case.h"

#include "core/localization/localization.h"
#include "core/middleware/http_utils.h"
#include "core/middleware/pos_mw_utils.h"
#include "core/platform/file_picking.h"
#include "core/platform/share_utils.h"
#include "core/prefs/preference_keys.h"
#include "core/services/device_state.h"
#include "support/scripted_file_chooser.h"
#include "support/test_cashiers.h"
#include "ui/models/cloud_backup_list_model.h"
#include "ui/widgets/primitives/field_frame.h"
#include "ui/widgets/primitives/kit_button.h"
#include "ui/widgets/settings/backup_settings.h"
#include "ui/widgets/settings/cloud_backup_list.h"
#include "ui/widgets/settings/company_form.h"
#include "ui/widgets/settings/e_invoice_form.h"
#include "ui/widgets/settings/e_invoice_tax_list.h"
#include "ui/widgets/settings/order_setup.h"
#include "ui/widgets/settings/tax_list.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QLoggingCategory>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QScopeGuard>

namespace {

using test_cashiers::admin;

// Kept at file level because Qt takes a plain function pointer as message handler, so keepLog
// cannot capture a list of its own. The test that installs keepLog clears the list first.
QStringList g_log;
// The handler that keepLog replaced, as returned by qInstallMessageHandler. It stays null until a
// test has installed keepLog, and it is what gets reinstalled afterwards.
QtMessageHandler g_previousHandler = nullptr;

// Records the bare message text and then hands the message on, so failures and warnings still
// appear in the normal test output while the log is being captured.
void keepLog(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    g_log.append(message);
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

// The path is taken by value so that the coroutine frame owns it; the chooser lambda that calls
// this may be gone by the time the result is read.
QCoro::Task<std::optional<QString>> answerSavePath(std::optional<QString> path)
{
    co_return path;
}

// The shop's e-invoice key as the middleware stores it.
const QString kStoredKey = QStringLiteral("sef-4f1e9a77-0c2b-46d8-b1e3-stored");

// The settings that clearCompanyData blanks. The company form posts the same number of keys, and
// aRefusedCompanySaveKeepsTheFormAndTheLocalCopy checks for eight, so a key added to the form has
// to be reflected in both places.
const char *const kCompanyKeys[] = {"eFakturaCompanyName", "eFakturaCompanyTaxId", "eFakturaCompanyRegistrationId",
                                    "eFakturaCompanyAddress", "eFakturaCompanyCity", "eFakturaCompanyEMail",
                                    "eFakturaCompanyPhone", "eFakturaCompanyBankAccount"};

} // namespace

class TstBusinessSettings : public DialogTestCase
{
    Q_OBJECT

    int requestsTo(const QString &path, const QByteArray &method) const
    {
        int count = 0;
        for (const StandinRequest &r : m_session->standin.receivedRequests())
            count += r.path == path && r.method == method ? 1 : 0;
        return count;
    }
    // Bodies come in the order received and include refused attempts, so last() is the newest try
    // and the size is the number of tries, not of successful saves.
    QList<Json> settingsPosts() const
    {
        QList<Json> bodies;
        for (const StandinRequest &r : m_session->standin.receivedRequests())
            if (r.path == u"settings" && r.method == "POST")
                bodies.append(Json::parse(r.body.toStdString()));
        return bodies;
    }
    // A field that does not exist gives a marker such as "<no companyEmail>" instead of an empty
    // text. Otherwise a renamed field would satisfy the comparisons that expect an empty one.
    QString text(QWidget *page, const char *name) const
    {
        auto *field = page->findChild<QLineEdit *>(QLatin1String(name));
        return field ? field->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
    }
    // Replaces the whole text, as a user who cleared the field first would. When the field is
    // missing the test is marked as failed, but QVERIFY2 returns only from this helper, so the
    // calling test runs on.
    void type(QWidget *page, const char *name, const QString &value)
    {
        auto *field = page->findChild<QLineEdit *>(QLatin1String(name));
        QVERIFY2(field, name);
        field->setText(value);
    }
    // Toasts accumulate in the order shown, so a test with several steps reads last() or checks
    // the size after each step.
    QStringList toasts() const { return m_ui->texts(ScriptedUiBridge::Kind::Toast); }
    QStringList alerts() const { return m_ui->texts(ScriptedUiBridge::Kind::Alert); }
    void refuseNext(const QString &path, const QByteArray &method, const QByteArray &body)
    {
        StandinFault fault;
        fault.path = path;
        fault.method = method;
        fault.status = 400;
        fault.body = body;
        m_session->standin.addFault(fault);
    }
    // The spy is connected before show() so that it is in place when loading starts, and wait()
    // runs the event loop that the requests need. After 5 seconds without the signal there is just
    // a warning and the form is returned as it is, leaving the caller's comparisons to fail. The
    // form belongs to m_window, so tests do not delete it.
    CompanyForm *openCompanyForm()
    {
        auto *form = new CompanyForm(ds, m_window.get());
        QSignalSpy loaded(form, &CompanyForm::loaded);
        form->show();
        if (!loaded.wait(5000))
            qWarning("the company form did not load");
        return form;
    }
    // Works like openCompanyForm. Fields should be typed into after this returns, because loading
    // fills them and would overwrite the typed text.
    EInvoiceForm *openEInvoiceForm()
    {
        auto *form = new EInvoiceForm(ds, m_window.get());
        QSignalSpy loaded(form, &EInvoiceForm::loaded);
        form->show();
        if (!loaded.wait(5000))
            qWarning("the e-invoice form did not load");
        return form;
    }
    // The stand-in's copy of the shop with the seller's data stored, as a fresh state reads it.
    void clearCompanyData()
    {
        // The keys are posted as empty texts, so that the form finds no seller's data stored and
        // has room for its proposals.
        Json cleared = Json::object();
        for (const char *key : kCompanyKeys)
            cleared[key] = "";
        // waitFor runs the event loop until the request is answered. The result holds either an
        // error or a bool, so holding a bool means that the middleware took the settings.
        const PosMwUtils::OrError<bool> posted = QCoro::waitFor(PosMwUtils::setSettingsFromMap(cleared));
        QVERIFY(std::holds_alternative<bool>(posted));
        // The POST above does not go through a form, so the copy in ds is brought level with the
        // server by hand. Without this a form opened next could still read the old company data
        // from ds.
        ds->setDeviceSettings(m_session->standin.state().settings);
    }

private Q_SLOTS:
    // Runs before each test and each data row. setUpDialogs comes first because the lines after it
    // use ds and m_session.
    void init()
    {
        setUpDialogs();
        ds->signIn(admin());
        m_session->standin.state().settings["eFakturaApiKey"] = kStoredKey.toStdString();
        ds->setDeviceSettings(m_session->standin.state().settings);
    }
    // Qt Test calls this after a failed test too. The save chooser is set through a free function
    // and not on a test object, so it is reset here to keep one test's path from answering in the
    // next.
    void cleanup()
    {
        share::setSaveFileChooser({});
        tearDownDialogs();
    }

    // Each row: the certificate's tin (none: the certificate request fails), how many
    // register companies share it, a stored registration number, and what is proposed.
    void theCompanyFormProposesFromCertificateAndRegister_data()
    {
        QTest::addColumn<QString>("certificateTin"); // "fail": the request fails
        QTest::addColumn<int>("registerHits");
        QTest::addColumn<QString>("storedNumber");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("taxId");
        QTest::addColumn<QString>("number");
        // Number of register searches sent while the form loads, not the number of companies
        // found.
        QTest::addColumn<int>("searches");
        // The tax id in the body of the search; an empty text stands for a search without one, or
        // for no search when the count is 0.
        QTest::addColumn<QString>("searchedTaxId");

        const QString shop = QStringLiteral("Мика Трговина ДОО");
        // The register does hold a matching company here, yet without a tax id from the
        // certificate nothing is proposed. One search is still sent, with an empty tax id.
        QTest::newRow("empty form: no certificate")
            << "fail" << 1 << "" << "" << "" << "" << 1 << "";
        // "RS108592775" becomes "108592775" both in the field and in the search. The name is
        // proposed although the register has no match, so it does not depend on the search.
        QTest::newRow("certificate only: unknown to the register")
            << "RS108592775" << 0 << "" << shop << "108592775" << "" << 1 << "108592775";
        QTest::newRow("one register hit")
            << "RS108592775" << 1 << "" << shop << "108592775" << "21345678" << 1 << "108592775";
        // This tin has no country prefix and is used unchanged. The two hits carry 21345678 and
        // 21345679, and with no way to choose between them the number stays empty.
        QTest::newRow("several hits propose no number")
            << "108592775" << 2 << "" << shop << "108592775" << "" << 1 << "108592775";
        // The stored 07654321 stays, leading zero included, although the register would offer
        // 21345678. Name and tax id are still proposed, because those two are empty.
        QTest::newRow("registration number stored: no search")
            << "RS108592775" << 1 << "07654321" << shop << "108592775" << "07654321" << 0 << "";
    }
    void theCompanyFormProposesFromCertificateAndRegister()
    {
        QFETCH(QString, certificateTin);
        QFETCH(int, registerHits);
        QFETCH(QString, storedNumber);
        QFETCH(QString, name);
        QFETCH(QString, taxId);
        QFETCH(QString, number);
        QFETCH(int, searches);
        QFETCH(QString, searchedTaxId);

        // Cleared first because stored values take the place of proposals. The row's registration
        // number is then put back alone.
        clearCompanyData();
        if (!storedNumber.isEmpty()) {
            const PosMwUtils::OrError<bool> posted = QCoro::waitFor(
                PosMwUtils::setSettingsFromMap(Json{{"eFakturaCompanyRegistrationId", storedNumber.toStdString()}}));
            QVERIFY(std::holds_alternative<bool>(posted));
            ds->setDeviceSettings(m_session->standin.state().settings);
        }
        // A reference to the live state, so the changes below take effect on the server at once,
        // without a request.
        StandinState &state = m_session->standin.state();
        if (certificateTin == u"fail")
            refuseNext(QStringLiteral("certificate"), "GET", R"({"message": "No security element", "statusCode": 400})");
        else
            state.fiscal["certificateTin"] = certificateTin.toStdString();
        Json &companies = state.catalogue["companies"];
        // Companies with the certificate's tax id are taken out first, so that the register holds
        // exactly registerHits of them. The others stay, so the search has something to filter
        // out.
        Json kept = Json::array();
        for (const Json &company : companies)
            if (company.value("taxId", "") != "108592775")
                kept.push_back(company);
        // The hits differ in their registration number alone: the first gets 21345678, the second
        // 21345679.
        for (int hit = 0; hit < registerHits; ++hit)
            kept.push_back(Json{{"name", "Мика Трговина ДОО"}, {"taxId", "108592775"},
                                {"registrationId", hit == 0 ? "21345678" : "21345679"}, {"address", "Краља Петра I 12"},
                                {"city", "Нови Сад"}});
        companies = kept;
        // Taken just before the form opens, so the difference below is what loading the form has
        // sent.
        const int before = requestsTo(QStringLiteral("companies"), "POST");

        CompanyForm *form = openCompanyForm();
        QCOMPARE(text(form, "companyName"), name);
        QCOMPARE(text(form, "companyTaxId"), taxId);
        QCOMPARE(text(form, "companyRegistrationId"), number);
        // Neither the certificate nor the register supplies an e-mail here, so the field must stay
        // empty and not receive some other value.
        QCOMPARE(text(form, "companyEmail"), QString());
        QCOMPARE(requestsTo(QStringLiteral("companies"), "POST") - before, searches);
        // The search is expected to be the last request of loading, which is why last() can be
        // read as its body. A new request sent after the search would break this check.
        if (searches) {
            const Json query = Json::parse(m_session->standin.receivedRequests().last().body.toStdString());
            QCOMPARE(QString::fromStdString(query.value("taxId", Json("")).get<std::string>()), searchedTaxId);
        }
    }

    // Saves the same form twice, first refused and then taken, to show that the local copy changes
    // only after the middleware has accepted the data.
    void aRefusedCompanySaveKeepsTheFormAndTheLocalCopy()
    {
        CompanyForm *form = openCompanyForm();
        QCOMPARE(text(form, "companyName"), QStringLiteral("Мика Трговина ДОО")); // stored
        // The blanks are deliberate. After the refusal the field must still show them, while the
        // posted value is trimmed, which shows that trimming is applied to what is sent and not to
        // the field.
        type(form, "companyName", QStringLiteral("  Мика Трговина Нови Сад "));
        type(form, "companyPhone", QStringLiteral("021 555 124"));
        refuseNext(QStringLiteral("settings"), "POST", R"({"message": "Settings are locked", "statusCode": 400})");

        QVERIFY(!QCoro::waitFor(form->apply()));
        // Retried because the alert may be shown a little after apply() has finished.
        QTRY_COMPARE(alerts().size(), 1);
        QCOMPARE(alerts().first(), l10n::tr(QStringLiteral("companySaveFailed")));
        QCOMPARE(text(form, "companyName"), QStringLiteral("  Мика Трговина Нови Сад "));
        QCOMPARE(mw_settings::kEFakturaCompanyName.get(ds->deviceSettings()), QStringLiteral("Мика Трговина ДОО"));
        QVERIFY(form->isVisible());

        // The same values again, now taken: all eight keys, trimmed; then the copy changes.
        const int revision = ds->clientsRevision();
        QVERIFY(QCoro::waitFor(form->apply()));
        const Json posted = settingsPosts().last();
        // The cast gives both sides the same type, which QCOMPARE requires. Two fields were typed
        // into, but the whole set is posted.
        QCOMPARE(posted.size(), size_t(8));
        QCOMPARE(posted.at("eFakturaCompanyName"), Json("Мика Трговина Нови Сад"));
        // Never typed in this test: an untouched field is sent with its loaded value.
        QCOMPARE(posted.at("eFakturaCompanyEMail"), Json("kontakt@mikatrgovina.example.rs"));
        QCOMPARE(mw_settings::kEFakturaCompanyName.get(ds->deviceSettings()), QStringLiteral("Мика Трговина Нови Сад"));
        QCOMPARE(mw_settings::kEFakturaCompanyPhone.get(ds->deviceSettings()), QStringLiteral("021 555 124"));
        // The revision was read after the refused try, so exactly one step belongs to the save
        // that was taken.
        QCOMPARE(ds->clientsRevision(), revision + 1);
    }

    void companyChecksStopTheSaveBeforeAnythingIsSent_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("fieldError"); // object name of the field with the error
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("alert");
        // A name of blanks passes the check of the single field and is caught by the form's alert,
        // while an empty name, in the next row, is reported at the field. Hence fieldError and
        // message are empty here and alert is set.
        QTest::newRow("a name of blanks") << "   " << "21345678" << "" << "" << "" << "clientRequiredFields";
        QTest::newRow("no name") << "" << "21345678" << "" << "companyName" << "requiredField" << "";
        // 7 and 14 digits are refused, while the 8 digits of the rows above raise no number error.
        // The last row leaves the number empty and still reaches the e-mail check, so an empty
        // number is accepted.
        QTest::newRow("a number of 7") << "Мика" << "1234567" << "" << "companyRegistrationId" << "errorLongMbr" << "";
        QTest::newRow("a number of 14") << "Мика" << "12345678901234" << "" << "companyRegistrationId" << "errorLongMbr" << "";
        QTest::newRow("an e-mail without a domain") << "Мика" << "" << "mika@" << "companyEmail" << "errorEmailFormat" << "";
    }
    void companyChecksStopTheSaveBeforeAnythingIsSent()
    {
        QFETCH(QString, name);
        QFETCH(QString, number);
        QFETCH(QString, email);
        QFETCH(QString, fieldError);
        QFETCH(QString, message);
        QFETCH(QString, alert);
        CompanyForm *form = openCompanyForm();
        type(form, "companyName", name);
        type(form, "companyRegistrationId", number);
        type(form, "companyEmail", email);
        // Counted after loading and before apply(), so that an equal count afterwards proves the
        // check stopped the save.
        const int posts = requestsTo(QStringLiteral("settings"), "POST");
        QVERIFY(!QCoro::waitFor(form->apply()));
        QCOMPARE(requestsTo(QStringLiteral("settings"), "POST"), posts);
        if (!alert.isEmpty()) {
            // An alert concerns the whole form and has no field to look up, so the row ends here.
            QTRY_COMPARE(alerts(), QStringList{l10n::tr(alert)});
            return;
        }
        QWidget *field = form->findChild<QLineEdit *>(fieldError);
        FieldFrame *frame = nullptr;
        // Climbs from the line edit through its parents to the frame that shows the error. If the
        // field was not found the loop does not run, frame stays null and the check below fails.
        for (QWidget *up = field; up && !frame; up = up->parentWidget())
            frame = qobject_cast<FieldFrame *>(up);
        QVERIFY(frame);
        // The message for a required field has a placeholder p for the field's label; the other
        // messages take no parameters.
        const QString expected = message == u"requiredField"
                                     ? l10n::tr(message, {{QStringLiteral("p"), l10n::tr(QStringLiteral("companyName"))}})
                                     : l10n::tr(message);
        QCOMPARE(frame->errorText(), expected);
    }

    void withoutTheRightTheSellersDataIsNotRead()
    {
        Cashier cashier = admin();
        cashier.isAdmin = false; // the default rights give no settings right
        // Replaces the administrator signed in by init(), and must come before the forms are
        // opened.
        ds->signIn(cashier);
        // Counts requests of any kind, so the comparisons below cover reading as well as saving.
        const int before = m_session->standin.receivedRequests().size();
        CompanyForm *company = openCompanyForm();
        EInvoiceForm *eInvoice = openEInvoiceForm();
        QCOMPARE(text(company, "companyName"), QString());
        QVERIFY(!company->isEnabled() && !eInvoice->isEnabled());
        QCOMPARE(m_session->standin.receivedRequests().size(), before);
        // apply() is called directly, past the disabled widgets, so the right has to be checked in
        // the save as well as in the display.
        QVERIFY(!QCoro::waitFor(company->apply()));
        QVERIFY(!QCoro::waitFor(eInvoice->apply()));
        QCOMPARE(m_session->standin.receivedRequests().size(), before);
    }

    void anUnchangedEInvoiceFormPostsNoKeyAndNeverShowsOne()
    {
        EInvoiceForm *form = openEInvoiceForm();
        // The stored key is not filled back: the field is empty and says a key is set.
        auto *key = form->findChild<QLineEdit *>(QStringLiteral("eInvoiceApiKey"));
        QCOMPARE(key->text(), QString());
        QCOMPARE(key->echoMode(), QLineEdit::Password);
        QCOMPARE(key->placeholderText(), l10n::tr(QStringLiteral("apiKeySet")));
        QCOMPARE(form->findChild<QLineEdit *>(QStringLiteral("eDespatchApiKey"))->placeholderText(),
                 l10n::tr(QStringLiteral("apiKeyNotSet")));
        // The blanks around these values must be gone once stored: " 15 " is kept as the number 15
        // and " MT-" as "MT-".
        type(form, "eInvoiceValuta", QStringLiteral(" 15 "));
        type(form, "eInvoicePrefix", QStringLiteral(" MT-"));
        type(form, "eInvoiceSuffix", QStringLiteral("/26 "));
        QVERIFY(QCoro::waitFor(form->apply()));
        // These three values are local preferences, so with no key typed the save succeeds without
        // a settings POST.
        QCOMPARE(settingsPosts().size(), 0);
        QCOMPARE(pref::kEInvoiceValDaysNr.get(*m_prefs), qint64(15));
        QCOMPARE(pref::kEInvoiceNrPrefix.value(*m_prefs), QStringLiteral("MT-"));
        QCOMPARE(pref::kEInvoiceNrSuffix.value(*m_prefs), QStringLiteral("/26"));
        // An empty key field means unchanged, not delete: the stored key still counts as set after
        // the save.
        QVERIFY(ds->device()->hasEfakturaAndApi());
    }

    void aChangedKeyIsPostedOnceAndNeverLogged()
    {
        const QString newKey = QStringLiteral("a9f3c2e1-7b64-4d0e-9c15-5e8d2f7a6b30");
        // Debug output of these categories is switched on so that the most talkative log lines are
        // searched for the key too.
        QLoggingCategory::setFilterRules(QStringLiteral("esir.*.debug=true"));
        g_log.clear();
        g_previousHandler = qInstallMessageHandler(keepLog);
        // A failing QVERIFY returns early, so the handler and the filter rules are restored by a
        // guard on whichever way the test ends.
        auto restore = qScopeGuard([] {
            qInstallMessageHandler(g_previousHandler);
            QLoggingCategory::setFilterRules(QString());
        });
        // No e-despatch key is set at the start, so the same check after the save shows that the
        // save made the difference.
        QVERIFY(!ds->device()->hasEOtpremnicaAndApi());
        EInvoiceForm *form = openEInvoiceForm();
        // Typed with blanks around it; the posts compared below hold the bare key.
        type(form, "eDespatchApiKey", QStringLiteral("  ") + newKey + QStringLiteral(" "));
        // A refusal is logged with its answer, which echoes the whole map and quotes the key.
        const Json echoed{{"message", ("Key " + newKey + " is not valid").toStdString()},
                          {"statusCode", 400},
                          {"settings", {{"eFakturaApiKey", kStoredKey.toStdString()}, {"eOtpremnicaApiKey", newKey.toStdString()}}}};
        refuseNext(QStringLiteral("settings"), "POST", QByteArray::fromStdString(echoed.dump()));
        QVERIFY(!QCoro::waitFor(form->apply()));
        // The refused key must not reach the local copy, or the program would offer e-despatch
        // with a key the middleware does not have.
        QVERIFY(!ds->device()->hasEOtpremnicaAndApi());
        QCOMPARE(text(form, "eDespatchApiKey").trimmed(), newKey); // kept for another try
        QVERIFY(QCoro::waitFor(form->apply()));

        const QList<Json> posts = settingsPosts();
        QCOMPARE(posts.size(), 2); // one per try, only the typed key
        for (const Json &post : posts)
            QCOMPARE(post, (Json{{"eOtpremnicaApiKey", newKey.toStdString()}}));
        QVERIFY(ds->device()->hasEOtpremnicaAndApi());
        QVERIFY(ds->device()->hasEfakturaAndApi());
        // Once the key is taken the field is emptied again, so a further save would not post it a
        // second time.
        QCOMPARE(text(form, "eDespatchApiKey"), QString());
        // With an empty log the loop below would pass without having checked anything.
        QVERIFY(!g_log.isEmpty());
        for (const QString &line : std::as_const(g_log)) {
            QVERIFY2(!line.contains(newKey), qPrintable(line));
            QVERIFY2(!line.contains(kStoredKey), qPrintable(line));
        }
        // The forwarded log messages are masked the same way, also a key quoted without its name.
        const QString forwarded = HttpUtils::maskedBodyText(QStringLiteral("rejected ") + newKey);
        QVERIFY2(!forwarded.contains(newKey), qPrintable(forwarded));
        QVERIFY(!toasts().join(u' ').contains(newKey));
        QVERIFY(!alerts().join(u' ').contains(newKey));
    }

    void aRefusedKeyShowsItsAlertAndWritesNoPreference_data()
    {
        QTest::addColumn<bool>("eInvoiceRefused");
        QTest::addColumn<bool>("eDespatchRefused");
        // The two keys are posted separately, so a refusal of the first does not hold back the
        // second: two POSTs, and the despatch key is taken.
        QTest::newRow("e-invoice key refused, e-despatch key taken") << true << false;
        QTest::newRow("e-despatch key refused") << false << true;
    }
    void aRefusedKeyShowsItsAlertAndWritesNoPreference()
    {
        QFETCH(bool, eInvoiceRefused);
        QFETCH(bool, eDespatchRefused);
        EInvoiceForm *form = openEInvoiceForm();
        type(form, "eInvoiceApiKey", QStringLiteral("novi-kljuc-efaktura"));
        type(form, "eDespatchApiKey", QStringLiteral("novi-kljuc-otpremnica"));
        type(form, "eInvoiceValuta", QStringLiteral("30"));
        // The e-invoice key goes first; with only the despatch key typed, its POST is the first.
        if (eDespatchRefused)
            type(form, "eInvoiceApiKey", QString());
        // One fault is armed, so it meets the first settings POST: the e-invoice key in the first
        // row, the despatch key in the second.
        refuseNext(QStringLiteral("settings"), "POST", R"({"message": "The national system refused the key", "statusCode": 400})");
        // The save counts as failed even when one of two keys was accepted, and then the
        // preferences are left alone.
        QVERIFY(!QCoro::waitFor(form->apply()));
        const QString label = eInvoiceRefused ? QStringLiteral("eInvoiceApiKey") : QStringLiteral("eDespatchApiKey");
        QTRY_COMPARE(alerts(), QStringList{l10n::tr(label) + QStringLiteral(": ") + l10n::tr(QStringLiteral("apiKeyError"))});
        // 30 was typed and is valid, but preferences are written only after the keys have gone
        // through.
        QVERIFY(!pref::kEInvoiceValDaysNr.isStored(*m_prefs));
        QVERIFY(form->isVisible());
        // The local copy keeps the old key of a refused one and takes an accepted one.
        QCOMPARE(mw_settings::kEFakturaApiKey.get(ds->deviceSettings()), kStoredKey);
        QCOMPARE(mw_settings::kEOtpremnicaApiKey.get(ds->deviceSettings()),
                 eDespatchRefused ? QString("") : QStringLiteral("novi-kljuc-otpremnica"));
        // Refused POSTs are counted too: two when both keys were typed, one when only the despatch
        // key was.
        QCOMPARE(settingsPosts().size(), eDespatchRefused ? 1 : 2);
    }

    void valueDaysThatAreNoWholeNumberGetAMessage_data()
    {
        QTest::addColumn<QString>("days");
        QTest::newRow("letters") << QStringLiteral("abc");
        QTest::newRow("empty") << QString();
    }
    void valueDaysThatAreNoWholeNumberGetAMessage()
    {
        QFETCH(QString, days);
        EInvoiceForm *form = openEInvoiceForm();
        // A key is typed as well, so that finding no POST shows the value days are checked before
        // any key is sent.
        type(form, "eInvoiceApiKey", QStringLiteral("novi-kljuc"));
        type(form, "eInvoiceValuta", days);
        QVERIFY(!QCoro::waitFor(form->apply()));
        QWidget *field = form->findChild<QLineEdit *>(QStringLiteral("eInvoiceValuta"));
        FieldFrame *frame = nullptr;
        for (QWidget *up = field; up && !frame; up = up->parentWidget())
            frame = qobject_cast<FieldFrame *>(up);
        QVERIFY(frame);
        QCOMPARE(frame->errorText(), l10n::tr(QStringLiteral("eInvoiceValutaError")));
        QCOMPARE(settingsPosts().size(), 0); // nothing is saved by half
        QVERIFY(!pref::kEInvoiceValDaysNr.isStored(*m_prefs));
        QVERIFY(form->isVisible());
    }

    void cancelReadsTheStoredValuesAgain()
    {
        // Stored before the form opens, so that it is the value loaded first and the one to return
        // to.
        pref::kEInvoiceNrPrefix.set(*m_prefs, QStringLiteral("MT-"));
        EInvoiceForm *form = openEInvoiceForm();
        type(form, "eInvoicePrefix", QStringLiteral("XX-"));
        type(form, "eInvoiceApiKey", QStringLiteral("typed"));
        // A new spy for the second loading, connected before the click so that it cannot miss the
        // signal.
        QSignalSpy loaded(form, &EInvoiceForm::loaded);
        form->findChild<KitButton *>(QStringLiteral("eInvoiceCancel"))->click();
        QVERIFY(loaded.wait());
        QCOMPARE(text(form, "eInvoicePrefix"), QStringLiteral("MT-"));
        QCOMPARE(text(form, "eInvoiceApiKey"), QString());
        // No value days are stored in this test, and the form shows that as 0.
        QCOMPARE(text(form, "eInvoiceValuta"), QStringLiteral("0"));
        QVERIFY(form->isVisible());
    }

    void theDefaultVatLabelFollowsTheSwitches()
    {
        // The boxes are numbered across the categories in order: 0 is Ђ at 20, 1 is Е at 10, 2 is
        // Ђ at 0.5. Boxes 0 and 2 therefore share one label.
        ds->setLpfrStatus(Status::fromJson(Json::parse(R"({"sdcDateTime": "2026-12-27T10:00:00",
            "currentTaxRates": {"validFrom": "2024-01-01T00:00:00", "groupId": 3, "taxCategories": [
              {"name": "ECAL", "categoryType": 0, "orderId": 1, "taxRates": [{"rate": 20, "label": "Ђ"}, {"rate": 10, "label": "Е"}]},
              {"name": "PBL", "categoryType": 2, "orderId": 2, "taxRates": [{"rate": 0.5, "label": "Ђ"}]}]}})")));
        TaxList list(ds, m_window.get());
        list.show();
        // Looks the box up on each call instead of keeping a pointer, because the page rebuilds
        // its rows after a change and an earlier box may no longer exist.
        auto box = [&list](int n) { return list.findChild<QCheckBox *>(QStringLiteral("vatLabel_%1").arg(n)); };
        QVERIFY(box(0) && box(1) && box(2));
        QVERIFY(!box(0)->isChecked() && !box(1)->isChecked());
        QSignalSpy rebuilt(&list, &RowsPage::rebuilt);
        box(1)->click();
        QVERIFY(rebuilt.wait());
        QCOMPARE(pref::kDefaultTax.get(*m_prefs), QStringLiteral("Е"));
        box(0)->click();
        QVERIFY(rebuilt.wait());
        QCOMPARE(pref::kDefaultTax.get(*m_prefs), QStringLiteral("Ђ"));
        // The two rates of one label go on together; the previous one goes off.
        QVERIFY(box(0)->isChecked() && box(2)->isChecked() && !box(1)->isChecked());
        // The default is a label and not a single rate, so switching off either of its two boxes
        // clears the default and both go off.
        box(2)->click();
        QVERIFY(rebuilt.wait());
        QCOMPARE(pref::kDefaultTax.get(*m_prefs), QString(""));
        QVERIFY(!box(0)->isChecked() && !box(2)->isChecked());

        // A status without currentTaxRates gives a list with no boxes at all.
        ds->setLpfrStatus(Status::fromJson(Json::parse(R"({"sdcDateTime": "2026-12-27T10:00:00"})")));
        TaxList empty(ds, m_window.get());
        QVERIFY(!empty.findChild<QCheckBox *>(QStringLiteral("vatLabel_0")));
    }

    void theWorkOrderDefaultsKeepOneDestination()
    {
        OrderSetup setup(ds, m_window.get());
        setup.show();
        // Found anew on each call, since the rows are rebuilt after a click.
        auto kitchen = [&setup] { return setup.findChild<QCheckBox *>(QStringLiteral("switch_kitchen")); };
        auto bar = [&setup] { return setup.findChild<QCheckBox *>(QStringLiteral("switch_bar")); };
        // Kitchen is on although nothing is stored: the page shows the default without writing it,
        // as the check on kDefaultOrder confirms.
        QVERIFY(kitchen()->isChecked() && !bar()->isChecked());
        QCOMPARE(setup.findChild<QComboBox *>(QStringLiteral("choice_orderPrintMode"))->currentIndex(), 0);
        QVERIFY(!pref::kDefaultOrder.isStored(*m_prefs));
        QSignalSpy rebuilt(&setup, &RowsPage::rebuilt);
        kitchen()->click(); // off while on: stays on
        // click() has already toggled the box itself, so it is the rebuild that puts it back on.
        // Checking before the signal would see the box off.
        QVERIFY(rebuilt.wait());
        QVERIFY(kitchen()->isChecked());
        QVERIFY(!pref::kDefaultOrder.isStored(*m_prefs));
        bar()->click();
        QVERIFY(rebuilt.wait());
        QCOMPARE(pref::kDefaultOrder.get(*m_prefs), QStringLiteral("bar"));
        QVERIFY(!kitchen()->isChecked() && bar()->isChecked());
        auto *mode = setup.findChild<QComboBox *>(QStringLiteral("choice_orderPrintMode"));
        mode->setCurrentIndex(1);
        // QComboBox emits activated for a user's choice and not for setCurrentIndex, so the signal
        // is sent by hand.
        Q_EMIT mode->activated(1);
        QVERIFY(rebuilt.wait());
        QCOMPARE(pref::kOrderPrintMode.get(*m_prefs), QStringLiteral("changesOnly"));
    }

    void theEInvoiceCategoryDropsItsReasonWhenItChanges()
    {
        // A reason is stored in advance so that its removal by the new category can be seen.
        pref::kDefaultEInvoiceTaxReason.set(*m_prefs, QStringLiteral("PDV-RS-24-1-1"));
        EInvoiceTaxList list(ds, m_window.get());
        list.show();
        auto box = [&list](const char *code) {
            return list.findChild<QCheckBox *>(QStringLiteral("eInvoiceTax_") + QLatin1String(code));
        };
        QVERIFY(box("S") && box("N"));
        // No category is chosen yet, and without one the row for the reason is not shown, even
        // though a reason is stored.
        QVERIFY(!box("S")->isChecked() && !list.findChild<QWidget *>(QStringLiteral("eInvoiceTaxReason")));
        QSignalSpy loaded(&list, &EInvoiceTaxList::reasonsLoaded);
        // Choosing a category stores it, drops the old reason and starts loading the reasons that
        // belong to it; reasonsLoaded marks the end of that.
        box("E")->click();
        QVERIFY(loaded.wait());
        QCOMPARE(pref::kDefaultEInvoiceTax.get(*m_prefs), QStringLiteral("E"));
        QVERIFY(!pref::kDefaultEInvoiceTaxReason.isStored(*m_prefs));
        QVERIFY(!list.reasons().isEmpty());
        // Retried because the row may appear only when the page is rebuilt after the reasons have
        // arrived.
        QTRY_VERIFY(list.findChild<QWidget *>(QStringLiteral("eInvoiceTaxReason")));
        QVERIFY(box("E")->isChecked());
        QSignalSpy rebuilt(&list, &RowsPage::rebuilt);
        box("E")->click(); // off while it is the default: stays on
        QVERIFY(rebuilt.wait());
        QVERIFY(box("E")->isChecked());
        QCOMPARE(pref::kDefaultEInvoiceTax.get(*m_prefs), QStringLiteral("E"));
    }

    // Each row: the path the cashier chooses, relative to the backup folder ("" + name) or
    // absolute elsewhere, and whether the middleware writes it.
    void aBackupIsWrittenOnlyInsideTheBackupFolder_data()
    {
        QTest::addColumn<QString>("where"); // "folder", "up", "elsewhere"
        QTest::addColumn<bool>("written");
        QTest::newRow("the backup folder") << "folder" << true;
        // This path begins with the backup folder's own text but leads out of it, so comparing the
        // beginning of the path would not be enough to refuse it.
        QTest::newRow("../outside") << "up" << false;
        QTest::newRow("an absolute path elsewhere") << "elsewhere" << false;
    }
    void aBackupIsWrittenOnlyInsideTheBackupFolder()
    {
        QFETCH(QString, where);
        QFETCH(bool, written);
        // Removes the folder with everything in it when the test function ends, also after a
        // failed check.
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkdir(QStringLiteral("backups")));
        // The folder exists, so the refusal in that row cannot come from a missing directory.
        QVERIFY(QDir(root.path()).mkdir(QStringLiteral("elsewhere")));
        const QString folder = root.filePath(QStringLiteral("backups"));
        m_session->standin.setBackupFolder(folder);
        QString path;
        if (where == u"folder")
            path = folder + QStringLiteral("/backup.dat");
        else if (where == u"up")
            path = folder + QStringLiteral("/../outside.dat");
        else
            path = root.filePath(QStringLiteral("elsewhere/backup.dat"));
        // The lambda holds its own copy of the path and ignores the three texts it is given.
        // cleanup() takes it out again.
        share::setSaveFileChooser([path](QString, QString, QString) { return answerSavePath(path); });

        BackupSettings backup(ds, m_window.get());
        backup.show();
        QCoro::waitFor(backup.exportToFile());
        const StandinRequest sent = m_session->standin.receivedRequests().last();
        QCOMPARE(sent.path, QStringLiteral("device/backup"));
        // The path is sent exactly as chosen, with any ".." still in it. The page does not judge
        // it; the decision is left to the middleware.
        QCOMPARE(Json::parse(sent.body.toStdString()),
                 (Json{{"cloud", false}, {"filename", path.toStdString()}, {"overwrite", true}}));
        if (written) {
            QCOMPARE(toasts(), QStringList{l10n::tr(QStringLiteral("backupSuccess"), {{QStringLiteral("p"), path}})});
            QCOMPARE(m_ui->requests(ScriptedUiBridge::Kind::Toast).first().toastKind, UiBridge::ToastKind::Success);
            QVERIFY(QFileInfo::exists(path));
        } else {
            QCOMPARE(toasts(), QStringList{l10n::tr(QStringLiteral("genericError"))});
            // "backups/../outside.dat" under the root is the same place as "outside.dat" directly
            // in it. Both forbidden targets are checked in either refused row.
            QVERIFY(!QFileInfo::exists(root.filePath(QStringLiteral("outside.dat"))));
            QVERIFY(!QFileInfo::exists(root.filePath(QStringLiteral("elsewhere/backup.dat"))));
        }
        QCOMPARE(m_ui->requests(ScriptedUiBridge::Kind::YesNo).size(), 0); // no question first
    }

    void aCloudBackupIsRestoredFromTheList()
    {
        BackupSettings backup(ds, m_window.get());
        backup.show();
        // The answer is queued before the export starts, because waitFor returns only when the
        // whole flow, question included, is over.
        m_ui->answerYesNo(true);
        QCoro::waitFor(backup.exportToCloud());
        // A cloud backup sends null as file name. The name is given on the other side and reaches
        // the test through the success toast.
        QCOMPARE(Json::parse(m_session->standin.receivedRequests().last().body.toStdString()),
                 (Json{{"cloud", true}, {"filename", nullptr}, {"overwrite", true}}));
        QCOMPARE(toasts().size(), 1);
        const QString made = toasts().first();
        QCOMPARE(m_ui->requests(ScriptedUiBridge::Kind::YesNo).first().text, l10n::tr(QStringLiteral("exportCloudConfirm")));

        m_ui->answerYesNo(true);
        QCoro::waitFor(backup.importFromCloud());
        QCOMPARE(m_ui->requests(ScriptedUiBridge::Kind::YesNo).last().text, l10n::tr(QStringLiteral("importConfirm")));
        // importFromCloud is over once the list is being shown; the restore itself starts later,
        // from the list's picked signal.
        QTRY_VERIFY(backup.cloudList());
        CloudBackupList *list = backup.cloudList();
        QVERIFY(list->model()->rowCount() >= 1);
        // The last entry is taken as the backup just made, and its name is looked for in the toast
        // to confirm that.
        const QString name = list->model()->files().last().name.value_or(QString());
        QVERIFY(made.contains(name));
        const QModelIndex last = list->model()->index(list->model()->rowCount() - 1);
        QVERIFY(list->model()->data(last, CloudBackupListModel::DetailsRole).toString().endsWith(QStringLiteral("MB")));
        // Connected before picked is emitted, because finished is the sign that the restore
        // started by it has ended.
        QSignalSpy finished(&backup, &BackupSettings::finished);
        // Stands for the user's choice in the list. The name is a copy of its own, so it stays
        // valid when the list is closed.
        Q_EMIT list->picked(name);
        QVERIFY(finished.wait());
        const StandinRequest sent = m_session->standin.receivedRequests().last();
        QCOMPARE(sent.path, QStringLiteral("device/restore"));
        QCOMPARE(Json::parse(sent.body.toStdString()), (Json{{"cloud", true}, {"filename", name.toStdString()}}));
        QCOMPARE(toasts().last(), l10n::tr(QStringLiteral("restoreSuccess"), {{QStringLiteral("p"), name}}));
        // Retried because the list may be removed a moment after the restore has finished.
        QTRY_VERIFY(!backup.cloudList());
    }

    void aRestoreAsksFirstAndNeedsAPath()
    {
        ScriptedFileChooser chooser;
        BackupSettings backup(ds, m_window.get());
        backup.show();
        // The question comes before the file chooser, so a refusal must leave the chooser unasked.
        m_ui->answerYesNo(false);
        QCoro::waitFor(backup.importFromFile());
        QCOMPARE(chooser.asks(), 0); // declined: nothing picked, nothing sent

        chooser.answerWith(QString()); // a file the platform gives without a path
        m_ui->answerYesNo(true);
        QCoro::waitFor(backup.importFromFile());
        // asks() counts over the whole test: none for the declined try and one for this one.
        QCOMPARE(chooser.asks(), 1);
        QCOMPARE(toasts(), QStringList{l10n::tr(QStringLiteral("backupFileWithoutPath"))});
        QCOMPARE(requestsTo(QStringLiteral("device/restore"), "POST"), 0);

        m_ui->answerYesNo(true);
        chooser.answerWith(QStringLiteral("/tmp/../etc/passwd"));
        QCoro::waitFor(backup.importFromFile());
        // A path that is not empty is passed on as it is, so here one request is sent, and the
        // middleware's refusal appears as the general error.
        QCOMPARE(requestsTo(QStringLiteral("device/restore"), "POST"), 1);
        QCOMPARE(toasts().last(), l10n::tr(QStringLiteral("genericError")));
    }
};

// Supplies main() with the application object that widgets need. The .moc include after it is
// required because a class with Q_OBJECT is defined in this .cpp.
QTEST_MAIN(TstBusinessSettings)
#include "tst_business_settings.moc"
