// The card-terminal and instant-payment waiting dialogs and the IPS method choice, driven
// by real clicks: one action per tap, the cancel calls the stand-in sees, the re-open after
// a refused cancellation with the same QR code and amount.
#include "core/pos_mw_test_support.h"
#include "support/widget_parts.h"

#include "core/localization/localization.h"
#include "core/middleware/pos_mw_utils.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/dialogs/payment_waiting_dialogs.h"
#include "ui/dialogs/yes_no_dialog.h"
#include "ui/screens/bill/print_flow_dialogs.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

using namespace pos_mw_testing;

namespace {

// Expected texts are looked up by key, so the checks follow the translation table and not fixed
// wording. The locale has to be set before the first call, which initTestCase does.
QString trKey(const char *key)
{
    return l10n::tr(QLatin1String(key));
}

// A QR-like picture of 100 × 100, Base64 PNG as the gateway sends it.
QString qrPicture()
{
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(10, 10, 30, 30, Qt::black);
    painter.fillRect(60, 60, 30, 30, Qt::black);
    // Painting ends before the image is encoded; otherwise the painter would stay active on it
    // until the function returns.
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(png.toBase64());
}

// The amount travels inside the transaction, so with withTransaction false it is dropped:
// reply(5.0, false) carries a QR code but neither an id nor an amount.
IpsGatewayResult reply(std::optional<double> amount, bool withTransaction = true)
{
    IpsGatewayResult r;
    r.success = true;
    if (withTransaction) {
        IpsGatewayTransaction t;
        t.id = QStringLiteral("IPS-000001");
        t.amount = amount;
        r.transactionPublic = t;
    }
    r.ipsQrCodeBase64 = qrPicture();
    return r;
}

} // namespace

// Lets the data tables hold these types in addColumn and QFETCH. The macro has to stand at global
// scope, outside the anonymous namespace above.
Q_DECLARE_METATYPE(IpsMethod)
Q_DECLARE_METATYPE(std::optional<double>)

class TstPaymentWaiting : public QObject
{
    Q_OBJECT

    std::unique_ptr<StandinSession> m_session;
    // One window serves the whole run, while the panel is made anew for each test. A test that
    // changes the window's size has to put it back.
    QWidget *m_window = nullptr;
    // A guarded pointer, because panelGoneClosesTheDialog deletes the panel itself; it then reads
    // null and the delete in cleanup does nothing.
    QPointer<QWidget> m_panel;

