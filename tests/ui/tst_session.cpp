// The cashier's session against the stand-in middleware: intro and terms of use, login by
// PIN, the loader's choice of the first menu, and the security element's PIN.
#include "ui/layouts/adaptive_layout_route.h"
#include "ui/layouts/app_ui_bridge.h"
#include "ui/layouts/navigator.h"
#include "core/localization/localization.h"
#include "mw_standin.h"
#include "support/test_standin.h"
#include "session_test_support.h"
#include "app/routes.h"
#include "ui/screens/session/card_pin.h"
#include "ui/screens/session/intro_page.h"
#include "ui/screens/session/loader.h"
#include "ui/screens/session/login.h"
#include "ui/screens/session/pin_dots.h"
#include "ui/screens/session/release_notes.h"
#include "ui/screens/session/session_screens.h"
#include "core/services/data_service.h"
#include "core/prefs/preferences.h"
#include "core/platform/env_config.h"
#include "core/platform/async_utils.h"
#include "core/middleware/http_utils.h"
#include "core/middleware/lpfr_utils.h"
#include "core/middleware/time_outs.h"
#include "ui/widgets/primitives/keyboard_button.h"
#include "ui/widgets/primitives/numeric_keyboard.h"
#include "ui/widgets/primitives/kit_button.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/dialogs/yes_no_dialog.h"
#include "ui/utils/toasts.h"
#include "support/widget_parts.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QScopeGuard>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

// Fills in just the name, the PIN and the administrator flag. The id and the access rights stay as
// a new Cashier has them, so a test that depends on either sets it afterwards, as the manager and
// the twin below do. The names are Cyrillic literals, hence the conversion from UTF-8.
Cashier cashier(const char *name, const char *pin, bool admin = false)
{
    Cashier c;
    c.name = QString::fromUtf8(name);
    c.pin = QString::fromUtf8(pin);
    c.isAdmin = admin;
    return c;
}

// A cashier whose rights are only those groups, each with one right granted.
Cashier cashierWithGroups(const QStringList &groups)
{
    Cashier c = cashier("Пера", "1111");
    AccessRights rights = Cashier::getDefaultAccessRights();
    // Walks the default table two levels deep, groups outside and rights inside, and overwrites
    // each right with true or false depending on its group. With {"reports", "settings"} every
    // right in those two groups becomes true and every other right false. A name that is not in
    // the default table has no effect, because no key is added here.
    for (auto group = rights.begin(); group != rights.end(); ++group)
        for (auto right = group->begin(); right != group->end(); ++right)
            *right = groups.contains(QString::fromStdString(group.key()));
    c.accessRights = rights;
    return c;
}

// Clicks the on-screen keys one by one, as a finger would. The string must hold digits only, since
// digitValue() gives -1 for any other character and there is no such key.
void typeOnKeypad(NumericKeyboard *keypad, const QString &digits)
{
    for (QChar d : digits)
        QTest::mouseClick(keypad_parts::digit(keypad, d.digitValue()), Qt::LeftButton);
}

// Keys as the hardware keyboard delivers them: to the widget holding the focus, else to the
// active window.
void pressKeys(const QList<Qt::Key> &keys)
{
    for (Qt::Key key : keys) {
        // The target is looked up again for each key, because the key before may have moved the
        // focus, for example by opening or closing the drop-down list.
        QWidget *target = QApplication::focusWidget();
        if (!target)
            target = QApplication::activeWindow();
        // In a helper this marks the running test as failed and leaves the helper, but the calling
        // test goes on with its next statement.
        QVERIFY(target);
        QTest::keyClick(target, key);
    }
}

void typeOnKeyboard(const QString &digits)
{
    QList<Qt::Key> keys;
    // The digit keys of Qt are consecutive, so the digit value is an offset: '7' gives Key_0 + 7,
    // which is Key_7.
    for (QChar d : digits)
        keys.append(Qt::Key(Qt::Key_0 + d.digitValue()));
    pressKeys(keys);
}

// A store that can be told to keep nothing, as a full or read-only disk would.
class RefusablePreferences : public MemoryPreferences
{
public:
    // Off at first, so a store behaves normally until a test switches it. Values stored before the
    // switch can still be read.
    bool refuseWrites = false;

protected:
    // The refusal comes before the base class is reached, so a refused value leaves no trace: the
    // caller gets false, and a later read finds what was there before or nothing.
    bool setValue(const QString &key, const QVariant &value) override
    {
        return !refuseWrites && MemoryPreferences::setValue(key, value);
    }
};

// Returns an empty string both when no toast is showing and when the window has no messenger yet,
// so a test can poll it before the first toast exists.
QString shownToast(QWidget *window)
{
    ToastMessenger *messenger = ToastMessenger::of(window);
    return messenger ? messenger->currentText() : QString();
}

} // namespace

class TstSession : public QObject
{
    Q_OBJECT

    MwStandin *m_standin = nullptr;
    Navigator *m_navigator = nullptr;
    // Points into the last entry of m_allPrefs, which owns the store. It changes with every
    // init(), so a test must not keep it for later.
    RefusablePreferences *m_prefs = nullptr;
    // A page of an earlier test may still hold its state, and the state its preferences.
    std::vector<std::unique_ptr<RefusablePreferences>> m_allPrefs;

    // Runs the event loop for up to five seconds until the top page has both the route name and
    // the expected type, since the name alone would not make the cast valid. Returns null on a
    // time-out, so callers check the result before using it.
    template<typename T>
    T *waitForTop(const QString &route)
    {
        if (!QTest::qWaitFor([&] { return m_navigator->topName() == route && qobject_cast<T *>(m_navigator->top()); }, 5000))
            return nullptr;
        return qobject_cast<T *>(m_navigator->top());
    }

