// Toasts and alert dialogs as the cashier sees them.
#include "core/localization/localization.h"
#include "core/services/data_service.h"
#include "core/prefs/preferences.h"
#include "ui/dialogs/alert_dialog.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/layouts/app_ui_bridge.h"
#include "ui/utils/toasts.h"

#include <QDialog>
#include <QLabel>
#include <QScopeGuard>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// Starts the task and tells when it has completed.
template<typename T>
std::shared_ptr<bool> started(QCoro::Task<T> task)
{
    // The caller and the coroutine both own the flag, so a test that fails early and returns
    // leaves the coroutine a valid place to write.
    auto done = std::make_shared<bool>(false);
    // The lambda captures nothing and takes the task and the flag as parameters, because
    // parameters are kept in the coroutine frame while captures would die with the temporary
    // lambda at the end of this statement. A QCoro task starts running at once, so the flag is
    // already true on return when the inner task never suspends; articleErrorFollowsThePreference
    // depends on that.
    [](QCoro::Task<T> inner, std::shared_ptr<bool> flag) -> QCoro::Task<> {
        // A task that ends in an exception counts as completed too, so a waiting test goes on
        // instead of running into its timeout.
        try {
            co_await std::move(inner);
        } catch (...) {
        }
        *flag = true;
    }(std::move(task), done);
    return done;
}

// Polls for up to two seconds while events run, since the dialog may appear only after the
// coroutine has gone a few steps. Gives null on timeout, so callers check the result before using
// it.
QDialog *openAlert(QWidget *window)
{
    QDialog *found = nullptr;
    const bool shown = QTest::qWaitFor([&] {
        found = window->findChild<QDialog *>(QStringLiteral("alertDialog"));
        return found && found->isVisible();
    }, 2000);
    // After a timeout the search may still have found a dialog that is hidden; that one is not
    // handed out.
    return shown ? found : nullptr;
}

// The texts come in the order of the object tree, not by position on the screen. alertButtons
// compares the whole list, so the order counts there.
QStringList buttonTexts(QDialog *dialog)
{
    QStringList texts;
    for (QPushButton *b : dialog->findChildren<QPushButton *>())
        texts.append(b->text());
    return texts;
}

} // namespace

// QtTest runs init and cleanup around every test function and every data row, so each case gets
// its own root window and DataService. Only the preference store is shared between cases.
class TstToasts : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> m_root;
    // Lives as long as the test object, and each DataService gets its address. What a case writes
    // here stays until cleanup removes it.
    MemoryPreferences m_prefs;

