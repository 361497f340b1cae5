// The info screen against the stand-in middleware: the general information, logout and
// the support report.
#include "ui/layouts/adaptive_layout_route.h"
#include "ui/layouts/app_ui_bridge.h"
#include "ui/layouts/navigator.h"
#include "core/localization/localization.h"
#include "mw_standin.h"
#include "support/test_standin.h"
#include "session_test_support.h"
#include "app/routes.h"
#include "ui/screens/session/general_information_panel.h"
#include "ui/screens/session/info_screen.h"
#include "ui/screens/session/login.h"
#include "ui/screens/session/session_screens.h"
#include "ui/widgets/primitives/keyboard_button.h"
#include "ui/widgets/primitives/numeric_keyboard.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/dialogs/support_report_dialog.h"
#include "ui/models/package_list_model.h"
#include "ui/screens/session/packages_list.h"
#include "core/middleware/ws_utils.h"
#include "core/services/data_service.h"
#include "core/prefs/preferences.h"
#include "core/platform/env_config.h"
#include "core/middleware/lpfr_utils.h"
#include "core/middleware/pos_mw_utils.h"
#include "core/middleware/time_outs.h"
#include "support/widget_parts.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QListView>
#include <QScopeGuard>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// A cashier with every right switched on, signed in by init() before each test. Tests that need
// fewer rights copy it and change the copy.
Cashier admin()
{
    Cashier c;
    c.id = 1;
    c.name = QStringLiteral("Марко Петровић");
    c.pin = QStringLiteral("1234");
    c.isAdmin = true;
    AccessRights rights = Cashier::getDefaultAccessRights();
    // Starts from the default rights so that the groups and the names in them are all present, and
    // then only turns the values on.
    for (auto group = rights.begin(); group != rights.end(); ++group)
        for (auto right = group->begin(); right != group->end(); ++right)
            *right = true;
    c.accessRights = rights;
    return c;
}

// An action button of the info screen, while it shows.
QPushButton *actionButton(const Info &info, const QString &key)
{
    // isHidden asks about the button's own state. Unlike isVisible it doesn't need the screen to
    // be shown, so the helper also works on an Info that was never opened.
    auto *button = info.findChild<QPushButton *>(QStringLiteral("infoAction_") + key);
    return button && !button->isHidden() ? button : nullptr;
}

// The keys of the action buttons that show, in their order.
QStringList shownActions(const Info &info)
{
    QStringList keys;
    const QString prefix = QStringLiteral("infoAction_");
    // findChildren lists siblings in the order they were added to their parent, so the result also
    // checks the order of the buttons and not just which ones there are.
    for (QPushButton *button : info.findChildren<QPushButton *>()) {
        if (button->objectName().startsWith(prefix) && !button->isHidden())
            keys.append(button->objectName().mid(prefix.size()));
    }
    return keys;
}

// The alert cards' titles and lines that show, criticals first.
QStringList alertTexts(const Info &info)
{
    QStringList texts;
    // The fixed list of kinds decides the order of the result, wherever the cards stand in the
    // widget tree.
    for (const char *kind : {"criticals", "warnings", "informations"}) {
        const auto *card = info.findChild<QWidget *>(QStringLiteral("infoAlerts_") + QLatin1String(kind));
        if (card && !card->isHidden())
            texts += screen_parts::shownTexts(card);
    }
    return texts;
}

} // namespace

class TstInfoScreen : public QObject
{
    Q_OBJECT

    MwStandin *m_standin = nullptr;
    Navigator *m_navigator = nullptr;
    // Owned by the fixture and lent to DataService as a bare pointer; init() replaces both
    // together.
    MemoryPreferences *m_prefs = nullptr;

    // Matches the path itself and what lies below it: "status" finds "status" and "status/x", but
    // not "statusX", because the slash is part of the prefix compared.
    QList<StandinRequest> requestsTo(const QString &path) const
    {
        QList<StandinRequest> found;
        for (const StandinRequest &r : m_standin->receivedRequests())
            if (r.path == path || r.path.startsWith(path + QLatin1Char('/')))
                found.append(r);
        return found;
    }

    // A visible dialog over the window that is not the excluded one.
    QDialog *visibleDialog(const QDialog *except = nullptr) const
    {
        QDialog *found = nullptr;
        // Looks through every widget of the application and not just one window, so a dialog left
        // by an earlier test can be found too. With several visible, the last one met wins, and
        // allWidgets promises no order.
        for (QWidget *w : QApplication::allWidgets())
            if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible() && d != except)
                found = d;
        return found;
    }