    // Replaces the whole stack with a new login page and waits for its cashiers, because a PIN can
    // be matched only once the list is there. Anything the page should find, such as extra users
    // or preferences, must be set up before this call. Null means that the page or its list did
    // not come in time.
    Login *openLogin()
    {
        m_navigator->pushNamedAndRemoveAll(QStringLiteral("login"));
        Login *login = waitForTop<Login>(QStringLiteral("login"));
        if (login && !QTest::qWaitFor([&] { return login->cashiersLoaded(); }, 5000))
            return nullptr;
        return login;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Set before the window opens, so that the first requests already run with the short
        // times. At a hundredth of the normal length, the repeated attempts in the failure tests
        // take milliseconds.
        timeouts::setScaleForTests(0.01);
        m_standin = new TestShopStandin(this);
        QVERIFY(m_standin->listen());
        m_navigator = session_testing::openRoot(*m_standin, QSize(900, 700), {{"INTRO_SLIDE_COUNT", "3"}});
        QVERIFY(m_navigator);
    }

    void init()
    {
        // Qt Test calls init() before every test and also before every data row, so rows do not
        // see each other's preferences or signed-in cashier. The new store is added to the list
        // before DataService gets its plain pointer, and the earlier stores stay alive.
        m_allPrefs.push_back(std::make_unique<RefusablePreferences>());
        m_prefs = m_allPrefs.back().get();
        DataService::install(std::make_unique<DataService>(m_prefs));
        m_standin->reset();
    }

    void cleanupTestCase()
    {
        delete m_navigator;
    }

    void pinDotsFillOneCellPerTypedCharacter_data()
    {
        QTest::addColumn<QString>("pin");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("filled");
        QTest::newRow("empty") << "" << 4 << 0;
        QTest::newRow("two of four") << "12" << 4 << 2;
        // Surplus characters are cut off at the number of cells: six typed into four cells fill
        // four, not six.
        QTest::newRow("longer than count") << "123456" << 4 << 4;
        QTest::newRow("no cells") << "12" << 0 << 0;
    }
    void pinDotsFillOneCellPerTypedCharacter()
    {
        QFETCH(QString, pin);
        QFETCH(int, count);
        QFETCH(int, filled);
        PinDots dots;
        dots.setState(pin, false, count);
        QCOMPARE(dots.filledCells(), filled);
        // Each cell has spacing on both sides, so the width is a plain multiple of the count and
        // does not depend on what was typed. With no cells it is 0, not a leftover margin.
        QCOMPARE(dots.sizeHint().width(), count * (PinDots::kCellWidth + 2 * PinDots::kCellSpacing));
    }

    void slideCountFallsBackOnBadConfiguration_data()
    {
        QTest::addColumn<QString>("configured");
        QTest::addColumn<int>("count");
        QTest::newRow("number") << "5" << 5;
        // Zero is a valid choice and means no slides, so it must not be taken for a missing value.
        // Text, a negative number and an empty value all give the default of 3.
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("text") << "many" << 3;
        QTest::newRow("negative") << "-2" << 3;
        QTest::newRow("empty") << "" << 3;
    }
    void slideCountFallsBackOnBadConfiguration()
    {
        QFETCH(QString, configured);
        QFETCH(int, count);
        QCOMPARE(IntroPage::slideCountFrom(configured), count);
    }