private Q_SLOTS:
    void init()
    {
        m_root = std::make_unique<QWidget>();
        // The geometry checks below are worked out from this size.
        m_root->resize(800, 700);
        m_root->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_root.get()));
        // Toasts and alerts that name no context are expected to land in this window.
        ModalLayer::setRootWindow(m_root.get());
        DataService::install(std::make_unique<DataService>(&m_prefs));
    }
    void cleanup()
    {
        // The window is unregistered before it is destroyed, so a lookup during its destruction
        // does not lead back to it.
        ModalLayer::setRootWindow(nullptr);
        m_root.reset();
        // cleanup also runs after a failed check, so an "enabled" value left by
        // articleErrorFollowsThePreference cannot turn the next case's toast into a dialog.
        m_prefs.remove(QStringLiteral("showArticleErrorDialog"));
    }

    // The expected colours come from toastColor itself, so the rows check that showToast passes
    // the kind on. That the colours differ from one another is checked in the test body.
    void toastKindsAndDefaults_data()
    {
        QTest::addColumn<std::optional<ToastType>>("type");
        QTest::addColumn<QColor>("color");
        QTest::newRow("no kind is red") << std::optional<ToastType>() << toastColor(ToastType::Error);
        QTest::newRow("success") << std::optional<ToastType>(ToastType::Success) << toastColor(ToastType::Success);
        QTest::newRow("warning") << std::optional<ToastType>(ToastType::Warning) << toastColor(ToastType::Warning);
        QTest::newRow("info") << std::optional<ToastType>(ToastType::Info) << toastColor(ToastType::Info);
    }
    void toastKindsAndDefaults()
    {
        QFETCH(std::optional<ToastType>, type);
        QFETCH(QColor, color);
        ToastOptions options;
        options.type = type;
        // No context is set, so the toast must find the root window by itself.
        showToast(QStringLiteral("Сачувано"), options);
        ToastMessenger *messenger = ToastMessenger::of(m_root.get());
        QCOMPARE(messenger->currentText(), QStringLiteral("Сачувано"));
        QCOMPARE(messenger->currentColor(), color);
        // The options leave the duration alone, so this is the default, in milliseconds.
        QCOMPARE(messenger->currentDuration(), 3000);
        // The four kinds look different; an error and no kind look alike.
        QCOMPARE(toastColor(std::nullopt), toastColor(ToastType::Error));
        // A set drops duplicates, so its size is 4 only when no two kinds share a colour.
        QCOMPARE(QSet<QRgb>({toastColor(ToastType::Error).rgb(), toastColor(ToastType::Success).rgb(),
                             toastColor(ToastType::Warning).rgb(), toastColor(ToastType::Info).rgb()})
                     .size(),
                 4);
        // It stands 50 px from the sides and 300 px above the bottom.
        QCOMPARE(messenger->geometry().left(), 50);
        // QRect::right() is left + width - 1: a toast 700 px wide that starts at 50 ends at 749,
        // not 750.
        QCOMPARE(messenger->geometry().right(), 800 - 50 - 1);
        // The same off-by-one holds for the bottom edge: 700 - 300 - 1 = 399.
        QCOMPARE(messenger->geometry().bottom(), 700 - 300 - 1);
    }

    void toastsQueueAndCloseByTheirCross()
    {
        auto *screen = new QLabel(m_root.get());
        ToastOptions options;
        options.context = screen;
        // Long enough that neither toast can run out during the test, so only the cross or
        // dismiss() ends one.
        options.duration = 30000;
        showToast(QStringLiteral("први"), options);
        showToast(QStringLiteral("други"), options);
        ToastMessenger *messenger = ToastMessenger::of(m_root.get());
        QCOMPARE(messenger->currentText(), QStringLiteral("први"));
        // The toast on display is not counted as pending: two were shown, one waits.
        QCOMPARE(messenger->pending(), 1);
        QTest::qWait(100);
        QCOMPARE(messenger->currentText(), QStringLiteral("први")); // 30 s unless closed
        // The next toast must be up as soon as the click returns; the check that follows does not
        // wait.
        QTest::mouseClick(messenger->findChild<QToolButton *>(QStringLiteral("toastClose")), Qt::LeftButton);
        QCOMPARE(messenger->currentText(), QStringLiteral("други"));
        // A short one closes by itself.
        messenger->dismiss();
        // The queue is empty after dismiss(), so this toast is displayed right away and its 20 ms
        // begin.
        options.duration = 20;
        showToast(QStringLiteral("кратак"), options);
        // An empty text means that no toast is on display.
        QTRY_COMPARE(messenger->currentText(), QString());
    }

    // A toast shown while a dialog is open stands above it, and stays once the dialog has
    // closed (dimming layers stand in a window of their own, which goes with them).
    void aToastOverADialogStaysWhenTheDialogCloses()
    {
        auto *dialog = new QDialog;
        // The QPointer turns null when the layer is deleted, which is how the test later learns
        // that the layer has gone.
        QPointer<ModalLayer> layer = ModalLayer::open(m_root.get(), dialog, {});
        QWidget *surface = ModalLayer::surfaceFor(m_root.get());
        QVERIFY(surface != m_root.get());
        ToastOptions options;
        options.context = dialog;
        options.duration = 30000;
        showToast(QStringLiteral("Сачувано"), options);
        ToastMessenger *messenger = ToastMessenger::of(dialog);
        QVERIFY(messenger);
        // Asking through the dialog and through the window must lead to the same messenger, or two
        // toasts could stand at once.
        QCOMPARE(ToastMessenger::of(m_root.get()), messenger);
        QVERIFY(messenger->isVisible());
        QCOMPARE(messenger->window(), surface);
        // childAt gives the deepest child at that point, so the hit may be a label or button
        // inside the messenger. The check below accepts these as well.
        QWidget *onTop = surface->childAt(messenger->geometry().center());
        QVERIFY(onTop == messenger || messenger->isAncestorOf(onTop));
        dialog->accept();
        // The layer need not go within accept(), so its end is polled for.
        QTRY_VERIFY(!layer);
        QVERIFY(messenger->isVisible());
        // The same messenger object has moved back to the root window before the dialog's surface
        // could take it along.
        QCOMPARE(messenger->window(), m_root.get());
        QCOMPARE(messenger->currentText(), QStringLiteral("Сачувано"));
        QCOMPARE(messenger->geometry().bottom(), 700 - 300 - 1);
        // Still the window's one messenger, following the window's size.
        m_root->resize(900, 700);
        // A new width of 900 puts the right edge at 849. It is polled because the messenger may
        // follow the resize only when events run.
        QTRY_COMPARE(messenger->geometry().right(), 900 - 50 - 1);
        QCOMPARE(m_root->findChildren<ToastMessenger *>().size(), 1);
    }

    void toastWithoutAnyWindowIsDropped()
    {
        // With neither a context nor a root window the toast has nowhere to stand; the call must
        // return without creating a messenger.
        ModalLayer::setRootWindow(nullptr);
        showToast(QStringLiteral("нико"));
        QVERIFY(!m_root->findChild<ToastMessenger *>());
    }

    // The action button needs both a text and a callback. Either one alone leaves just "OK".
    void alertButtons_data()
    {
        QTest::addColumn<bool>("withActionText");
        QTest::addColumn<bool>("withOnAction");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("message only") << false << false << QStringList{"OK"};
        QTest::newRow("action text without action") << true << false << QStringList{"OK"};
        QTest::newRow("action without text") << false << true << QStringList{"OK"};
        QTest::newRow("both: action first") << true << true << QStringList{"Пријава", "OK"};
    }
    void alertButtons()
    {
        QFETCH(bool, withActionText);
        QFETCH(bool, withOnAction);
        QFETCH(QStringList, buttons);
        AlertOptions options;
        // Shared with the callback, so the counter outlives the test body if a check fails while
        // the dialog is still open.
        auto acted = std::make_shared<int>(0);
        if (withActionText)
            options.actionText = QStringLiteral("Пријава");
        if (withOnAction)
            options.onAction = [acted] { ++*acted; };
        auto done = started(showAlertDialog(QStringLiteral("Нема права"), options));
        QDialog *dialog = openAlert(m_root.get());
        QVERIFY(dialog);
        QCOMPARE(dialog->property("windowTitle").isValid(), true);
        QCOMPARE(buttonTexts(dialog), buttons);
        // The task must stay suspended for as long as the dialog is open.
        QVERIFY(!*done);
        // The last button of the list pressed: the action when there is one.
        QPushButton *press = dialog->findChildren<QPushButton *>().first();
        QTest::mouseClick(press, Qt::LeftButton);
        QTRY_VERIFY(*done);
        // With two buttons the first is "Пријава", so the callback has run once. The other three
        // rows press "OK" and expect 0, also the row where a callback is set but has no button.
        QCOMPARE(*acted, buttons.size() == 2 ? 1 : 0);
    }

    void alertTitleAndDetails()
    {
        AlertOptions options;
        options.details = QStringLiteral("HTTP 500");
        auto done = started(showAlertDialog(QStringLiteral("Грешка"), options));
        QDialog *dialog = openAlert(m_root.get());
        QVERIFY(dialog);
        QVERIFY(dialog->findChildren<QLabel *>().size() >= 2);
        bool titleShown = false;
        // Compared with the translation rather than a fixed word, so the check holds in whichever
        // language is active.
        for (QLabel *label : dialog->findChildren<QLabel *>())
            titleShown = titleShown || label->text() == l10n::tr(QStringLiteral("error"));
        QVERIFY(titleShown);
        auto *details = dialog->findChild<QLabel *>(QStringLiteral("alertDetails"));
        QVERIFY(details);
        // pixelSize() is -1 for a font sized in points, so this also requires that the size was
        // set in pixels.
        QCOMPARE(details->font().pixelSize(), 14);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("alertOk")), Qt::LeftButton);
        QTRY_VERIFY(*done);
    }

    void alertOnAClosedScreenUsesTheRootWindow()
    {
        AlertOptions options;
        auto *screen = new QWidget(m_root.get());
        // The options still name the screen when it is deleted on the next line, before the alert
        // is asked for. The dialog must then open in the root window.
        options.context = screen;
        delete screen;
        auto done = started(showAlertDialog(QStringLiteral("касно"), options));
        QDialog *dialog = openAlert(m_root.get());
        QVERIFY(dialog);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("alertOk")), Qt::LeftButton);
        QTRY_VERIFY(*done);
    }

    void articleErrorFollowsThePreference()
    {
        // The state's article error reaches the cashier through the program's bridge.
        AppUiBridge bridge;
        UiBridge *before = UiBridge::instance();
        UiBridge::install(&bridge);
        // The bridge is a local object, so it must not stay installed after the test. The guard is
        // declared after it and therefore runs first, also when a failed check returns early.
        const auto restore = qScopeGuard([before] { UiBridge::install(before); });
        DataService *ds = DataService::instance();
        // Absent: a red toast, completed at once.
        auto done = started(ds->showArticleError(QStringLiteral("Нема на стању")));
        // Checked without waiting: the toast path must not suspend at all.
        QVERIFY(*done);
        QCOMPARE(ToastMessenger::of(m_root.get())->currentText(), QStringLiteral("Нема на стању"));
        QCOMPARE(ToastMessenger::of(m_root.get())->currentColor(), toastColor(ToastType::Error));
        // "enabled": a dialog, completed only after "OK".
        m_prefs.setString(QStringLiteral("showArticleErrorDialog"), QStringLiteral("enabled"));
        // A fresh flag replaces the first one. The same DataService must notice the changed
        // preference without being installed anew.
        done = started(ds->showArticleError(QStringLiteral("Нема на стању")));
        QDialog *dialog = openAlert(m_root.get());
        QVERIFY(dialog);
        QVERIFY(!*done);
        QCOMPARE(buttonTexts(dialog), QStringList{"OK"});
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("alertOk")), Qt::LeftButton);
        QTRY_VERIFY(*done);
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_MAIN(TstToasts)
#include "tst_toasts.moc"
