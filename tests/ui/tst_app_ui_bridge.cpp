// What core code asks of the user, answered by the program's own screens.
#include "ui/layouts/app_ui_bridge.h"
#include "ui/layouts/navigator.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/widgets/primitives/kit_button.h"
#include "ui/dialogs/select_dialog.h"
#include "ui/dialogs/yes_no_dialog.h"
#include "support/widget_parts.h"
#include "ui/utils/toasts.h"

#include <QLabel>
#include <QListView>
#include <QTest>

#include <memory>

namespace {

// Shared by a test and the coroutine it starts. The coroutine writes value first and done last, so
// a test that has seen done may read value. Both sides hold it through a shared_ptr, so a
// coroutine still waiting when its test has failed and returned writes to live memory.
template<typename T>
struct Result
{
    bool done = false;
    T value{};
};

} // namespace

class TstAppUiBridge : public QObject
{
    Q_OBJECT

    QWidget *m_window = nullptr;
    Navigator *m_navigator = nullptr;
    // Gets neither window nor navigator from the tests; the screens are registered globally in
    // initTestCase, through Navigator::setRoot and ModalLayer::setRootWindow.
    AppUiBridge m_bridge;

private Q_SLOTS:
    void initTestCase()
    {
        m_window = new QWidget;
        m_navigator = new Navigator(m_window);
        m_navigator->setGeometry(0, 0, 800, 600);
        // One route is enough: "page" builds a label from its "text" argument. The cast makes the
        // lambda return QWidget * rather than QLabel *. Other names, such as "noSuchRoute", stay
        // unknown to the navigator.
        m_navigator->setRoutes({{"page", [](const QVariantMap &args) {
                                     auto *l = new QLabel(args.value("text").toString());
                                     l->setObjectName("routePage");
                                     return static_cast<QWidget *>(l);
                                 }, {}}});
        // Stays at the bottom of the stack, so popping a page opened later has somewhere to return
        // to, and topName() can then be compared with "root".
        m_navigator->push(new QLabel("root"), "root");
        Navigator::setRoot(m_navigator);
        ModalLayer::setRootWindow(m_window);
        m_window->resize(800, 600);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }
    // Runs before each test. Dialogs of the previous test may still wait for deleteLater, and
    // findChild on the shared window would return those instead of the new one.
    void init() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void toastsFollowEachOtherInOrder()
    {
        m_bridge.toast("first", UiBridge::ToastKind::Success, 30);
        m_bridge.toast("second", UiBridge::ToastKind::Error, 30);
        ToastMessenger *host = ToastMessenger::of(m_window);
        // Both toasts were posted without the event loop running, so "first" is still on show and
        // "second" waits. pending() counts just the waiting one, hence 1 and not 2.
        QCOMPARE(host->currentText(), QStringLiteral("first"));
        QCOMPARE(host->pending(), 1);
        QTRY_COMPARE(host->currentText(), QStringLiteral("second"));
        QTRY_COMPARE(host->currentText(), QString());
    }

    void alertTellsWhetherTheActionWasChosen_data()
    {
        QTest::addColumn<bool>("pressAction");
        QTest::newRow("OK") << false;
        QTest::newRow("action") << true;
    }
    void alertTellsWhetherTheActionWasChosen()
    {
        QFETCH(bool, pressAction);
        auto result = std::make_shared<Result<bool>>();
        UiBridge::Alert alert;
        alert.message = QStringLiteral("Printer not ready");
        alert.details = QStringLiteral("status 3");
        alert.actionText = QStringLiteral("Sign in");
        // The lambda captures nothing and takes all it needs as parameters: a closure made here
        // dies at the end of the statement, while parameters are kept in the coroutine's frame
        // until it finishes. The same pattern starts the other coroutines.
        [](AppUiBridge *b, UiBridge::Alert a, std::shared_ptr<Result<bool>> r) -> QCoro::Task<> {
            r->value = co_await b->alert(a);
            r->done = true;
        }(&m_bridge, alert, result);
        QTRY_VERIFY(m_window->findChild<KitDialog *>("alertDialog"));
        auto *dialog = m_window->findChild<KitDialog *>("alertDialog");
        QCOMPARE(dialog->findChild<QLabel *>("alertMessage")->text(), QStringLiteral("Printer not ready"));
        QList<KitButton *> buttons = dialog->findChildren<KitButton *>();
        QCOMPARE(buttons.size(), 2);
        // Relies on the order in which findChildren lists the buttons: 0 is the action, 1 is the
        // plain OK. With pressAction true the click goes to 0 and alert() must answer true.
        QTest::mouseClick(pressAction ? buttons[0] : buttons[1], Qt::LeftButton);
        QTRY_VERIFY(result->done);
        QCOMPARE(result->value, pressAction);
    }