    void releaseNotesEscapeEveryTextAndFallBack()
    {
        // Markup stands in the version, the title and the text, so each of them has to be escaped
        // on its own path. The items exist in one language only, and it is not the one requested
        // below, so title and text can reach the page only through the language fallback.
        const Json releases = rec::parse(QByteArray(R"([{"version":"2<b>","date":"2026-03-04T10:00:00",
            "items":{"sr-Latn-RS":[{"title":"<script>x</script>","text":"a & 'b'"}]}}])"));
        const QString html = release_notes::buildHtml(releases, "en-US", QColor(0x12, 0x34, 0x56), "New", "Release");
        QVERIFY(html.startsWith(R"(<!DOCTYPE html><html lang="en-US"><head>)"));
        QVERIFY(html.contains("h1{color:#123456;"));
        QVERIFY(html.contains(R"(<h2>Release 2&lt;b&gt;</h2><p class="date">04.03.2026</p><ul>)"));
        // The ampersand and the angle brackets are replaced, while the single quotes in the text
        // stay as they are.
        QVERIFY(html.contains("<li><b>&lt;script&gt;x&lt;/script&gt;</b>a &amp; 'b'</li>"));
        QVERIFY(!html.contains("<script>"));
        // The language stands in a quoted attribute: a quote in it cannot close the attribute.
        const QString quoted = release_notes::buildHtml(releases, "en\"><x", QColor(0x12, 0x34, 0x56), "New", "Release");
        QVERIFY(quoted.startsWith(R"(<!DOCTYPE html><html lang="en&quot;&gt;&lt;x"><head>)"));
        // The notes shipped inside the program must be a JSON array too, so a broken edit of that
        // file shows here and not when the page is opened.
        QFile resource(":/assets/whats_new.json");
        QVERIFY(resource.open(QIODevice::ReadOnly));
        QVERIFY(rec::parse(resource.readAll()).is_array());
    }

    void firstMenuFollowsTheRights_data()
    {
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<int>("menu"); // -1: no argument (sales)
        QTest::newRow("administrator") << QStringList{} << true << -1;
        QTest::newRow("sales") << QStringList{"invoice"} << false << -1;
        // Reports come before settings: with both groups the menu is 2, although settings alone
        // would give 4.
        QTest::newRow("reports and settings") << QStringList{"reports", "settings"} << false << 2;
        QTest::newRow("settings only") << QStringList{"settings"} << false << 4;
        QTest::newRow("none of them") << QStringList{"info"} << false << 3;
    }
    void firstMenuFollowsTheRights()
    {
        QFETCH(QStringList, groups);
        QFETCH(bool, admin);
        QFETCH(int, menu);
        Cashier c = cashierWithGroups(groups);
        c.isAdmin = admin;
        const QVariantMap args = Loader::mainScreenArguments(c);
        // The key is looked for first because an absent value also converts to 0, which would make
        // "no argument" look like an explicit menu 0. Absent therefore becomes -1.
        QCOMPARE(args.contains("selectedIndex") ? args.value("selectedIndex").toInt() : -1, menu);
        // With no cashier at all the result is the same menu 3 as for a cashier who has none of
        // the groups that matter.
        QCOMPARE(Loader::mainScreenArguments(std::nullopt).value("selectedIndex").toInt(), 3);
    }

    void firstStartShowsTheTermsThenLeadsToLogin()
    {
        DataService *ds = DataService::instance();
        ds->setAuthData(std::nullopt);
        // The device is signed in before the page opens, so this test deals with the terms alone
        // and the button can later read "login". waitFor() runs the event loop until the coroutine
        // has ended.
        QCoro::waitFor(ds->getAuthData());
        QVERIFY(ds->authData());
        m_navigator->pushNamedAndRemoveAll(QStringLiteral("intro"));
        IntroPage *intro = waitForTop<IntroPage>(QStringLiteral("intro"));
        QVERIFY(intro);
        QVERIFY(!intro->findChild<QPushButton *>("introLoginButton")->isVisible());
        QTest::keyClick(intro, Qt::Key_Return); // terms not accepted yet: nothing happens
        QCOMPARE(m_navigator->topName(), QStringLiteral("intro"));
        QTRY_VERIFY(intro->termsDialog());
        // QPointer turns null when the dialog is destroyed. The test needs this to see that the
        // dialog is really gone, and to avoid touching a deleted object.
        QPointer<QDialog> terms = intro->termsDialog();
        QTRY_VERIFY(terms->isVisible());
        // On the top layer of the program's window, not a window of its own.
        QVERIFY(!terms->isWindow());
        ModalLayer *layer = ModalLayer::enclosing(terms);
        QVERIFY(layer);
        QCOMPARE(ModalLayer::topmost(m_navigator->window()), layer);
        // Only accepting closes it.
        QTest::keyClick(terms, Qt::Key_Escape);
        QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(3, 3));
        // A close in answer to the key or to the click beside the dialog might come through the
        // event loop, so it gets time to happen before the dialog is checked.
        QTest::qWait(50);
        QVERIFY(terms && terms->isVisible());
        auto *accept = terms->findChild<QPushButton *>("termsAccept");
        QVERIFY(accept);
        m_standin->clearReceived();
        QTest::mouseClick(accept, Qt::LeftButton);
        QTRY_VERIFY(intro->termsAccepted());
        QTRY_VERIFY(!terms);
        QVERIFY(!ModalLayer::topmost(m_navigator->window()));
        // Accepting the terms has two effects that are checked apart: the middleware's settings
        // get syncReceipts switched on, and the local store remembers the answer. The default of
        // false makes a missing key fail as well.
        QCOMPARE(m_standin->state().settings.value("syncReceipts", false), true);
        QCOMPARE(m_prefs->getBool("termsOfUseAccepted"), std::optional<bool>(true));
        QTRY_VERIFY(intro->findChild<QPushButton *>("introLoginButton")->isVisible());
        QCOMPARE(intro->findChild<QPushButton *>("introLoginButton")->text(), l10n::tr("login"));
        QTest::mouseClick(intro->findChild<QPushButton *>("introLoginButton"), Qt::LeftButton);
        QVERIFY(waitForTop<Login>(QStringLiteral("login")));
    }

    void acceptedTermsThatCannotBeStoredSaySo()
    {
        DataService *ds = DataService::instance();
        QCoro::waitFor(ds->getAuthData());
        // From here on the store keeps nothing, so accepting the terms works on the page but
        // cannot be written down.
        m_prefs->refuseWrites = true;
        m_navigator->pushNamedAndRemoveAll(QStringLiteral("intro"));
        IntroPage *intro = waitForTop<IntroPage>(QStringLiteral("intro"));
        QVERIFY(intro);
        QTRY_VERIFY(intro->termsDialog() && intro->termsDialog()->isVisible());
        QPointer<QDialog> terms = intro->termsDialog();
        QTest::mouseClick(terms->findChild<QPushButton *>("termsAccept"), Qt::LeftButton);
        QLabel *message = nullptr;
        // The alert is found through its label and must be visible, since a hidden one may still
        // exist in the window. The loop leaves message null until one shows, which keeps the wait
        // going.
        QVERIFY(QTest::qWaitFor([&] {
            for (QLabel *l : m_navigator->window()->findChildren<QLabel *>("alertMessage"))
                if (l->isVisible())
                    message = l;
            return message != nullptr;
        }, 5000));
        QCOMPARE(message->text(), l10n::tr("preferenceNotSaved"));
        // Not a silent success: the terms stay open until the cashier has read it.
        QVERIFY(terms && terms->isVisible());
        QVERIFY(!intro->termsAccepted());
        QDialog *alert = nullptr;
        // Climbs from the label to the nearest dialog around it, so that the OK button clicked is
        // the alert's own and not a button of the terms dialog, which is still open.
        for (QWidget *w = message; w && !alert; w = w->parentWidget())
            alert = qobject_cast<QDialog *>(w);
        QVERIFY(alert);
        QTest::mouseClick(alert->findChild<QPushButton *>("alertOk"), Qt::LeftButton);
        QTRY_VERIFY(!terms);
        QVERIFY(intro->termsAccepted()); // for this run; the next start asks again
        QVERIFY(!m_prefs->getBool("termsOfUseAccepted"));
    }

    // A middleware still starting: after a few failed attempts the spinner says where it
    // is asking (the address only, never the key or the serial number); it goes once the
    // device is signed in.
    void slowDeviceSignInSaysWhereItIsAsking()
    {
        // With the terms already accepted, no terms dialog opens over the page during the test.
        m_prefs->setBool("termsOfUseAccepted", true);
        DataService *ds = DataService::instance();
        ds->setAuthData(std::nullopt);
        m_navigator->pushNamedAndRemoveAll(QStringLiteral("intro"));
        IntroPage *intro = waitForTop<IntroPage>(QStringLiteral("intro"));
        QVERIFY(intro);
        auto *waitLine = intro->findChild<QLabel *>(QStringLiteral("introWaitLine"));
        QVERIFY(waitLine);
        StandinFault fault;
        fault.method = "GET";
        fault.path = "device";
        fault.status = 503;
        // Four failures in a row are needed because the line appears only from the third one. The
        // fifth request gets a proper answer and ends the sign-in.
        fault.times = 4;
        m_standin->addFault(fault);
        // The retries are milliseconds apart here: every state the page went through is kept.
        QStringList shown;
        // The signal is recorded as it arrives, since polling would miss states that last only
        // milliseconds. A hidden line is noted as an empty string, so one list holds both whether
        // it was visible and what it said.
        const QMetaObject::Connection watch = connect(ds->device(), &DeviceState::deviceChanged, waitLine,
                [&] { shown << (waitLine->isVisible() ? waitLine->text() : QString()); });
        // The page stays on the navigator after this test, while the recorded list is a local
        // variable. Without the disconnect, a later device change would write into a list that no
        // longer exists.
        const auto unwatch = qScopeGuard([watch] { disconnect(watch); });
        bool done = false;
        // The flag is passed as a parameter and not captured: parameters are copied into the
        // coroutine, while captures belong to the lambda object, which is gone once this statement
        // ends.
        async::startDetached([](bool *finished) -> QCoro::Task<> {
            co_await DataService::instance()->getAuthData(true);
            *finished = true;
        }(&done), QStringLiteral("test sign-in"));
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        QVERIFY(ds->authData());
        const QString url = HttpUtils::baseUrl();
        // The first three states show no line, then it names attempts 3 and 4, the last that the
        // fault makes fail. Cutting the list at five leaves out the changes that follow the
        // successful sign-in.
        const QStringList expected{QString(), QString(), QString(),
                                   l10n::tr("deviceSignInRetrying", {{"p", url}, {"n", "3"}}),
                                   l10n::tr("deviceSignInRetrying", {{"p", url}, {"n", "4"}})};
        QCOMPARE(shown.mid(0, 5), expected);
        QVERIFY(!shown.join(u' ').contains(EnvConfig::valueOr("API_KEY", "-")));
        QVERIFY(!waitLine->isVisible());
        QTRY_COMPARE(intro->findChild<QPushButton *>("introLoginButton")->text(), l10n::tr("login"));
    }

    // A reply that is no device record fails the sign-in at once: the card and "repeat",
    // which signs in once the middleware answers properly.
    void unreadableDeviceReplyShowsTheCardAtOnce()
    {
        m_prefs->setBool("termsOfUseAccepted", true);
        DataService *ds = DataService::instance();
        ds->setAuthData(std::nullopt);
        StandinFault fault;
        fault.method = "GET";
        fault.path = "device";
        // No repeat count is set, and the click on "repeat" below succeeds without the fault being
        // cleared, so it spoils a single reply. The body is HTML, where the page expects a device
        // record.
        fault.body = QByteArray("<html>busy</html>");
        m_standin->addFault(fault);
        m_navigator->pushNamedAndRemoveAll(QStringLiteral("intro"));
        IntroPage *intro = waitForTop<IntroPage>(QStringLiteral("intro"));
        QVERIFY(intro);
        QTest::keyClick(intro, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(intro->findChild<QWidget *>("introErrorCard")->isVisible(), 5000);
        QCOMPARE(intro->findChild<QPushButton *>("introLoginButton")->text(), l10n::tr("repeat"));
        QCOMPARE(intro->findChild<QLabel *>("introErrorText")->text(), l10n::tr("deviceRegisteredErrorOther", {{"p", "-"}}));
        int deviceCalls = 0;
        for (const StandinRequest &request : m_standin->receivedRequests())
            deviceCalls += request.path == "device";
        // Exactly one request shows that an unreadable reply is not tried again, unlike the 503 of
        // the test above. Each comparison adds 0 or 1 to the count.
        QCOMPARE(deviceCalls, 1);
        QTest::mouseClick(intro->findChild<QPushButton *>("introLoginButton"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(intro->findChild<QPushButton *>("introLoginButton")->text(), l10n::tr("login"), 5000);
        QVERIFY(!intro->findChild<QWidget *>("introErrorCard")->isVisible());
    }

    // The terms accepted while the first sign-in fails stay accepted: neither the failure
    // nor "repeat" offers them again.
    void termsAcceptedDuringAFailingSignInAreNotOfferedAgain()
    {
        DataService *ds = DataService::instance();
        ds->setAuthData(std::nullopt);
        StandinFault fault;
        fault.method = "GET";
        fault.path = "device";
        fault.body = QByteArray("not a device");
        m_standin->addFault(fault);
        m_navigator->pushNamedAndRemoveAll(QStringLiteral("intro"));
        IntroPage *intro = waitForTop<IntroPage>(QStringLiteral("intro"));
        QVERIFY(intro);
        QTRY_VERIFY(intro->termsDialog());
        QPointer<QDialog> terms = intro->termsDialog();
        auto *accept = terms->findChild<QPushButton *>("termsAccept");
        QVERIFY(accept);
        QTest::mouseClick(accept, Qt::LeftButton);
        // The dialog must be gone before the sign-in is waited for, so that a dialog found later
        // can only be a new offer.
        QTRY_VERIFY(!terms);
        // Waits for a sign-in call to end, whatever its result, before the page is checked.
        // Without this, the missing dialog could just mean that the failure had not reached the
        // page yet.
        bool done = false;
        async::startDetached([](bool *finished) -> QCoro::Task<> {
            co_await DataService::instance()->getAuthData(false);
            *finished = true;
        }(&done), QStringLiteral("test sign-in"));
        QTRY_VERIFY_WITH_TIMEOUT(done, 5000);
        QTRY_VERIFY(intro->findChild<QWidget *>("introErrorCard")->isVisible());
        QVERIFY(!intro->termsDialog());
        // Repeating runs the page through its sign-in a second time, the other moment at which the
        // terms could come back. Afterwards both the stored answer and the page's own state are
        // checked.
        QTest::mouseClick(intro->findChild<QPushButton *>("introLoginButton"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(intro->findChild<QPushButton *>("introLoginButton")->text(), l10n::tr("login"), 5000);
        QVERIFY(!intro->termsDialog());
        QCOMPARE(m_prefs->getBool("termsOfUseAccepted"), std::optional<bool>(true));
        QVERIFY(intro->termsAccepted());
    }

    void automaticLoginSkipsTheLoginScreen()
    {
        m_prefs->setBool("termsOfUseAccepted", true);
        m_prefs->setString("prefAutologinEnabled", "enabled");
        // Somebody other than the cashier expected at the end is signed in first, so the final
        // check on id 1 cannot pass on a cashier left from before.
        DataService::instance()->signIn(cashier("Никола Илић", "3456"));
        // The device has signed in already: the button goes straight on.
        QCoro::waitFor(DataService::instance()->getAuthData());
        QVERIFY(DataService::instance()->authData());
        m_navigator->pushNamedAndRemoveAll(QStringLiteral("intro"));
        IntroPage *intro = waitForTop<IntroPage>(QStringLiteral("intro"));
        QVERIFY(intro);
        QTRY_VERIFY(intro->findChild<QPushButton *>("introLoginButton")->isVisible());
        QTest::keyClick(intro, Qt::Key_Space);
        // Compared without waiting: the key press itself must open the loader. The login route
        // would fail here, even if it were shown for just a moment.
        QCOMPARE(m_navigator->topName(), QStringLiteral("loading"));
        QTRY_COMPARE_WITH_TIMEOUT(m_navigator->topName(), QString(), 5000);
        QCOMPARE(DataService::instance()->cashier()->id, std::optional<qint64>(1));
        QVERIFY(!DataService::instance()->cashier()->pin); // user 1 comes with its PIN
        QCOMPARE(DataService::instance()->currentInvoice().cashier, std::optional<QString>("Марко Петровић"));
    }

    void aWrongPinSaysSoAndSignsNobodyIn()
    {
        Login *login = openLogin();
        QVERIFY(login);
        QCOMPARE(login->pinLength(), 4);
        // The fourth digit submits by itself, as the PIN length is 4, so no confirming key is
        // pressed. The message is read at once, because the comparison is made within the last
        // click.
        typeOnKeypad(login->findChild<NumericKeyboard *>("loginKeypad"), "9999");
        QCOMPARE(login->findChild<QLabel *>("messageText")->text(), l10n::tr("wrongPIN"));
        QVERIFY(login->findChild<QWidget *>("messageBar")->isVisible());
        QVERIFY(login->findChild<QLineEdit *>("loginPinField")->text().isEmpty());
        QVERIFY(!DataService::instance()->cashier());
        QCOMPARE(m_navigator->topName(), QStringLiteral("login"));
        QTest::mouseClick(keypad_parts::key(login->findChild<NumericKeyboard *>("loginKeypad"), "right"), Qt::LeftButton); // submit with nothing typed
        QCOMPARE(login->findChild<QLabel *>("messageText")->text(), l10n::tr("requiredPin"));
    }

    void aCorrectPinReachesTheFirstAllowedMenu_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pin");
        QTest::addColumn<int>("menu");
        QTest::newRow("administrator") << "Марко Петровић" << "1234" << 0;
        QTest::newRow("waiter with sales rights") << "Никола Илић" << "3456" << 0;
        QTest::newRow("manager without sales") << "Милан" << "5678" << 2;
    }
    void aCorrectPinReachesTheFirstAllowedMenu()
    {
        QFETCH(QString, name);
        QFETCH(QString, pin);
        QFETCH(int, menu);
        // Added to the middleware's users before the login page loads its list, and in every row,
        // since init() runs anew for each. His rights lack sales, so the loader must pass menu 2
        // along.
        Cashier manager = cashierWithGroups({"reports", "settings"});
        manager.id = 5;
        manager.name = QStringLiteral("Милан");
        manager.pin = QStringLiteral("5678");
        m_standin->state().users.push_back(manager.toJson());
        Login *login = openLogin();
        QVERIFY(login);
        const int index = login->findChild<QComboBox *>("cashierDropdown")->findText(name);
        QVERIFY(index >= 0);
        login->findChild<QComboBox *>("cashierDropdown")->setCurrentIndex(index);
        // Setting the index from code does not emit activated(), which Qt keeps for a choice made
        // by the user. The test emits it so that the page takes the new cashier.
        Q_EMIT login->findChild<QComboBox *>("cashierDropdown")->activated(index);
        typeOnKeypad(login->findChild<NumericKeyboard *>("loginKeypad"), pin);
        QTRY_COMPARE(m_navigator->topName(), QStringLiteral("loading"));
        QTRY_COMPARE_WITH_TIMEOUT(m_navigator->topName(), QString(), 5000);
        QCOMPARE(DataService::instance()->cashier()->name, std::optional<QString>(name));
        QCOMPARE(DataService::instance()->currentInvoice().cashier, std::optional<QString>(name));
        QVERIFY(!DataService::instance()->cashier()->pin); // the PIN stays with the comparison
        QCOMPARE(m_prefs->getString("lastLoggedIn"), std::optional<QString>(name));
        // For the two cashiers with sales the loader passes no index and the shell stands at menu
        // 0. The manager arrives at 2, the same value as in the table of first menus.
        QTRY_COMPARE(AdaptiveLayoutRoute::selectedMenu(), menu);
    }

    void theHardwareKeyboardTypesTheLoginPin()
    {
        Login *login = openLogin();
        QVERIFY(login);
        // Without an active window no widget has the focus, and the keys would have nowhere to go.
        m_navigator->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_navigator));
        // Right after the page is shown.
        typeOnKeyboard("12");
        QCOMPARE(login->findChild<QLineEdit *>("loginPinField")->text(), QStringLiteral("12"));
        pressKeys({Qt::Key_Backspace});
        QCOMPARE(login->findChild<QLineEdit *>("loginPinField")->text(), QStringLiteral("1"));
        pressKeys({Qt::Key_Escape});
        QVERIFY(login->findChild<QLineEdit *>("loginPinField")->text().isEmpty());
        typeOnKeyboard("3");
        pressKeys({Qt::Key_Delete});
        QVERIFY(login->findChild<QLineEdit *>("loginPinField")->text().isEmpty());
        // After a click on the page, Enter submits what was typed.
        QTest::mouseClick(login, Qt::LeftButton, {}, QPoint(4, login->height() / 2));
        typeOnKeyboard("99");
        pressKeys({Qt::Key_Return});
        QCOMPARE(login->findChild<QLabel *>("messageText")->text(), l10n::tr("wrongPIN"));
        QVERIFY(login->findChild<QLineEdit *>("loginPinField")->text().isEmpty());
        // After choosing a cashier in the drop-down, with the keyboard too.
        QTest::mouseClick(login->findChild<QComboBox *>("cashierDropdown"), Qt::LeftButton);
        QTRY_VERIFY(QApplication::activePopupWidget());
        // Down moves the mark from the first cashier to the second, and Return takes it and closes
        // the list. The PIN typed next belongs to that second cashier, so a choice that did not
        // reach the page would end in a wrong PIN.
        pressKeys({Qt::Key_Down, Qt::Key_Return});
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QCOMPARE(login->selectedCashier()->name, std::optional<QString>("Јелена Јовановић"));
        typeOnKeyboard("2345");
        QTRY_COMPARE(m_navigator->topName(), QStringLiteral("loading"));
        QCOMPARE(DataService::instance()->cashier()->name, std::optional<QString>("Јелена Јовановић"));
    }

    // The keyboard alone changes the cashier: the arrow keys step through the list, Alt+Down
    // opens it and Enter takes the marked one; the PIN typed afterwards is that cashier's.
    void theKeyboardAloneChoosesTheCashier()
    {
        Login *login = openLogin();
        QVERIFY(login);
        m_navigator->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_navigator));
        auto *dropdown = login->findChild<QComboBox *>("cashierDropdown");
        // Three entries are the least that the steps below need: Down, Down, Up goes from 0 over 1
        // and 2 back to 1.
        QVERIFY(dropdown && dropdown->count() >= 3);
        const QString first = dropdown->itemText(0);
        QCOMPARE(login->selectedCashier()->name, std::optional<QString>(first));
        pressKeys({Qt::Key_Up}); // nothing before the first
        QCOMPARE(login->selectedCashier()->name, std::optional<QString>(first));
        pressKeys({Qt::Key_Down, Qt::Key_Down, Qt::Key_Up});
        QCOMPARE(login->selectedCashier()->name, std::optional<QString>(dropdown->itemText(1)));
        QCOMPARE(dropdown->currentIndex(), 1);
        // Sent directly because pressKeys() has no modifiers. Without Alt, the key would step to
        // the next cashier instead of opening the list.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::AltModifier);
        QTRY_VERIFY(QApplication::activePopupWidget());
        // The list opens with the current entry marked, index 1, so one Up and Return give index
        // 0.
        pressKeys({Qt::Key_Up, Qt::Key_Return});
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QCOMPARE(login->selectedCashier()->name, std::optional<QString>(first));
        pressKeys({Qt::Key_Down});
        QCOMPARE(login->selectedCashier()->name, std::optional<QString>("Јелена Јовановић"));
        typeOnKeyboard("2345");
        QTRY_COMPARE(m_navigator->topName(), QStringLiteral("loading"));
        QCOMPARE(DataService::instance()->cashier()->name, std::optional<QString>("Јелена Јовановић"));
    }

    void theHardwareKeyboardTypesTheSecurityElementPin()
    {
        // The route is opened directly, without a login before it, so the fiscal processor must
        // already be asking for the PIN.
        m_standin->lpfrState()["pinRequired"] = true;
        m_navigator->pushNamedAndRemoveAll(QStringLiteral("cardPin"));
        CardPin *card = waitForTop<CardPin>(QStringLiteral("cardPin"));
        QVERIFY(card);
        m_navigator->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_navigator));
        typeOnKeyboard("12");
        QCOMPARE(card->findChild<QLineEdit *>("cardPinField")->text(), QStringLiteral("12"));
        pressKeys({Qt::Key_Escape});
        QVERIFY(card->findChild<QLineEdit *>("cardPinField")->text().isEmpty());
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(4, card->height() / 2));
        // Created after the first digits were typed and cleared, so the single answer it counts
        // belongs to the Enter below.
        QSignalSpy answered(card, &CardPin::answered);
        typeOnKeyboard("12");
        pressKeys({Qt::Key_Enter}); // the numeric pad's Enter: too short, not sent
        QTRY_COMPARE(answered.size(), 1);
        QCOMPARE(card->findChild<QLabel *>("cardPinMessage")->text(), l10n::tr("wrongPIN"));
    }

    void writesThatCannotBeStoredAreReported()
    {
        // The login leads on to the card's PIN page only when that PIN is required, and this page
        // holds the second write to be refused.
        m_standin->lpfrState()["pinRequired"] = true;
        m_prefs->refuseWrites = true;
        Login *login = openLogin();
        QVERIFY(login);
        typeOnKeypad(login->findChild<NumericKeyboard *>("loginKeypad"), "1234");
        // Signed in all the same; the name to preselect next time was not kept.
        QTRY_COMPARE(shownToast(m_navigator->window()), l10n::tr("preferenceNotSaved"));
        QCOMPARE(DataService::instance()->cashier()->name, std::optional<QString>("Марко Петровић"));
        CardPin *card = waitForTop<CardPin>(QStringLiteral("cardPin"));
        QVERIFY(card);
        // Both failures show the same text. The first toast has to be gone before the eye is
        // clicked, or the check after the click would pass on the old one.
        ToastMessenger::of(m_navigator->window())->dismiss();
        QTRY_COMPARE(shownToast(m_navigator->window()), QString());
        QTest::mouseClick(card->findChild<QToolButton *>("eyeButton"), Qt::LeftButton);
        QTRY_COMPARE(shownToast(m_navigator->window()), l10n::tr("preferenceNotSaved"));
        QVERIFY(!m_prefs->getBool("cardPinIsVisible"));
        // The window is shared with the tests that follow, so the toast is taken away here.
        ToastMessenger::of(m_navigator->window())->dismiss();
    }

    void theRefreshFetchesTheDeviceAgainThenTheCashiers()
    {
        Login *login = openLogin();
        QVERIFY(login);
        m_standin->clearReceived();
        // Created after the first list has arrived, so it counts the reload alone.
        QSignalSpy reloaded(login, &Login::cashiersChanged);
        QTest::mouseClick(login->findChild<QToolButton *>("refreshButton"), Qt::LeftButton);
        YesNoDialog *question = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (question = m_navigator->window()->findChild<YesNoDialog *>()) != nullptr; }, 5000));
        QTest::mouseClick(dialog_parts::confirmButton(question), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(reloaded.size(), 1, 5000);
        QDialog *done = nullptr;
        // Looks for the closing message: a visible dialog that is not the question, which may
        // still exist after its answer.
        QVERIFY(QTest::qWaitFor([&] {
            for (QDialog *d : m_navigator->window()->findChildren<QDialog *>())
                if (d->isVisible() && !qobject_cast<YesNoDialog *>(d))
                    done = d;
            return done != nullptr;
        }, 5000));
        // Closed here so that it does not stay open over the shared window in the next test.
        done->accept();
    }

    void pinOnlyModeWithASharedPinAsksForTheName()
    {
        m_prefs->setString("pinOnlyLogin", "enabled");
        // Has the same PIN as a cashier already in the middleware's list, under an id of its own,
        // so "2345" fits two people. In this mode the PIN is all there is to go by, so the page
        // must sign in neither and bring back the drop-down to settle it.
        Cashier twin = cashier("Зоран", "2345");
        twin.id = 9;
        m_standin->state().users.push_back(twin.toJson());
        Login *login = openLogin();
        QVERIFY(login);
        QVERIFY(login->pinOnly());
        QVERIFY(!login->findChild<QComboBox *>("cashierDropdown")->isVisible());
        typeOnKeypad(login->findChild<NumericKeyboard *>("loginKeypad"), "2345");
        QCOMPARE(login->findChild<QLabel *>("messageText")->text(), l10n::tr("pinMatchesSeveralCashiers"));
        QVERIFY(!DataService::instance()->cashier());
        QCOMPARE(m_navigator->topName(), QStringLiteral("login"));
        QVERIFY(login->findChild<QComboBox *>("cashierDropdown")->isVisible());
    }

    void theSecurityElementPinLeadsOn()
    {
        m_standin->lpfrState()["pinRequired"] = true;
        Login *login = openLogin();
        QVERIFY(login);
        typeOnKeypad(login->findChild<NumericKeyboard *>("loginKeypad"), "1234"); // the administrator is listed first
        CardPin *card = waitForTop<CardPin>(QStringLiteral("cardPin"));
        QVERIFY(card);
        QVERIFY(!card->isVirtual());
        QSignalSpy answered(card, &CardPin::answered);
        typeOnKeypad(card->findChild<NumericKeyboard *>("cardPinKeypad"), "0000");
        QTRY_COMPARE(answered.size(), 1);
        QCOMPARE(card->findChild<QLabel *>("cardPinMessage")->text(), l10n::tr("wrongPIN_2100"));
        // The attempts left, 4, agree with the last digit of the status word 63C4.
        QCOMPARE(card->findChild<QLabel *>("cardPinStatus")->text(), l10n::tr("wrongPINAttemptsStatusCode", {{"p", "4"}, {"sw", "63C4"}}));
        QCOMPARE(m_navigator->topName(), QStringLiteral("cardPin"));
        typeOnKeypad(card->findChild<NumericKeyboard *>("cardPinKeypad"), "12");
        // Two digits are refused on the page, yet answered is emitted again and the count becomes
        // 2. As no card took part, the status shows "-" in place of a status word. The field must
        // have been emptied after the refusal before, or these digits would have followed the four
        // zeros.
        QTest::mouseClick(keypad_parts::key(card->findChild<NumericKeyboard *>("cardPinKeypad"), "right"), Qt::LeftButton); // too short: not sent
        QTRY_COMPARE(answered.size(), 2);
        QCOMPARE(card->findChild<QLabel *>("cardPinMessage")->text(), l10n::tr("wrongPIN"));
        QCOMPARE(card->findChild<QLabel *>("cardPinStatus")->text(), l10n::tr("wrongPINStatusCode", {{"sw", "-"}}));
        typeOnKeypad(card->findChild<NumericKeyboard *>("cardPinKeypad"), "1234");
        QTRY_COMPARE_WITH_TIMEOUT(m_navigator->topName(), QString(), 5000);
        // Leaving the page is not enough: the stored status must have been renewed too, so that it
        // no longer carries the code for a missing PIN.
        QVERIFY(!DataService::instance()->lpfrStatus()->hasGeneralCode("1500"));
    }

    void temporaryLoginOffersOnlyCashiersWithTheMissingRights()
    {
        DataService *ds = DataService::instance();
        const QList<Cashier> users = cashiersFromJson(QByteArray::fromStdString(m_standin->state().users.dump()));
        ds->signIn(users.value(2)); // Никола: may neither remove lines nor change prices
        QVERIFY(!ds->missingInvoiceEditRights().isEmpty());
        m_navigator->pushNamedAndRemoveAll(QString());
        // The main screen is put underneath first, because a temporary login lies on top of it and
        // returns to it. A push that removed everything would leave nothing to go back to.
        m_navigator->pushNamed(QStringLiteral("login"), {{"temporary", true}});
        Login *login = waitForTop<Login>(QStringLiteral("login"));
        QVERIFY(login && login->isTemporary());
        QTRY_VERIFY(login->cashiersLoaded());
        QStringList offered;
        for (const Cashier &c : login->dropdownCashiers())
            offered << c.name.value_or(QString());
        // Ана's stored rights lack both, so the default table grants them.
        QCOMPARE(offered, (QStringList{"Марко Петровић", "Јелена Јовановић", "Ана Стојановић"}));
        const int index = login->findChild<QComboBox *>("cashierDropdown")->findText("Јелена Јовановић");
        login->findChild<QComboBox *>("cashierDropdown")->setCurrentIndex(index);
        Q_EMIT login->findChild<QComboBox *>("cashierDropdown")->activated(index);
        typeOnKeypad(login->findChild<NumericKeyboard *>("loginKeypad"), "2345");
        QTRY_COMPARE(m_navigator->topName(), QString());
        // The temporary cashier is held beside the signed-in one and does not replace him. The
        // name to preselect next time stays unwritten, since this was not a real login.
        QCOMPARE(ds->temporaryCashier()->name, std::optional<QString>("Јелена Јовановић"));
        QVERIFY(!ds->temporaryCashier()->pin);
        QCOMPARE(ds->cashier()->name, std::optional<QString>("Никола Илић"));
        QVERIFY(!m_prefs->getString("lastLoggedIn"));
        ds->setTemporaryCashier(std::nullopt);
    }

    // The loader reached before the device sign-in ended (the login opens first) reads the
    // token and the terminal settings: the shell never runs without them.
    void aFailedDeviceSignInOffersARetry()
    {
        DataService *ds = DataService::instance();
        ds->setAuthData(std::nullopt);
        ds->setDeviceSettings(std::nullopt);
        StandinFault fault;
        fault.method = "GET";
        fault.path = "device/token";
        fault.status = 500;
        // More failures than the loader makes attempts, so that it gives up and does not get
        // through on a late one. The test ends the fault itself before it clicks retry.
        fault.times = 100;
        m_standin->addFault(fault);
        m_navigator->pushNamedAndRemoveAll(QStringLiteral("loading"));
        Loader *loader = waitForTop<Loader>(QStringLiteral("loading"));
        QVERIFY(loader);
        QTRY_VERIFY_WITH_TIMEOUT(loader->findChild<QPushButton *>("loaderRetry")->isVisible(), 10000);
        QVERIFY(loader->findChild<QLabel *>("loaderFailure")->text().startsWith(l10n::tr("loaderDeviceTokenError")));
        m_standin->clearFaults();
        // The loader was opened with nobody signed in. The cashier is added before the retry, so
        // that the second run has someone whose first menu it can choose.
        DataService::instance()->signIn(cashier("Марко", "1234", true));
        QTest::mouseClick(loader->findChild<QPushButton *>("loaderRetry"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(m_navigator->topName(), QString(), 10000);
        QVERIFY(ds->authData());
        QVERIFY(ds->deviceSettings());
    }

    void failedSettingsStopTheLoaderOnlyWithoutEarlierOnes_data()
    {
        QTest::addColumn<bool>("earlierSettings");
        QTest::newRow("first start: none yet") << false;
        QTest::newRow("settings from before") << true;
    }
    void failedSettingsStopTheLoaderOnlyWithoutEarlierOnes()
    {
        QFETCH(bool, earlierSettings);
        DataService *ds = DataService::instance();
        // The device sign-in is finished beforehand, so the settings request is the one step that
        // fails in this test.
        QCoro::waitFor(ds->getAuthData());
        QVERIFY(ds->authData());
        if (earlierSettings)
            ds->setDeviceSettings(Json{{"syncReceipts", false}});
        ds->signIn(cashier("Марко", "1234", true));
        StandinFault fault;
        fault.method = "GET";
        fault.path = "settings";
        fault.status = 500;
        fault.times = 100;
        m_standin->addFault(fault);
        m_navigator->pushNamedAndRemoveAll(QStringLiteral("loading"));
        // A loader that goes on is destroyed with its page. The guarded pointer lets the test
        // notice this and not use a deleted object.
        QPointer<Loader> loader = waitForTop<Loader>(QStringLiteral("loading"));
        QVERIFY(loader);
        if (earlierSettings) {
            QTRY_COMPARE_WITH_TIMEOUT(m_navigator->topName(), QString(), 5000);
            // The failed request must leave the earlier settings as they were, neither cleared nor
            // replaced.
            QCOMPARE(ds->deviceSettings(), std::optional<Json>(Json{{"syncReceipts", false}}));
            m_standin->clearFaults();
            return;
        }
        // The wait also ends when the loader has disappeared, so a loader that wrongly goes on is
        // reported at once by the next check.
        QTRY_VERIFY_WITH_TIMEOUT(!loader || loader->findChild<QPushButton *>("loaderRetry")->isVisible(), 5000);
        QVERIFY2(loader, "the loader went on without settings");
        QVERIFY(loader->findChild<QLabel *>("loaderFailure")->text().startsWith(l10n::tr("loaderSettingsError")));
        QCOMPARE(m_navigator->topName(), QStringLiteral("loading"));
        m_standin->clearFaults();
        QTest::mouseClick(loader->findChild<QPushButton *>("loaderRetry"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(m_navigator->topName(), QString(), 5000);
        QVERIFY(ds->deviceSettings());
    }

    void anUnreachableFiscalProcessorOffersARetry()
    {
        StandinFault fault;
        fault.method = "GET";
        fault.path = "status";
        fault.status = 500;
        m_standin->addFault(fault);
        DataService::instance()->signIn(cashier("Марко", "1234", true));
        m_navigator->pushNamedAndRemoveAll(QStringLiteral("loading"));
        QVERIFY(waitForTop<Loader>(QStringLiteral("loading")));
        QDialog *alert = nullptr;
        // The alert may be a window of its own or lie inside the main window, so both places are
        // searched. Invisible dialogs are passed over, as they may be left from earlier pages.
        QVERIFY(QTest::qWaitFor([&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible())
                    alert = d;
            for (QDialog *d : m_navigator->window()->findChildren<QDialog *>())
                if (d->isVisible())
                    alert = d;
            return alert != nullptr;
        }, 5000));
        alert->reject();
        QTRY_COMPARE(m_navigator->topName(), QString());
        // Dismissing the alert does not stop the loader, but it changes where it leads: to menu 4,
        // where this administrator would otherwise start at the sales menu.
        QTRY_COMPARE(AdaptiveLayoutRoute::selectedMenu(), 4);
        m_standin->clearFaults();
    }
};

// Makes a main() with a QApplication, which the widgets need. The include after it brings in the
// meta-object code of the test class, needed here because the class is declared in a source file
// and not in a header.
QTEST_MAIN(TstSession)
#include "tst_session.moc"