    // The dialog of that name whose layer is still open; none when there is none.
    YesNoDialog *shown(const char *name) const
    {
        YesNoDialog *found = nullptr;
        int count = 0;
        for (YesNoDialog *dialog : m_window->findChildren<YesNoDialog *>(QLatin1String(name))) {
            // A closed dialog can still be a child of the window until its deferred deletion runs,
            // so being found by name is not enough: its layer must also be open.
            const ModalLayer *layer = ModalLayer::enclosing(dialog);
            if (layer && !layer->isClosed()) {
                found = dialog;
                ++count;
            }
        }
        // Two open dialogs of the same name give null as well, so QVERIFY(shown(...)) also proves
        // that a double tap did not open a second one.
        return count == 1 ? found : nullptr;
    }
    int openLayers() const
    {
        int open = 0;
        for (ModalLayer *layer : ModalLayer::layersOf(m_window))
            open += !layer->isClosed();
        return open;
    }
    QStringList requests(const QString &prefix) const
    {
        QStringList out;
        for (const StandinRequest &r : m_session->standin.receivedRequests())
            if (r.path.startsWith(prefix))
                out << QString::fromLatin1(r.method) + u' ' + r.path;
        return out;
    }
    // Both clicks are sent straight after each other, with no return to the event loop between
    // them. The second one reaches the same button after the first has already acted, so the
    // button has to outlive the handling of the first click.
    static void doubleTap(QWidget *button)
    {
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::mouseClick(button, Qt::LeftButton);
    }

private Q_SLOTS:
    void initTestCase()
    {
        Localization::instance()->setLocale(QStringLiteral("en-US"));
        m_window = new QWidget;
        m_window->resize(900, 700);
        m_window->show();
        // The dialogs are opened with the panel as context, but shown() and openLayers() search
        // this window, so it has to be the root before a test opens anything.
        ModalLayer::setRootWindow(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }
    void cleanupTestCase() { delete m_window; }
    void init()
    {
        // Carries out deletions still queued from the previous test, so that its closed dialogs
        // are gone from the window before the next one searches it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A new session per test starts with an empty request log, so the exact lists compared
        // below hold this test's calls alone.
        m_session = std::make_unique<StandinSession>();
        m_panel = new QWidget(m_window);
    }
    void cleanup()
    {
        delete m_panel;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Also a check on the test that just ran: a layer that does not close after its panel is
        // gone fails here.
        QTRY_COMPARE(openLayers(), 0);
        m_session.reset();
    }

    // Follows the confirmed path: waiting dialog, question, cancel request. Each button is tapped
    // twice, yet there must be one question, one signal and one request.
    void cardCancelConfirmed()
    {
        PaymentWaiting *waiting = PaymentWaiting::openCard(m_panel);
        // Attached before the first click, so it counts every emission from the start.
        QSignalSpy cancelled(waiting, &PaymentWaiting::cancelConfirmed);
        YesNoDialog *dialog = shown("cardWaitingDialog");
        QVERIFY(dialog);
        QCOMPARE(dialog_parts::text(dialog), trKey("cardLoader"));
        QCOMPARE(dialog_parts::buttons(dialog).size(), 1);
        QCOMPARE(dialog_parts::confirmButton(dialog)->text(), trKey("cardLoaderCancel"));
        QCOMPARE(dialog_parts::confirmButton(dialog)->iconName(), QStringLiteral("close"));
        // The waiting dialog's single button is its confirm part, though it carries the cancel
        // text. Tapping it asks the question and does not cancel yet.
        doubleTap(dialog_parts::confirmButton(dialog));

        YesNoDialog *confirm = shown("cardCancelConfirmDialog");
        QVERIFY(confirm);
        // The question takes the place of the waiting dialog; the two are not stacked.
        QVERIFY(!shown("cardWaitingDialog"));
        QCOMPARE(dialog_parts::text(confirm), trKey("cardCancelConfirm"));
        QCOMPARE(dialog_parts::confirmButton(confirm)->text(), trKey("yes"));
        QCOMPARE(dialog_parts::cancelButton(confirm)->text(), trKey("no"));
        doubleTap(dialog_parts::confirmButton(confirm));

        // The request leaves asynchronously, hence the wait. Comparing the whole list, not just
        // its first entry, is what catches a second request from the double tap.
        QTRY_COMPARE(requests(QStringLiteral("eftpos/")), QStringList{"GET eftpos/cancel"});
        QCOMPARE(cancelled.size(), 1);
        QVERIFY(waiting->isCancelled());
        QTRY_COMPARE(openLayers(), 0);
        // The flow's close after the fiscal call finds nothing of its own to close.
        waiting->finish();
        QCOMPARE(openLayers(), 0);
        QCOMPARE(m_session->standin.state().gateway.value("terminalCancels", 0), 1);
    }

    // Answering "no" goes through three states, checked in this order: a re-open is pending, the
    // window has no open layer, the waiting dialog is back. Nothing may be sent to the terminal on
    // the way.
    void cardCancelRefusedComesBack()
    {
        // Guarded, because the object is expected to delete itself after finish(); the last check
        // waits for the pointer to become null.
        QPointer<PaymentWaiting> waiting = PaymentWaiting::openCard(m_panel);
        QTest::mouseClick(dialog_parts::confirmButton(shown("cardWaitingDialog")), Qt::LeftButton);
        doubleTap(dialog_parts::cancelButton(shown("cardCancelConfirmDialog")));
        // Read directly after the clicks, before the event loop runs again, since the pending
        // state ends once the dialog is re-opened.
        QVERIFY(waiting->isReopenPending());
        QTRY_COMPARE(openLayers(), 0);
        QTRY_VERIFY(shown("cardWaitingDialog"));
        QVERIFY(!waiting->isCancelled());
        QVERIFY(requests(QStringLiteral("eftpos/")).isEmpty());
        // The fiscal call returns: exactly this dialog closes.
        waiting->finish();
        QTRY_COMPARE(openLayers(), 0);
        QTRY_VERIFY(!waiting);
    }

    // A re-open still pending when the fiscal call returns does not happen.
    void finishCancelsThePendingReopen()
    {
        QPointer<PaymentWaiting> waiting = PaymentWaiting::openCard(m_panel);
        QTest::mouseClick(dialog_parts::confirmButton(shown("cardWaitingDialog")), Qt::LeftButton);
        QTest::mouseClick(dialog_parts::cancelButton(shown("cardCancelConfirmDialog")), Qt::LeftButton);
        QVERIFY(waiting->isReopenPending());
        // Called while the re-open is still pending, with no event loop turn since the click. The
        // flag must drop at once, and the object then goes away without the dialog having
        // returned.
        waiting->finish();
        QVERIFY(!waiting->isReopenPending());
        QTRY_VERIFY(!waiting);
        QTRY_COMPARE(openLayers(), 0);
    }

    void ipsSkenirajShowsTheCodeAgainAfterNo()
    {
        PaymentWaiting *waiting = PaymentWaiting::openIps(m_panel, reply(1234.5), false);
        YesNoDialog *dialog = shown("ipsWaitingDialog");
        QVERIFY(dialog);
        QCOMPARE(dialog_parts::text(dialog), trKey("ipsLoader"));
        QCOMPARE(dialog_parts::confirmButton(dialog)->iconName(), QStringLiteral("close"));
        auto *qr = dialog->findChild<QLabel *>(QStringLiteral("ipsQrCode"));
        QVERIFY(qr);
        // The picture sent is 100 × 100 and is shown at 150 × 150, so both the label and its
        // pixmap are checked for the enlarged size.
        QCOMPARE(qr->size(), QSize(150, 150));
        // Kept as an image so that the re-opened dialog can be compared with it pixel by pixel.
        const QImage first = qr->pixmap().toImage();
        QCOMPARE(first.size(), QSize(150, 150));
        // 1234.5 becomes "1.234,50 RSD": a dot groups the thousands and a comma marks the
        // decimals, although the interface language is en-US.
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("ipsAmount"))->text(), QStringLiteral("1.234,50 RSD"));