private Q_SLOTS:
    void initTestCase()
    {
        timeouts::setScaleForTests(0.01);
        m_standin = new TestShopStandin(this);
        QVERIFY(m_standin->listen());
        m_navigator = session_testing::openRoot(*m_standin, QSize(700, 900), {});
        QVERIFY(m_navigator);
    }

    void init()
    {
        delete m_prefs;
        m_prefs = new MemoryPreferences;
        DataService::install(std::make_unique<DataService>(m_prefs));
        m_standin->reset();
        // The requests recorded so far are dropped, so a test that expects no request to some path
        // isn't misled by an earlier one.
        m_standin->clearReceived();
        DataService::instance()->signIn(admin());
    }

    void cleanupTestCase()
    {
        delete m_navigator;
    }

    void esirVersionIsTheSecondFieldOfThePosId_data()
    {
        QTest::addColumn<QString>("posId");
        QTest::addColumn<QString>("shown");
        QTest::newRow("with slash") << "AB12CD34/2.4.1" << "2.4.1";
        // Without a slash there is no second field, so a dash is shown and not the whole number.
        QTest::newRow("without slash") << "AB12CD34" << "-";
        QTest::newRow("empty") << "" << "-";
    }
    void esirVersionIsTheSecondFieldOfThePosId()
    {
        QFETCH(QString, posId);
        QFETCH(QString, shown);
        Json device = Json::object();
        device["posId"] = posId.toStdString();
        QCOMPARE(GeneralInfo::esirVersion(device), shown);
    }

    // Two kinds of missing date are kept apart: an absent or null value gives an empty text, while
    // a value that is there but can't be read as a date, such as a word or the number 17, gives a
    // dash.
    void certificateDatesShowDashWhenUnreadable_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("shown");
        QTest::newRow("date-time") << QByteArray(R"({"d": "2025-03-04T10:00:00"})") << "04.03.2025";
        QTest::newRow("absent") << QByteArray("{}") << "";
        QTest::newRow("null") << QByteArray(R"({"d": null})") << "";
        QTest::newRow("garbage") << QByteArray(R"({"d": "not a date"})") << "-";
        QTest::newRow("number") << QByteArray(R"({"d": 17})") << "-";
    }
    void certificateDatesShowDashWhenUnreadable()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QString, shown);
        QCOMPARE(GeneralInfo::certificateDate(rec::parse(settings), "d"), shown);
    }

    // The sent column holds JSON text as dump() writes it, so null and the quoted string "null"
    // can't be taken for each other.
    void theSupportReportBodyTrimsAndNullsTheDescription_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("empty") << "" << QByteArray("null");
        QTest::newRow("blank") << "  \n\t " << QByteArray("null");
        QTest::newRow("surrounded") << "  printer stuck \n" << QByteArray("\"printer stuck\"");
    }
    // A description of blanks alone trims to nothing and is sent as null, not as an empty string.
    // The other members are the same for every row.
    void theSupportReportBodyTrimsAndNullsTheDescription()
    {
        QFETCH(QString, typed);
        QFETCH(QByteArray, sent);
        const Json body = PosMwUtils::supportReportBody(typed);
        QCOMPARE(QByteArray::fromStdString(body.at("problemDescription").dump()), sent);
        QCOMPARE(body.at("cloud"), Json(true));
        QCOMPARE(body.at("support"), Json(true));
        QCOMPARE(body.at("overwrite"), Json(true));
        QVERIFY(body.at("filename").is_null());
    }

    void theScreenShowsTheDeviceDataOfTheMiddleware()
    {
        DataService *ds = DataService::instance();
        ds->setDeviceData(rec::parse(QByteArray(R"({"posId": "ESIR77/3.1.0", "branch": "Rel0042"})")));
        const Json &device = m_standin->state().device;
        const QString serial = device.contains("serialNumber")
                                   ? QString::fromStdString(device.at("serialNumber").get<std::string>())
                                   : QString();
        Info info(false);
        info.resize(600, 900);
        info.show();
        // The screen loads its data after it is built, so nothing may be compared until both the
        // loading flag and the device are there.
        QTRY_VERIFY_WITH_TIMEOUT(info.loaded() && info.device().has_value(), 5000);
        QVERIFY(!info.errorText());
        QVERIFY(info.settings().has_value());
        auto *general = info.findChild<GeneralInfo *>("generalInfo");
        QVERIFY(general && general->isVisibleTo(&info));
        const QStringList lines = screen_parts::shownTexts(general);
        QVERIFY2(lines.contains(QStringLiteral("%1: 3.1.0").arg(l10n::tr("esirVersion"))), qPrintable(lines.join('\n')));
        QVERIFY(lines.contains(QStringLiteral("%1: ESIR77/3.1.0").arg(l10n::tr("esirNr"))));
        QVERIFY(lines.contains(QStringLiteral("%1: %2").arg(l10n::tr("serialNumber"), serial)));
        // The stand-in's processor tells its release and its certificate's validity.
        QVERIFY2(lines.contains(QStringLiteral("%1: 34 (3400)").arg(l10n::tr("lpfrRelease"))), qPrintable(lines.join('\n')));
        QVERIFY(std::any_of(lines.cbegin(), lines.cend(), [](const QString &line) {
            return line.contains(QStringLiteral(" 15.01.2025 %1 15.01.2030").arg(l10n::tr("to").toLower()));
        }));
        QVERIFY(!requestsTo("status").isEmpty());
        QVERIFY(!requestsTo("debug/info").isEmpty());
        // The whole list is compared, so an extra button or a changed order fails as well as a
        // missing one.
        QCOMPARE(shownActions(info),
                 (QStringList{"logout", "changePin", "support", "refresh", "whatsNew", "userManual"}));
    }

    // A value the processor does not tell leaves its line out, or shows "—" in its place,
    // never "()" or "valid from:  to".
    void absentReleaseAndValidityShowNoEmptyParts_data()
    {
        QTest::addColumn<QString>("branch");
        QTest::addColumn<int>("versionCode"); // 0: absent
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("release"); // empty: no line
        QTest::addColumn<QString>("validity");
        QTest::newRow("nothing told") << "" << 0 << "" << "" << "" << "";
        // With no branch the code stands alone as "(3400)". The missing start date becomes a dash,
        // because the end date is known and the line is still worth showing.
        QTest::newRow("only the code") << "" << 3400 << "" << "2030-01-15T10:00:00" << "(3400)"
                                       << ", важи од: \u2014 до 15.01.2030";
        // "Rel0034" is shown as 34, without its prefix and leading zeros, and the version code
        // follows in brackets.
        QTest::newRow("everything") << "Rel0034" << 3400 << "2025-01-15T10:00:00" << "2030-01-15T10:00:00"
                                    << "34 (3400)" << ", важи од: 15.01.2025 до 15.01.2030";
    }
    void absentReleaseAndValidityShowNoEmptyParts()
    {
        QFETCH(QString, branch);
        QFETCH(int, versionCode);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, release);
        QFETCH(QString, validity);
        InternalStatus status;
        status.serialNumber = QStringLiteral("SE-7");
        status.businessName = QStringLiteral("Продавница");
        // A member is set only when its row has a value. Otherwise it stays as InternalStatus made
        // it, which is the untold case under test and not the same as an empty text.
        if (!branch.isEmpty())
            status.branch = branch;
        if (versionCode)
            status.versionCode = versionCode;
        if (!from.isEmpty())
            status.certificateNotValidBefore = Timestamp::parseIso(from);
        if (!to.isEmpty())
            status.certificateNotValidAfter = Timestamp::parseIso(to);
        const QString locale = Localization::instance()->localeKey();
        // The expected texts in the rows are written in Serbian Cyrillic, so the locale has to be
        // set before the panel builds its lines.
        Localization::instance()->setLocale(QStringLiteral("sr-Cyrl-RS"));
        // A failing check returns from the test at once; the guard puts the locale back on that
        // path too, so the later tests aren't affected.
        const auto restore = qScopeGuard([locale] { Localization::instance()->setLocale(locale); });
        GeneralInfo general(Json::object(), status, std::nullopt);
        const QStringList lines = screen_parts::shownTexts(&general);
        const QString releaseLabel = l10n::tr("lpfrRelease") + QStringLiteral(": ");
        QStringList releases;
        for (const QString &line : lines)
            if (line.startsWith(releaseLabel))
                releases << line.mid(releaseLabel.size());
        // Comparing lists checks the number of release lines as well: a row without a release
        // wants none, and a second line would fail the others.
        QCOMPARE(releases, release.isEmpty() ? QStringList{} : QStringList{release});
        // The commas with nothing between them are the parts of the certificate this status
        // doesn't set. Only the validity leaves out its own comma when it has nothing to tell,
        // which is why the rows carry it in their text.
        const QString element = l10n::tr("secureElement") + QStringLiteral(": SE-7, Продавница, , , , ") + validity;
        QVERIFY2(lines.contains(element), qPrintable(lines.join(u'\n')));
    }

    // Builds a seller who has every right but those of the "info" group, so that one group alone
    // is being tested.
    void withoutTheInfoRightNothingIsRequested()
    {
        Cashier seller = admin();
        seller.isAdmin = false;
        AccessRights rights = Cashier::getDefaultAccessRights();
        for (auto group = rights.begin(); group != rights.end(); ++group)
            for (auto right = group->begin(); right != group->end(); ++right)
                *right = group.key() != "info";
        seller.accessRights = rights;
        DataService::instance()->signIn(seller);
        // Automatic sign-in takes logout and changePin away, even for an administrator, as
        // actionButtonsStayWhileTheStateChanges shows. Their absence from the list below is
        // therefore due to this setting.
        m_prefs->setString("prefAutologinEnabled", "enabled");
        Info info(false);
        // There is no event to wait for when nothing should happen, so the test gives a stray
        // request a fixed time to arrive.
        QTest::qWait(200);
        QVERIFY(requestsTo("status").isEmpty());
        const auto *general = info.findChild<GeneralInfo *>("generalInfo");
        // Either way of leaving the panel out will do: never building it, or building it and
        // keeping it hidden.
        QVERIFY(!general || !general->isVisibleTo(&info));
        QCOMPARE(shownActions(info), (QStringList{"support", "refresh", "whatsNew", "userManual"}));
    }

    // Signs out with everything set that could linger: a second cashier, a table and a line on its
    // bill. It then signs in again to see that the default table is taken and not the one used
    // before.
    void logoutSignsEveryoneOutKeepsTheTablesBillAndTheNextSignInTakesTheDefaultTable()
    {
        DataService *ds = DataService::instance();
        m_prefs->setString("openAccounts", "enabled");
        // Deliberately not the number of the table chosen below, so the last check can tell the
        // default, 4, from the table left behind, 7.
        m_prefs->setInt("defaultHorecaPosition", 4);
        Cashier lender = admin();
        lender.id = 2;
        lender.name = QStringLiteral("Јелена Јовановић");
        ds->setTemporaryCashier(lender);
        Position table;
        table.id = 7;
        table.name = QStringLiteral("Сто 7");
        // The table is chosen before the line is added, so the line belongs to that table's bill.
        ds->setCurrentPosition(table);
        Item line;
        line.name = QStringLiteral("Кафа");
        ds->bill()->appendLine(line);
        m_navigator->pushNamedAndRemoveAll(QStringLiteral("info"));
        Info *info = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (info = qobject_cast<Info *>(m_navigator->top())) != nullptr; }, 5000));
        // Cleared after the page has opened and before the logout, so any request to "positions"
        // found later was caused by the logout.
        m_standin->clearReceived();
        QTRY_VERIFY(actionButton(*info, "logout") && actionButton(*info, "logout")->isVisible());
        actionButton(*info, "logout")->click();
        QTRY_COMPARE_WITH_TIMEOUT(m_navigator->topName(), QStringLiteral("login"), 5000);
        // A depth of one means that no page of the signed-in cashier is left under the login
        // screen to go back to.
        QCOMPARE(m_navigator->depth(), 1);
        // The bill is emptied here on the till, while the check for requests to "positions"
        // further down shows that the middleware was not told to empty its own.
        QVERIFY(ds->currentInvoice().items.isEmpty());
        // No right of the last cashiers holds on the login screen.
        QVERIFY(!ds->cashier());
        QVERIFY(!ds->temporaryCashier());
        QVERIFY(!ds->cashierHasRights(QStringLiteral("settings")));
        QVERIFY(!ds->hasInvoiceEditRight(QStringLiteral("removeItems")));
        QTest::qWait(200);
        // The table's bill is not emptied on the middleware.
        QVERIFY(requestsTo("positions").isEmpty());
        QVERIFY(!ds->currentPosition());

        auto *login = qobject_cast<Login *>(m_navigator->top());
        QVERIFY(login);
        // The digits may be typed only once the list of cashiers has arrived, because the PIN is
        // matched against it.
        QTRY_VERIFY(login->cashiersLoaded());
        // Presses the keypad digit by digit, as a cashier would, with the PIN that admin() also
        // uses.
        for (QChar d : QStringLiteral("1234"))
            QTest::mouseClick(keypad_parts::digit(login->findChild<NumericKeyboard *>("loginKeypad"), d.digitValue()), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(m_navigator->topName(), QString(), 5000);
        QVERIFY(ds->currentPosition());
        QCOMPARE(ds->currentPosition()->id, std::optional<qint64>(4));
    }

    void theSupportReportIsSentAndAFailureKeepsTheText()
    {
        Info info(false);
        info.show();
        // A failure first: the dialog stays open with its text and says why.
        StandinFault fault;
        // The fault is limited to POST on this path, so the requests the screen makes while
        // loading are answered as usual.
        fault.path = QStringLiteral("device/backup");
        fault.method = "POST";
        fault.status = 400;
        fault.body = QByteArray(R"({"message": "Cloud unreachable", "statusCode": 400})");
        m_standin->addFault(fault);
        QTRY_VERIFY(actionButton(info, "support") && actionButton(info, "support")->isVisible());
        actionButton(info, "support")->click();
        QPointer<SupportReportDialog> dialog;
        // The dialog is searched for under the info screen, and the weak pointer lets the later
        // checks notice when it has been deleted.
        QVERIFY(QTest::qWaitFor([&] { return (dialog = info.findChild<SupportReportDialog *>()) != nullptr; }, 5000));
        // The clear button shows only while there is text, so it is checked before and after
        // filling the field.
        QVERIFY(!dialog->findChild<QToolButton *>("supportClear")->isVisibleTo(dialog));
        // The blanks at both ends serve two checks: the dialog must give them back unchanged after
        // the failure, while the request must carry the text without them.
        dialog->findChild<QPlainTextEdit *>("supportDescription")->setPlainText(QStringLiteral("  касa не штампа  "));
        QVERIFY(dialog->findChild<QToolButton *>("supportClear")->isVisibleTo(dialog));
        dialog->findChild<QPushButton *>("supportSend")->click();
        // A closed alert is deleted: hold it weakly.
        QPointer<QDialog> alert;
        // The report dialog is itself a visible QDialog, so it is passed as the exception;
        // otherwise it could be taken for the alert.
        QVERIFY(QTest::qWaitFor([&] { return (alert = visibleDialog(dialog)) != nullptr; }, 5000));
        alert->accept();
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->findChild<QPlainTextEdit *>("supportDescription")->toPlainText(), QStringLiteral("  касa не штампа  "));

        // The failed attempt is dropped from the record, so the wait below can only be ended by
        // the second one. The test doesn't remove the fault itself, yet expects this attempt to
        // succeed.
        m_standin->clearReceived();
        dialog->findChild<QPushButton *>("supportSend")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!requestsTo("device/backup").isEmpty(), 5000);
        const QList<StandinRequest> sent = requestsTo("device/backup");
        // The failure's alert may still be on its way out: wait for the answer's own one.
        const QPointer<QDialog> failureAlert = alert;
        // The alert is looked up afresh on each round, and the round counts only when it isn't the
        // one already accepted. Without that comparison a fading failure alert would end the wait
        // too early.
        QVERIFY(QTest::qWaitFor([&] {
            alert = visibleDialog(dialog);
            return alert && alert != failureAlert;
        }, 5000));
        const Json body = rec::parse(sent.last().body);
        QCOMPARE(body.at("problemDescription"), Json("касa не штампа"));
        QCOMPARE(body.at("support"), Json(true));
        // Success may hide the dialog or delete it outright, so a null pointer counts as closed.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog || !dialog->isVisible(), 5000);
        // The alert may have gone with the dialog's layer.
        if (alert)
            alert->accept();
    }

    void theSupportReportStandsOnALayerAndOnlyCancelClosesIt()
    {
        Info info(false);
        info.resize(700, 800);
        info.show();
        QVERIFY(QTest::qWaitForWindowExposed(&info));
        QTRY_VERIFY(actionButton(info, "support") && actionButton(info, "support")->isVisible());
        QTest::mouseClick(actionButton(info, "support"), Qt::LeftButton);
        QPointer<SupportReportDialog> dialog;
        QVERIFY(QTest::qWaitFor([&] { return (dialog = info.findChild<SupportReportDialog *>()) != nullptr; }, 5000));
        QTRY_VERIFY(dialog->isVisible());
        // Inside the window, on its topmost layer, not a window of its own.
        QVERIFY(!dialog->isWindow());
        // The enclosing layer is kept because it is needed twice: to show that it is the topmost
        // one, and as the target of the tap beside the card.
        ModalLayer *layer = ModalLayer::enclosing(dialog);
        QVERIFY(layer);
        QCOMPARE(ModalLayer::topmost(&info), layer);
        dialog->findChild<QPlainTextEdit *>("supportDescription")->setPlainText(QStringLiteral("фискални не ради"));
        // Escape and a tap beside the card would drop the text: both do nothing.
        QTest::keyClick(dialog->findChild<QPlainTextEdit *>("supportDescription"), Qt::Key_Escape);
        // The point is three pixels from the layer's corner, well outside the card, so the layer
        // itself gets the tap.
        QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(3, 3));
        // A wrongly started closing would need the event loop to finish, so it gets a moment
        // before the dialog is checked.
        QTest::qWait(50);
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->findChild<QPlainTextEdit *>("supportDescription")->toPlainText(), QStringLiteral("фискални не ради"));
        QTest::mouseClick(dialog->findChild<QPushButton *>("supportCancel"), Qt::LeftButton);
        QTRY_VERIFY(!dialog);
        // With the dialog gone no layer may stay behind, since it would go on covering the screen.
        QVERIFY(!ModalLayer::topmost(&info));
        QVERIFY(requestsTo("device/backup").isEmpty());
    }

    void theCashierMayStopWaitingForTheSupportReport()
    {
        Info info(false);
        info.resize(700, 800);
        info.show();
        QVERIFY(QTest::qWaitForWindowExposed(&info));
        // The middleware takes as long as it needs: far longer than this test.
        StandinFault fault;
        fault.path = QStringLiteral("device/backup");
        fault.method = "POST";
        // Ten minutes, against waits of five seconds in this test, so the answer can't arrive by
        // itself and end the waiting before the button does.
        fault.delayMs = 600'000;
        m_standin->addFault(fault);
        QTRY_VERIFY(actionButton(info, "support") && actionButton(info, "support")->isVisible());
        QTest::mouseClick(actionButton(info, "support"), Qt::LeftButton);
        QPointer<SupportReportDialog> dialog;
        QVERIFY(QTest::qWaitFor([&] { return (dialog = info.findChild<SupportReportDialog *>()) != nullptr; }, 5000));
        QTRY_VERIFY(dialog->isVisible());
        dialog->findChild<QPlainTextEdit *>("supportDescription")->setPlainText(QStringLiteral("штампач стоји"));
        QTest::mouseClick(dialog->findChild<QPushButton *>("supportSend"), Qt::LeftButton);
        // The request has to be on its way before the waiting is stopped; otherwise the test would
        // only show a report that was never sent.
        QTRY_VERIFY_WITH_TIMEOUT(!requestsTo("device/backup").isEmpty(), 5000);
        QPointer<QPushButton> stop;
        // The button is found through the info screen and belongs to the waiting display, so it
        // may be deleted with it. The weak pointer makes the check after the click valid in both
        // cases.
        QTRY_VERIFY((stop = info.findChild<QPushButton *>("supportStopWaiting")) && stop->isVisible());
        QTest::mouseClick(stop, Qt::LeftButton);
        // The wait ends without an alert; the dialog keeps the text and can send again.
        QTRY_VERIFY(!stop || !stop->isVisible());
        QVERIFY(dialog && dialog->isVisible());
        // The dialog's own layer is on top again, so the layer of the wait has really gone and the
        // dialog can be used.
        QCOMPARE(ModalLayer::topmost(&info), ModalLayer::enclosing(dialog));
        QCOMPARE(dialog->findChild<QPlainTextEdit *>("supportDescription")->toPlainText(), QStringLiteral("штампач стоји"));
        // No alert over this window (an earlier test's may still fade on another).
        for (const QDialog *shown : info.findChildren<QDialog *>())
            QVERIFY(shown == dialog || !shown->isVisible());
        QTest::mouseClick(dialog->findChild<QPushButton *>("supportCancel"), Qt::LeftButton);
        QTRY_VERIFY(!dialog);
    }

    void actionButtonsStayWhileTheStateChanges()
    {
        Info info(false);
        info.show();
        QVERIFY(QTest::qWaitForWindowExposed(&info));
        // Weak pointers show whether the buttons are kept: one that was deleted and made anew
        // would leave its pointer null, even if its replacement looked the same.
        QPointer<QPushButton> logout = actionButton(info, "logout");
        QPointer<QPushButton> refresh = actionButton(info, "refresh");
        QVERIFY(logout && refresh);
        // A change of the state hides and shows the same buttons.
        m_prefs->setString("prefAutologinEnabled", "enabled");
        // The preference was written straight to the store, so the service is told to notify its
        // listeners for the screen to read it again.
        DataService::instance()->notifyListeners();
        // The pointer is checked directly because actionButton() returns null for a hidden button
        // and for a missing one alike.
        QVERIFY(logout && logout->isHidden());
        QCOMPARE(shownActions(info), (QStringList{"support", "refresh", "whatsNew", "userManual"}));
        QCOMPARE(actionButton(info, "refresh"), refresh.data());
        m_prefs->remove("prefAutologinEnabled");
        DataService::instance()->notifyListeners();
        // The button that comes back must be the very one held since the start, not a new one with
        // the same name.
        QCOMPARE(actionButton(info, "logout"), logout.data());
        // Logging out changes the state from the button's own click: the page survives it.
        QTest::mouseClick(logout, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(m_navigator->topName(), QStringLiteral("login"), 5000);
        // The button is still there after its own click has changed the state; deleting it within
        // its click handler would leave Qt working on a destroyed object.
        QVERIFY(logout);
        QCOMPARE(actionButton(info, "refresh"), refresh.data());
    }

    void webSocketFramesUpdateTheSameLabels()
    {
        // The frames below change the state kept by WsUtils, such as the VPFR mode. A new instance
        // at the end, also after a failed check, keeps that from the tests that follow.
        const auto reset = qScopeGuard([] { WsUtils::install(std::make_unique<WsUtils>()); });
        DataService::instance()->setDeviceData(rec::parse(QByteArray(R"({"posId": "ESIR77/3.1.0"})")));
        GeneralInfo panel(Json::object(), std::nullopt, std::nullopt);
        panel.show();
        QPointer<QLabel> queue = panel.findChild<QLabel *>("syncQueueSize");
        QVERIFY(queue);
        // The number of labels is taken before any frame, as the measure for the last check on
        // this panel. Lines may be hidden or shown, but none may be added or removed.
        const qsizetype labels = panel.findChildren<QLabel *>().size();
        // The size comes as the text "7" and not as a number, and the label has to show it all the
        // same.
        WsUtils::instance()->processMessage(QStringLiteral(R"({"type":"FisQueueSizeUpdate","data":"7"})"));
        QVERIFY(queue);
        // The lookup by name returning the held pointer shows that the label was updated in place
        // and not joined by a second one.
        QCOMPARE(panel.findChild<QLabel *>("syncQueueSize"), queue.data());
        QCOMPARE(queue->text(), l10n::tr("syncQueueSize") + ": 7");
        // The VPFR mode switched on by a frame: other lines show, no label is made anew.
        QVERIFY(!screen_parts::shownTexts(&panel).contains(l10n::tr("certificateNotAvailable")));
        WsUtils::instance()->processMessage(QStringLiteral(R"({"type":"VpfrModeEnabled","data":true})"));
        QCOMPARE(panel.findChild<QLabel *>("processorTitle")->text(), l10n::tr("vpfr"));
        QVERIFY(screen_parts::shownTexts(&panel).contains(l10n::tr("certificateNotAvailable")));
        QVERIFY(panel.findChild<QLabel *>("certificateNotAvailable")->isVisible());
        QCOMPARE(panel.findChildren<QLabel *>().size(), labels);

        // The alerts of the info screen keep their labels from one message to the next.
        Info info(false);
        info.show();
        WsUtils::instance()->processMessage(
            QStringLiteral(R"({"type":"AlertsUpdate","data":{"criticals":["c1"],"warnings":[],"informations":[]}})"));
        auto *criticals = info.findChild<QWidget *>("infoAlerts_criticals");
        QVERIFY(criticals && criticals->isVisible());
        // The card's title is a label as well and comes first, so the last label is the line of
        // the alert.
        QPointer<QLabel> first = criticals->findChildren<QLabel *>().last();
        QCOMPARE(alertTexts(info), (QStringList{l10n::tr("criticalErrors"), l10n::tr("c1")}));
        WsUtils::instance()->processMessage(
            QStringLiteral(R"({"type":"AlertsUpdate","data":{"criticals":["c2"],"warnings":[],"informations":[]}})"));
        QVERIFY(first);
        // The text changes from c1 to c2 in the same label, because both messages carry one
        // critical alert and the line is used again.
        QCOMPARE(first->text(), l10n::tr("c2"));
        WsUtils::instance()->processMessage(
            QStringLiteral(R"({"type":"AlertsUpdate","data":{"criticals":[],"warnings":[],"informations":[]}})"));
        // A kind with no alerts hides its whole card, title included, so alertTexts() finds
        // nothing.
        QVERIFY(criticals->isHidden());
        QVERIFY(alertTexts(info).isEmpty());
    }

    // The time shown has whole seconds, so the fraction in 10:11:12.345678 is dropped. A value
    // that can't be read as a time, or isn't there, shows as a dash, and the heading is still
    // built.
    void aPackageShowsItsPlaceNameAndTimeOfIssue_data()
    {
        QTest::addColumn<QByteArray>("package");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("time");
        // The word is translated while the rows are made, so the locale must not change between
        // this function and the test itself.
        const QString invoice = l10n::tr("invoice");
        QTest::newRow("local date-time") << QByteArray(R"({"objectName": "AB12-1", "lastModified": "2025-03-04T10:11:12"})")
                                         << "1. " + invoice + " AB12-1" << "04.03.2025 10:11:12";
        QTest::newRow("fraction digits") << QByteArray(R"({"objectName": "AB12-2", "lastModified": "2025-03-04T10:11:12.345678"})")
                                         << "1. " + invoice + " AB12-2" << "04.03.2025 10:11:12";
        QTest::newRow("not a date") << QByteArray(R"({"objectName": "X", "lastModified": "yesterday"})")
                                    << "1. " + invoice + " X" << "-";
        QTest::newRow("a number") << QByteArray(R"({"objectName": "X", "lastModified": 17})") << "1. " + invoice + " X" << "-";
        // Without a name the heading ends in the blank that would have stood before it; the
        // expected text keeps that blank.
        QTest::newRow("absent") << QByteArray(R"({})") << "1. " + invoice + " " << "-";
    }
    void aPackageShowsItsPlaceNameAndTimeOfIssue()
    {
        QFETCH(QByteArray, package);
        QFETCH(QString, heading);
        QFETCH(QString, time);
        // The list has a single entry, so each heading starts with "1. ": the model counts from
        // the row number plus one.
        PackageListModel model(QList<Json>{rec::parse(package)});
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.data(model.index(0), Qt::DisplayRole).toString(), heading);
        QCOMPARE(model.data(model.index(0), PackageListModel::SubtitleRole).toString(),
                 l10n::tr("timeOfIssue") + ": " + time);
    }

    void packageSearchButtonsOpenTheirLists()
    {
        InternalStatus status;
        status.serialNumber = QStringLiteral("SE-1");
        status.outgoingPackages = QList<Json>{rec::parse(QByteArray(R"({"objectName": "A-1", "lastModified": "2025-03-04T10:11:12"})")),
                                             rec::parse(QByteArray(R"({"objectName": "A-2", "lastModified": "?"})"))};
        // An empty list is told and has a count of 0 to show, which differs from leaving the
        // member unset.
        status.failedPackages = QList<Json>{};
        QWidget window;
        window.resize(600, 900);
        auto *panel = new GeneralInfo(Json::object(), status, std::nullopt, &window);
        panel->resize(600, 900);
        // The window is shown only after the panel has its parent and size, and it must be exposed
        // before the mouse click on the button below.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // An empty failed list shows its count without a search button.
        QVERIFY(screen_parts::shownTexts(panel).contains(l10n::tr("secureElementFailedPackages") + ":  0"));
        QVERIFY(panel->findChild<QPushButton *>("failedPackagesSearch")->isHidden());
        QPushButton *outgoing = panel->findChild<QPushButton *>("outgoingPackagesSearch");
        QVERIFY(outgoing->isVisible());
        QTest::mouseClick(outgoing, Qt::LeftButton);
        PackagesList *list = nullptr;
        // The list is searched for under the window and not the panel, since it opens on a layer
        // over the window.
        QVERIFY(QTest::qWaitFor([&] { return (list = window.findChild<PackagesList *>()) != nullptr; }, 5000));
        QCOMPARE(list->findChild<QLabel *>("packagesTitle")->text(), l10n::tr("secureElementOutgoingPackagesList"));
        QAbstractItemModel *model = list->list()->model();
        QCOMPARE(model->rowCount(), 2);
        // The second row, index 1, is headed with 2. Its unreadable time doesn't keep it out of
        // the list, which still has two rows.
        QCOMPARE(model->index(1, 0).data().toString(), "2. " + l10n::tr("invoice") + " A-2");
        // The list takes the window's height of 900 less 80, that is 820, so a change to the
        // window size above must be carried over here.
        QCOMPARE(list->list()->height(), 900 - 80);
        QVERIFY(ModalLayer::closeTopmost(&window));
        // The list is removed with its layer, which may take a turn of the event loop, so the
        // check polls.
        QTRY_VERIFY(!window.findChild<PackagesList *>());
    }

    void theDescriptionTakesAtMost2000Characters()
    {
        SupportReportDialog dialog;
        // Sets 2100 characters at once, so the limit has to hold for text put in as a whole and
        // not only for single key presses. What remains is exactly the permitted length: the
        // excess is cut off, and the text is not refused.
        dialog.findChild<QPlainTextEdit *>("supportDescription")->setPlainText(QString(2100, QLatin1Char('x')));
        QCOMPARE(dialog.findChild<QPlainTextEdit *>("supportDescription")->toPlainText().size(), support_report::kMaxDescriptionLength);
        dialog.findChild<QToolButton *>("supportClear")->click();
        QVERIFY(dialog.findChild<QPlainTextEdit *>("supportDescription")->toPlainText().isEmpty());
    }
};

QTEST_MAIN(TstInfoScreen)
#include "tst_info_screen.moc"