    void yesNoAnswersByTheButton()
    {
        auto result = std::make_shared<Result<bool>>();
        // Values are made outside the coroutines: g++ 12 cannot take literals into their frame.
        UiBridge::Question question{QStringLiteral("Delete the line?"), std::nullopt, std::nullopt};
        [](AppUiBridge *b, UiBridge::Question q, std::shared_ptr<Result<bool>> r) -> QCoro::Task<> {
            r->value = co_await b->askYesNo(q);
            r->done = true;
        }(&m_bridge, question, result);
        QTRY_VERIFY(m_window->findChild<YesNoDialog *>());
        // The confirming button stands for yes, so the awaited answer must be true.
        QTest::mouseClick(dialog_parts::confirmButton(m_window->findChild<YesNoDialog *>()), Qt::LeftButton);
        QTRY_VERIFY(result->done);
        QVERIFY(result->value);
    }

    // The picker answers the tapped row, or nothing when it is dismissed; either way the
    // dialog and its callback go once (a callback destroyed twice corrupted the heap when a
    // variant picker was closed with a tap beside it).
    void pickAnswersTheTappedRowOrNothing_data()
    {
        // A row index counted from 0, or -1 for closing the picker without choosing.
        QTest::addColumn<int>("tap");
        QTest::newRow("second row") << 1;
        QTest::newRow("dismissed") << -1;
    }
    void pickAnswersTheTappedRowOrNothing()
    {
        QFETCH(int, tap);
        auto result = std::make_shared<Result<std::optional<int>>>();
        UiBridge::Picker picker;
        picker.title = QStringLiteral("Variant");
        picker.options = {QStringLiteral("Vanilla"), QStringLiteral("Chocolate")};
        [](AppUiBridge *b, UiBridge::Picker p, std::shared_ptr<Result<std::optional<int>>> r) -> QCoro::Task<> {
            r->value = co_await b->pick(p);
            r->done = true;
        }(&m_bridge, picker, result);
        QTRY_VERIFY(m_window->findChild<SelectDialog *>());
        auto *dialog = m_window->findChild<SelectDialog *>();
        if (tap >= 0) {
            QListView *list = dialog->list();
            // visualRect gives viewport coordinates, so the click has to go to the viewport and
            // not to the list itself.
            const QRect row = list->visualRect(list->model()->index(tap, 0));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
        } else {
            ModalLayer::topmost(m_window)->dismiss();
        }
        QTRY_VERIFY(result->done);
        // Tap 1 must give optional(1), the row of "Chocolate"; tap -1 must give an empty optional,
        // which differs from row 0.
        QCOMPARE(result->value, tap >= 0 ? std::optional<int>(tap) : std::nullopt);
        // Carries out pending deleteLater calls, so the next check proves that the dialog is
        // destroyed and not merely hidden.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!m_window->findChild<SelectDialog *>());
    }

    void openPageCompletesWhenThePageCloses()
    {
        auto result = std::make_shared<Result<bool>>();
        const QVariantMap arguments{{QStringLiteral("text"), QStringLiteral("hello")}};
        [](AppUiBridge *b, QString route, QVariantMap args, std::shared_ptr<Result<bool>> r) -> QCoro::Task<> {
            co_await b->openPage(route, args);
            r->done = true;
        }(&m_bridge, QStringLiteral("page"), arguments, result);
        // Compared without waiting: a QCoro task runs at once up to its first suspension, so the
        // page is already on the stack when the lambda returns. The coroutine is then held in
        // openPage until pop().
        QCOMPARE(m_navigator->topName(), QStringLiteral("page"));
        QVERIFY(!result->done);
        m_navigator->pop();
        QTRY_VERIFY(result->done);
        QCOMPARE(m_navigator->topName(), QStringLiteral("root"));
    }

    void unknownPageCompletesAtOnce()
    {
        auto result = std::make_shared<Result<bool>>();
        [](AppUiBridge *b, QString route, std::shared_ptr<Result<bool>> r) -> QCoro::Task<> {
            co_await b->openPage(route);
            r->done = true;
        }(&m_bridge, QStringLiteral("noSuchRoute"), result);
        // QVERIFY instead of QTRY_VERIFY is the point here: with no page to wait for, openPage
        // must finish without suspending, before the event loop gets a turn.
        QVERIFY(result->done);
    }
};

QTEST_MAIN(TstAppUiBridge)
#include "tst_app_ui_bridge.moc"