        QTest::mouseClick(dialog_parts::confirmButton(dialog), Qt::LeftButton);
        YesNoDialog *confirm = shown("ipsCancelConfirmDialog");
        QVERIFY(confirm);
        QCOMPARE(dialog_parts::text(confirm), trKey("ipsCancelConfirm"));
        QTest::mouseClick(dialog_parts::cancelButton(confirm), Qt::LeftButton);
        QTRY_VERIFY(shown("ipsWaitingDialog"));
        // Looked up anew, because the layer of the first dialog was closed when the question
        // appeared.
        YesNoDialog *again = shown("ipsWaitingDialog");
        QCOMPARE(again->findChild<QLabel *>(QStringLiteral("ipsQrCode"))->pixmap().toImage(), first);
        QCOMPARE(again->findChild<QLabel *>(QStringLiteral("ipsAmount"))->text(), QStringLiteral("1.234,50 RSD"));

        QTest::mouseClick(dialog_parts::confirmButton(again), Qt::LeftButton);
        doubleTap(dialog_parts::confirmButton(shown("ipsCancelConfirmDialog")));
        // The last part of the path is the id that reply() put into the transaction.
        QTRY_COMPARE(requests(QStringLiteral("zelp/")), QStringList{"GET zelp/cancel/IPS-000001"});
        QVERIFY(waiting->isCancelled());
    }

    // Expected texts are translated while the table is built, which Qt Test does after
    // initTestCase, so the locale is already set.
    void ipsAmountAndPicture_data()
    {
        QTest::addColumn<bool>("pokazi");
        QTest::addColumn<bool>("withTransaction");
        QTest::addColumn<std::optional<double>>("amount");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("amountText");
        QTest::newRow("Skeniraj without an amount") << false << true << std::optional<double>() << trKey("ipsLoader")
                                                    << QStringLiteral("- RSD");
        // An amount of 5.0 is passed but has no transaction to stand in, so the dialog shows "-
        // RSD", the same as for a transaction without an amount.
        QTest::newRow("Skeniraj without a transaction") << false << false << std::optional<double>(5.0)
                                                        << trKey("ipsLoader") << QStringLiteral("- RSD");
        QTest::newRow("Pokaži") << true << true << std::optional<double>(250.0) << trKey("ipsLoaderIpsPokazi")
                                << QStringLiteral("250,00 RSD");
    }
    void ipsAmountAndPicture()
    {
        QFETCH(bool, pokazi);
        QFETCH(bool, withTransaction);
        QFETCH(std::optional<double>, amount);
        QFETCH(QString, text);
        QFETCH(QString, amountText);
        PaymentWaiting::openIps(m_panel, reply(amount, withTransaction), pokazi);
        YesNoDialog *dialog = shown("ipsWaitingDialog");
        QVERIFY(dialog);
        QCOMPARE(dialog_parts::text(dialog), text);
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("ipsAmount"))->text(), amountText);
        // Pokaži: the buyer shows a code, the register shows none.
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("ipsQrCode")) == nullptr, pokazi);
    }

    // Without a transaction there is nothing to cancel: no request goes out.
    void ipsCancelWithoutTransactionSendsNothing()
    {
        // The cancellation still counts as confirmed on the dialog's side, so isCancelled() is
        // true even though no id exists to send.
        PaymentWaiting *waiting = PaymentWaiting::openIps(m_panel, reply(std::nullopt, false), false);
        QTest::mouseClick(dialog_parts::confirmButton(shown("ipsWaitingDialog")), Qt::LeftButton);
        QTest::mouseClick(dialog_parts::confirmButton(shown("ipsCancelConfirmDialog")), Qt::LeftButton);
        QVERIFY(waiting->isCancelled());
        QTRY_COMPARE(openLayers(), 0);
        QVERIFY(requests(QStringLiteral("zelp/")).isEmpty());
    }

    // The panel goes away: its waiting dialog does not stay on the window.
    void panelGoneClosesTheDialog()
    {
        PaymentWaiting::openIps(m_panel, reply(10.0), false);
        QVERIFY(shown("ipsWaitingDialog"));
        // Deleted in the middle of the test on purpose; the layer belongs to the window, so it has
        // to notice that the panel is gone.
        delete m_panel;
        QTRY_COMPARE(openLayers(), 0);
    }

    void methodChoice_data()
    {
        // Holds the object name of the button to tap, so one test body can cover all three
        // answers.
        QTest::addColumn<QString>("button");
        QTest::addColumn<IpsMethod>("method");
        QTest::newRow("Skeniraj") << QStringLiteral("yesNoConfirm") << IpsMethod::Skeniraj;
        QTest::newRow("Pokaži") << QStringLiteral("yesNoExtra") << IpsMethod::Pokazi;
        QTest::newRow("cancel") << QStringLiteral("yesNoCancel") << IpsMethod::Cancelled;
    }
    void methodChoice()
    {
        QFETCH(QString, button);
        QFETCH(IpsMethod, method);
        // Shared with the coroutine, which may still be suspended when a failed check leaves the
        // test function early. An empty optional means that no answer has come yet.
        auto answer = std::make_shared<std::optional<IpsMethod>>();
        auto answers = std::make_shared<int>(0);
        // The lambda captures nothing and takes all it needs as parameters. Parameters are copied
        // into the coroutine's frame, while captures would die with the temporary lambda as soon
        // as the coroutine first suspends.
        [](QWidget *context, std::shared_ptr<std::optional<IpsMethod>> out,
           std::shared_ptr<int> count) -> QCoro::Task<> {
            *out = co_await payment_waiting::chooseIpsMethod(context);
            ++*count;
        }(m_panel, answer, answers);
        // The coroutine runs up to its first real wait inside the call above, so the dialog is
        // already open here.
        YesNoDialog *dialog = shown("ipsMethodDialog");
        QVERIFY(dialog);
        QCOMPARE(dialog_parts::text(dialog), trKey("ipsSelectPaymentMethod"));
        QCOMPARE(dialog_parts::confirmButton(dialog)->text(), trKey("ipsSkeniraj"));
        QCOMPARE(dialog_parts::extraButtons(dialog).value(0)->text(), trKey("ipsPokazi"));
        QCOMPARE(dialog_parts::cancelButton(dialog)->text(), trKey("cancel"));
        doubleTap(dialog->findChild<QWidget *>(button));
        QTRY_VERIFY(answer->has_value());
        QCOMPARE(**answer, method);
        // Counts how often the coroutine went on after its wait; the double tap must give one
        // answer.
        QCOMPARE(*answers, 1);
        QTRY_COMPARE(openLayers(), 0);
    }

    // The flow's date-time question: confirm goes on, back stops; only the first answer counts.
    void dateTimeQuestion_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("goesOn");
        QTest::newRow("confirm") << QStringLiteral("yesNoConfirm") << true;
        QTest::newRow("back") << QStringLiteral("yesNoCancel") << false;
    }
    void dateTimeQuestion()
    {
        QFETCH(QString, button);
        QFETCH(bool, goesOn);
        auto answer = std::make_shared<std::optional<bool>>();
        [](QWidget *context, std::shared_ptr<std::optional<bool>> out) -> QCoro::Task<> {
            // A local of the coroutine, so it lives as long as the question is open.
            WidgetPrintFlowDialogs dialogs;
            *out = co_await dialogs.confirmDateTimeMismatch(context);
        }(m_panel, answer);
        YesNoDialog *dialog = shown("dateTimeMismatchDialog");
        QVERIFY(dialog);
        QCOMPARE(dialog_parts::text(dialog), trKey("dateTimeMismatchPrompt"));
        // The question has to be answered with one of its buttons and cannot be dismissed by the
        // user in another way.
        QVERIFY(!dialog->isUserClosable());
        QTest::mouseClick(dialog->findChild<QWidget *>(button), Qt::LeftButton);
        // A second tap on confirm, whatever the first one was. In the "back" row the clicks are
        // cancel and then confirm, and the answer must stay false.
        QTest::mouseClick(dialog_parts::confirmButton(dialog), Qt::LeftButton);
        QTRY_VERIFY(answer->has_value());
        QCOMPARE(**answer, goesOn);
    }

    // A gateway refusal shows its text with only the confirm button.
    void gatewayErrorHasOnlyConfirm()
    {
        auto closed = std::make_shared<bool>(false);
        [](QWidget *context, std::shared_ptr<bool> done) -> QCoro::Task<> {
            WidgetPrintFlowDialogs dialogs;
            co_await dialogs.showGatewayError(context, QStringLiteral("Error:\n\nTerminal offline"));
            *done = true;
        }(m_panel, closed);
        YesNoDialog *dialog = shown("ipsGatewayErrorDialog");
        QVERIFY(dialog);
        QCOMPARE(dialog_parts::buttons(dialog).size(), 1);
        QCOMPARE(dialog_parts::text(dialog), QStringLiteral("Error:\n\nTerminal offline"));
        QTest::mouseClick(dialog_parts::confirmButton(dialog), Qt::LeftButton);
        // The flag is set after the co_await, so it shows that the caller goes on once the text
        // has been confirmed.
        QTRY_VERIFY(*closed);
    }

    // The modal panel closes its own sheet, never another layer on top of the window.
    void panelSheetClosesItsOwnLayer()
    {
        WidgetPrintFlowDialogs dialogs;
        auto *sheetPanel = new QWidget;
        ModalLayer::Options fill;
        fill.placement = ModalLayer::Placement::Fill;
        ModalLayer *sheet = ModalLayer::open(m_window, sheetPanel, fill);
        auto *other = new QWidget;
        ModalLayer *above = ModalLayer::open(m_window, other, {});
        // The sheet lies beneath another layer here, so closing whatever is topmost would hit the
        // wrong one; the layer has to be found from the panel given.
        dialogs.closePanelSheet(sheetPanel);
        QVERIFY(sheet->isClosed());
        QVERIFY(!above->isClosed());
        // An embedded panel stands in no layer: nothing closes.
        dialogs.closePanelSheet(m_panel);
        QVERIFY(!above->isClosed());
        above->dismiss();
        // The panel is passed, but its own size is not changed between the checks. The answer
        // follows the window: 900 wide is not narrow, 600 is.
        QVERIFY(!dialogs.isNarrow(m_panel));
        m_window->resize(600, 700);
        QVERIFY(dialogs.isNarrow(m_panel));
        // Restores the width for the tests that follow, as the window is shared.
        m_window->resize(900, 700);
    }
};

// The .moc include below is needed because the Q_OBJECT class is defined in a source file and not
// in a header.
QTEST_MAIN(TstPaymentWaiting)
#include "tst_payment_waiting.moc"
