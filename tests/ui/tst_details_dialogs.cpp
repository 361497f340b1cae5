// The invoice details and final-receipt dialogs against the stand-in: look-ups of typed
// receipt numbers, the late answer of the last-receipt question, and what a confirmation
// writes into the bill.
#include "core/pos_mw_test_support.h"
#include "core/localization/localization.h"
#include "core/models/auth/cashier.h"
#include "core/models/lpfr/status.h"
#include "core/services/current_bill.h"
#include "core/services/data_service.h"
#include "core/prefs/preferences.h"
#include "core/text/number_texts.h"
#include "core/middleware/pos_mw_utils.h"
#include "support/dialog_test_case.h"
#include "support/scripted_ui_bridge.h"
#include "support/test_support.h"
#include "ui/dialogs/details_dialog.h"
#include "ui/dialogs/final_invoice_dialog.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/screens/bill_header/details_menu.h"
#include "ui/widgets/primitives/kit_button.h"

#include <QDir>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>

using pos_mw_testing::StandinSession;
using pos_mw_testing::valueOf;

namespace {

// A null pointer marks the running test as failed before rect() is reached. QVERIFY returns from
// this helper only, so the calling test goes on with its next line.
void click(QWidget *widget)
{
    QVERIFY(widget);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// Starts from the default rights and switches on the invoice discount alone. isAdmin stays false,
// so the permission can only come from this table.
Cashier cashierWithDiscount()
{
    Cashier c;
    c.name = QStringLiteral("Ана");
    c.isAdmin = false;
    Json table = Cashier::getDefaultAccessRights();
    table["invoice"]["discount"] = true;
    c.accessRights = table;
    return c;
}

} // namespace

class TstDetailsDialogs : public DialogTestCase
{
    Q_OBJECT

    QString issue(InvoiceType type, double price, std::optional<QString> buyerId = std::nullopt,
                  std::optional<QString> costCenterId = std::nullopt)
    {
        // Fiscalises a bill of one line, paid in full in cash, and returns the number it was
        // given. The bill is a separate Invoice, so the current bill the dialogs work on gets no
        // lines from it.
        Invoice bill = Invoice::newBill();
        bill.invoiceType = type;
        bill.buyerId = std::move(buyerId);
        bill.buyerCostCenterId = std::move(costCenterId);
        bill.items = {testing_support::billLine(QStringLiteral("Кафа /ком"), 1, price,
                                                QStringLiteral("Ђ"))};
        bill.payment = {Payment{price, PaymentType::Cash}};
        const auto result = valueOf(PosMwUtils::printInvoice(
            bill, ds->issuingState(), std::nullopt, std::nullopt, true, std::nullopt, std::nullopt));
        // The result is a variant, and get_if gives null when it holds something other than an
        // InvoiceResult. QVERIFY cannot be used here because it returns without a value, so a
        // failure ends the whole run through qFatal.
        const auto *issued = std::get_if<InvoiceResult>(&result);
        if (!issued || !issued->invoiceNumber)
            qFatal("the stand-in did not fiscalise the bill");
        return *issued->invoiceNumber;
    }

    // Lists the look-ups of single receipts in the order they arrived. The last-receipt question
    // is left out because the dialogs ask it on their own when opened, and it would blur the
    // checks that nothing, or exactly one path, was sent.
    QStringList invoicePaths() const
    {
        QStringList paths;
        for (const StandinRequest &r : m_session->standin.receivedRequests())
            if (r.path.startsWith(u"invoices/") && r.path != u"invoices/last")
                paths.append(r.path);
        return paths;
    }

    // The dialog gets the test window as its parent and takes its size. Tests delete it themselves
    // at the end; when a check returns early, that delete is skipped and the dialog is left to its
    // parent.
    template<typename Dialog>
    Dialog *open()
    {
        auto *dialog = new Dialog(ds, m_window.get());
        dialog->resize(m_window->size());
        dialog->show();
        return dialog;
    }

    // Call this straight after open(), before anything else runs the event loop. The spy is
    // created here and sees only later signals, so a prefixLoaded sent earlier would be missed and
    // the wait would run its full five seconds. A timeout fails the test but returns only from
    // this helper.
    template<typename Dialog>
    void waitForPrefix(Dialog *dialog)
    {
        QSignalSpy loaded(dialog, &Dialog::prefixLoaded);
        QVERIFY(loaded.wait(5000));
    }

private Q_SLOTS:
    // Runs once, before the first init(). From then on QStandardPaths answers with test locations,
    // so the user's own settings and data are not touched.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init() { setUpDialogs(); }
    // Qt Test runs this after a failed test as well, so a check that returned early does not leave
    // its set-up to the next one.
    void cleanup() { tearDownDialogs(); }

    void finalInvoiceLooksUpTheAdvanceAndStoresItOnConfirm()
    {
        const QString advance = issue(InvoiceType::Advance, 1200);
        auto *dialog = open<FinalInvoiceDialog>();
        waitForPrefix(dialog);
        auto *number = dialog->findChild<QLineEdit *>(QStringLiteral("advanceNumberField"));
        // A receipt number has three parts joined by dashes. The dialog has already filled in the
        // first two with their dashes, taken from the last receipt, so the cashier types only the
        // third.
        const QStringList parts = advance.split(u'-');
        QCOMPARE(number->text(), parts[0] + u'-' + parts[1] + u'-');
        // Setting the focus without a reason does not select the text, so the typed digits are
        // added after the prefix and do not replace it.
        number->setFocus();
        QTest::keyClicks(number, parts[2]);
        QCOMPARE(number->text(), advance);

        // The spy must exist before the click, or an early answer would go uncounted.
        QSignalSpy done(dialog, &FinalInvoiceDialog::lookUpFinished);
        click(dialog->findChild<QToolButton *>(QStringLiteral("advanceLookUp")));
        QVERIFY(done.wait(5000));
        // One request and no more, and on the path for advances, not the plain invoices/ path that
        // the details dialog uses.
        QCOMPARE(invoicePaths(), QStringList{QStringLiteral("invoices/advance/") + advance});
        const QString shownDate
            = dialog->findChild<QLineEdit *>(QStringLiteral("advanceDateTimeField"))->text();
        // The time depends on when the bill was issued, so only the dot followed by a space is
        // checked. A date refilled from the bill has a different form, such as 01.02.2024
        // 09:00:00, which has no such space.
        QVERIFY2(shownDate.contains(QStringLiteral(". ")), qPrintable(shownDate));
        QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("advancePaidField"))->text(),
                 QStringLiteral("1.200,00"));
        // 1200 at 20 %: 200 of tax.
        QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("advanceTaxField"))->text(),
                 QStringLiteral("200,00"));

        click(dialog->findChild<KitButton *>(QStringLiteral("finalInvoiceConfirm")));
        const CurrentBill *bill = ds->bill();
        // The bill is read right after the click, with no event loop in between, so confirming has
        // to store everything before the click returns.
        QCOMPARE(bill->advanceLastInvoiceNumber(), std::optional(advance));
        QVERIFY(bill->advanceLastInvoiceDateTime().has_value());
        QCOMPARE(bill->advancePaidMap()->value(QStringLiteral("advancePaid")), std::optional(1200.0));
        QCOMPARE(bill->advancePaidMap()->value(QStringLiteral("advanceTax")), std::optional(200.0));
        // The current bill has no lines, so its total is 0, and 0 less the advance of 1200 leaves
        // -1200.
        QCOMPARE(ds->currentToBePaidSum(), -1200.0);
        delete dialog;
    }

    void finalInvoiceBadDateStoresNothing()
    {
        auto *dialog = open<FinalInvoiceDialog>();
        waitForPrefix(dialog);
        dialog->findChild<QLineEdit *>(QStringLiteral("advanceNumberField"))->setText("A-B-1");
        // A date with no time of day. The number and both amounts are filled in too, to show that
        // one bad field holds back the whole form: a single toast, and neither the amounts nor the
        // number reach the bill.
        dialog->findChild<QLineEdit *>(QStringLiteral("advanceDateTimeField"))->setText("01.02.2024");
        dialog->findChild<QLineEdit *>(QStringLiteral("advancePaidField"))->setText("10,00");
        dialog->findChild<QLineEdit *>(QStringLiteral("advanceTaxField"))->setText("1,00");
        click(dialog->findChild<KitButton *>(QStringLiteral("finalInvoiceConfirm")));
        QCOMPARE(m_ui->texts(ScriptedUiBridge::Kind::Toast).size(), 1);
        QVERIFY(!ds->bill()->advancePaidMap());
        QVERIFY(!ds->bill()->advanceLastInvoiceNumber());
        delete dialog;
    }

    void finalInvoiceCancelThenConfirmClearsOnlyTheAmounts()
    {
        // The data is stored before the dialog opens, so the fields must show it. The full number
        // A-B-7 must also survive the arrival of the prefix.
        ds->setFinalInvoiceData(CurrentBill::AdvancePaidMap{{QStringLiteral("advancePaid"), 50.0},
                                                            {QStringLiteral("advanceTax"), 5.0}},
                                QStringLiteral("A-B-7"), Timestamp(QDateTime(QDate(2024, 2, 1), QTime(9, 0))));
        auto *dialog = open<FinalInvoiceDialog>();
        waitForPrefix(dialog);
        QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("advanceNumberField"))->text(),
                 QStringLiteral("A-B-7"));
        QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("advancePaidField"))->text(),
                 QStringLiteral("50,00"));
        QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("advanceDateTimeField"))->text(),
                 QStringLiteral("01.02.2024 09:00:00"));
        // Cancel empties the amounts in the form and leaves the dialog usable, which is why
        // confirm can be clicked next.
        click(dialog->findChild<KitButton *>(QStringLiteral("finalInvoiceCancel")));
        QVERIFY(ds->bill()->advancePaidMap()); // nothing stored by the clearing itself
        click(dialog->findChild<KitButton *>(QStringLiteral("finalInvoiceConfirm")));
        // Confirming with the amounts empty removes the whole map from the bill, while the number
        // and the date stay.
        QVERIFY(!ds->bill()->advancePaidMap());
        QCOMPARE(ds->bill()->advanceLastInvoiceNumber(), std::optional(QStringLiteral("A-B-7")));
        QVERIFY(ds->bill()->advanceLastInvoiceDateTime());
        delete dialog;
    }

    void readOnlyFinalInvoiceOnlyShows()
    {
        // Set before opening, so that the dialog already finds a read-only bill when it is built.
        ds->bill()->setReadOnly(true);
        auto *dialog = open<FinalInvoiceDialog>();
        waitForPrefix(dialog);
        auto *paid = dialog->findChild<QLineEdit *>(QStringLiteral("advancePaidField"));
        QVERIFY(paid->isReadOnly());
        // setText() still works on a read-only QLineEdit, since that flag stops only the user's
        // editing. The form is filled this way so that each button has something it could change,
        // send or store.
        paid->setText(QStringLiteral("10,00"));
        dialog->findChild<QLineEdit *>(QStringLiteral("advanceTaxField"))->setText("1,00");
        dialog->findChild<QLineEdit *>(QStringLiteral("advanceNumberField"))->setText("A-B-1");
        click(dialog->findChild<QToolButton *>(QStringLiteral("advanceLookUp")));
        click(dialog->findChild<QToolButton *>(QStringLiteral("advancePaidClear")));
        QCOMPARE(paid->text(), QStringLiteral("10,00"));
        click(dialog->findChild<KitButton *>(QStringLiteral("finalInvoiceCancel")));
        QCOMPARE(paid->text(), QStringLiteral("10,00"));
        click(dialog->findChild<KitButton *>(QStringLiteral("finalInvoiceConfirm")));
        QVERIFY(!ds->bill()->advancePaidMap());
        QVERIFY(!ds->bill()->advanceLastInvoiceNumber());
        // The look-up button was clicked with a number in the field, yet no request may have gone
        // out.
        QVERIFY(invoicePaths().isEmpty());
        delete dialog;
    }

    void foundReferentReceiptFillsTheBuyer()
    {
        // The buyer's ID is split at the first colon only: 12:1002:5501 becomes the code 12: and
        // the text 1002:5501, which keeps its own colon. The cost centre x:Y covers the case
        // without a numeric code.
        const QString number = issue(InvoiceType::Normal, 100, QStringLiteral("12:1002:5501"),
                                     QStringLiteral("x:Y"));
        auto *dialog = open<DetailsDialog>();
        waitForPrefix(dialog);
        auto *refNr = dialog->findChild<QLineEdit *>(QStringLiteral("refDocNrField"));
        refNr->setText(number);
        QSignalSpy done(dialog, &DetailsDialog::lookUpFinished);
        click(dialog->findChild<QToolButton *>(QStringLiteral("refDocLookUp")));
        QVERIFY(done.wait(5000));
        // A receipt that is found fills the fields without any message.
        QVERIFY(m_ui->texts(ScriptedUiBridge::Kind::Toast).isEmpty());
        QCOMPARE(dialog->findChild<QToolButton *>(QStringLiteral("buyerIdType"))->text(),
                 QStringLiteral("12:"));
        QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("buyerIdField"))->text(),
                 QStringLiteral("1002:5501"));
        // Not an integer before the colon: no code, the whole text.
        QCOMPARE(dialog->findChild<QToolButton *>(QStringLiteral("costCenterType"))->text(),
                 QStringLiteral("-"));
        QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("costCenterField"))->text(),
                 QStringLiteral("x:Y"));
        const QString date = dialog->findChild<QLineEdit *>(QStringLiteral("refDocDateField"))->text();
        QVERIFY2(date.contains(QStringLiteral(". ")), qPrintable(date));
        QCOMPARE(refNr->text(), number);

        click(dialog->findChild<KitButton *>(QStringLiteral("detailsConfirm")));
        QCOMPARE(ds->currentInvoice().referentDocumentNumber, std::optional(number));
        // The code and the text are joined again on confirming, 12: and 1002:5501, so the stored
        // ID equals the one on the receipt.
        QCOMPARE(ds->currentInvoice().buyerId, std::optional(QStringLiteral("12:1002:5501")));
        QVERIFY(ds->currentInvoice().referentDocumentDT);
        delete dialog;
    }

    void menuOpensBothDialogs()
    {
        DetailsMenu menu(ds, m_window.get());
        // choose() reports that the entry was accepted, while the dialog may appear only later, so
        // the window is searched repeatedly until it is there. The second dialog is opened while
        // the first still exists.
        QVERIFY(menu.choose(QStringLiteral("finalInvoice")));
        QTRY_VERIFY(m_window->findChild<FinalInvoiceDialog *>());
        QVERIFY(menu.choose(QStringLiteral("invoiceDetails")));
        QTRY_VERIFY(m_window->findChild<DetailsDialog *>());
    }

    void typedNumbersAreSentEncodedOrRefused_data()
    {
        QTest::addColumn<bool>("finalDialog");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("seen"); // empty: nothing sent
        // Both dialogs get the same five numbers, ten rows in all. They differ only in the path in
        // front of an accepted number.
        for (const bool final : {true, false}) {
            const QString path = final ? QStringLiteral("invoices/advance/") : QStringLiteral("invoices/");
            const char *kind = final ? "final: " : "details: ";
            QTest::newRow(QByteArray(kind).append("valid").constData())
                << final << "AB12CD34-AB12CD34-1057" << path + "AB12CD34-AB12CD34-1057";
            // The expected path holds the Cyrillic letters as typed, so whatever encoding is used
            // on the way must bring back the same text.
            QTest::newRow(QByteArray(kind).append("cyrillic").constData())
                << final << "AB12CD34-ЂЖ12ЦД34-5" << path + "AB12CD34-ЂЖ12ЦД34-5";
            QTest::newRow(QByteArray(kind).append("two parts").constData())
                << final << "AB12CD34-1057" << "";
            // This has the three dashed parts, but the slashes and dots would lead to a different
            // path if they were put into the address. In the next row the question mark would
            // start a query.
            QTest::newRow(QByteArray(kind).append("path").constData())
                << final << "a-b-c/../x" << "";
            QTest::newRow(QByteArray(kind).append("query").constData())
                << final << "a-b-c?x=1" << "";
        }
    }
    void typedNumbersAreSentEncodedOrRefused()
    {
        QFETCH(bool, finalDialog);
        QFETCH(QString, typed);
        QFETCH(QString, seen);
        QWidget *dialog = nullptr;
        QLineEdit *field = nullptr;
        QToolButton *lookUp = nullptr;
        // The spy needs the concrete dialog type for its signal and cannot be copied, so each
        // branch creates its own on the heap and the shared code below uses it through this
        // pointer.
        std::unique_ptr<QSignalSpy> done;
        if (finalDialog) {
            auto *d = open<FinalInvoiceDialog>();
            waitForPrefix(d);
            done = std::make_unique<QSignalSpy>(d, &FinalInvoiceDialog::lookUpFinished);
            dialog = d;
            field = d->findChild<QLineEdit *>(QStringLiteral("advanceNumberField"));
            lookUp = d->findChild<QToolButton *>(QStringLiteral("advanceLookUp"));
        } else {
            auto *d = open<DetailsDialog>();
            waitForPrefix(d);
            done = std::make_unique<QSignalSpy>(d, &DetailsDialog::lookUpFinished);
            dialog = d;
            field = d->findChild<QLineEdit *>(QStringLiteral("refDocNrField"));
            lookUp = d->findChild<QToolButton *>(QStringLiteral("refDocLookUp"));
        }
        field->setText(typed);
        click(lookUp);
        // A refused number can finish inside the click itself. wait() reacts only to a new signal
        // and would then time out, so the count is looked at first.
        QVERIFY(done->count() == 1 || done->wait(5000));
        if (seen.isEmpty()) {
            QVERIFY(invoicePaths().isEmpty());
            // A refused number gives exactly this one message. Without it, an empty request list
            // could also mean that the click did nothing.
            QCOMPARE(m_ui->texts(ScriptedUiBridge::Kind::Toast),
                     QStringList{l10n::tr(QStringLiteral("errorReceiptNumberFormat"))});
        } else {
            QCOMPARE(invoicePaths(), QStringList{seen});
            // Unknown to the stand-in: the not-found message.
            QCOMPARE(m_ui->texts(ScriptedUiBridge::Kind::Toast).size(), 1);
            QVERIFY(m_ui->texts(ScriptedUiBridge::Kind::Toast).first()
                    != l10n::tr(QStringLiteral("errorReceiptNumberFormat")));
        }
        delete dialog;
    }

    void lateLastReceiptKeepsWhatWasTyped_data()
    {
        QTest::addColumn<bool>("finalDialog");
        QTest::newRow("final invoice") << true;
        QTest::newRow("details") << false;
    }
    void lateLastReceiptKeepsWhatWasTyped()
    {
        QFETCH(bool, finalDialog);
        // A receipt must exist first, so that the last-receipt question has a number from which a
        // prefix can be made.
        issue(InvoiceType::Normal, 100);
        // The fault must be in place before the dialog opens, because opening is what starts the
        // question.
        m_session->fault(QStringLiteral("invoices/last"), "GET", std::nullopt, std::nullopt, 300);
        QWidget *dialog = finalDialog ? static_cast<QWidget *>(open<FinalInvoiceDialog>())
                                      : static_cast<QWidget *>(open<DetailsDialog>());
        // The pointer is a plain QWidget, which has no prefixLoaded member, so the signal is named
        // in the string form and looked up in the real class at run time.
        QSignalSpy loaded(dialog, finalDialog ? SIGNAL(prefixLoaded()) : SIGNAL(prefixLoaded()));
        auto *field = dialog->findChild<QLineEdit *>(
            finalDialog ? QStringLiteral("advanceNumberField") : QStringLiteral("refDocNrField"));
        field->setFocus();
        // These keys arrive while the question is still open. When the answer comes, the prefix
        // must not replace or extend what is in the field.
        QTest::keyClicks(field, QStringLiteral("AB12CD34-AB12CD34-9"));
        QVERIFY(loaded.wait(5000));
        QCOMPARE(field->text(), QStringLiteral("AB12CD34-AB12CD34-9"));
        delete dialog;
    }

    void detailsConfirmWritesTheBill()
    {
        // The buyer, the bill type and both preferences are set before opening, since the dialog
        // fills its fields from them: 10:101 is split into 10: and 101, and the payment code 221
        // comes from the settings text.
        ds->bill()->setBuyerIds(QStringLiteral("10:101"), std::nullopt);
        ds->selectInvoiceType(InvoiceType::Proforma);
        m_prefs->setString(QStringLiteral("ipsQrEnabled"), QStringLiteral("enabled"));
        m_prefs->setString(QStringLiteral("ipsQrSettings"),
                           QStringLiteral(R"({"accountNumber": 160000000000123456, "paymentCode": "221"})"));
        auto *dialog = open<DetailsDialog>();
        waitForPrefix(dialog);
        QCOMPARE(dialog->findChild<QToolButton *>(QStringLiteral("buyerIdType"))->text(),
                 QStringLiteral("10:"));
        QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("buyerIdField"))->text(),
                 QStringLiteral("101"));
        QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("ipsPaymentCodeField"))->text(),
                 QStringLiteral("221"));
        auto *model = dialog->findChild<QLineEdit *>(QStringLiteral("ipsModelField"));
        auto *reference = dialog->findChild<QLineEdit *>(QStringLiteral("ipsReferenceField"));
        model->setFocus();
        QTest::keyClicks(model, QStringLiteral("97"));
        reference->setFocus();
        // Under model 97 the two leading digits check the rest. For 123 they are 98 - (12300 mod
        // 97) = 98 - 78 = 20, so 21 is refused here and 20 is accepted further down.
        QTest::keyClicks(reference, QStringLiteral("21-123"));
        click(dialog->findChild<KitButton *>(QStringLiteral("detailsConfirm")));
        QCOMPARE(m_ui->texts(ScriptedUiBridge::Kind::Toast),
                 QStringList{l10n::tr(QStringLiteral("ipsReferenceNumberMod97Invalid"))});
        // The refusal must leave no trace in the bill or in the preferences. The dialog stays
        // open, and the same form is corrected and confirmed again.
        QVERIFY(!ds->currentInvoice().nbsIpsQrCodeData);
        QVERIFY(!m_prefs->containsKey(QStringLiteral("currentIpsQrData")));

        reference->clear();
        QTest::keyClicks(reference, QStringLiteral("20-123"));
        auto *note = dialog->findChild<QWidget *>(QStringLiteral("noteField"));
        note->setFocus();
        // The spaces around the word are typed on purpose: the note is stored trimmed, as hvala.
        QTest::keyClicks(note, QStringLiteral(" hvala "));
        click(dialog->findChild<KitButton *>(QStringLiteral("detailsConfirm")));
        const Invoice &bill = ds->currentInvoice();
        QCOMPARE(bill.buyerId, std::optional(QStringLiteral("10:101")));
        QVERIFY(!bill.referentDocumentNumber); // left at the prefix
        // The model comes first and the dash is dropped: 97 and 20-123 give 9720123.
        QCOMPARE(bill.nbsIpsQrCodeData->referenceNumber, std::optional(QStringLiteral("9720123")));
        QCOMPARE(bill.nbsIpsQrCodeData->paymentCode, std::optional(QStringLiteral("221")));
        // The account number is far beyond 32 bits, so it has to pass from the settings to the
        // bill as a 64-bit integer without losing digits.
        QCOMPARE(bill.nbsIpsQrCodeData->accountNumber, std::optional<qint64>(160000000000123456));
        QCOMPARE(ds->bill()->note(), QStringLiteral("hvala"));
        QVERIFY(m_prefs->containsKey(QStringLiteral("currentIpsQrData")));
        delete dialog;
    }

    void pickedClientsDiscountNeedsASignedInRight_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("changedTo"); // empty: the client's number stays
        QTest::addColumn<int>("questions");
        // The discount question is expected only when someone with the right is signed in and the
        // picked client is still the buyer. Each of the other two rows breaks one of these
        // conditions.
        QTest::newRow("nobody signed in") << false << "" << 0;
        QTest::newRow("signed in with the right") << true << "" << 1;
        QTest::newRow("number changed before confirming") << true << "999" << 0;
    }
    void pickedClientsDiscountNeedsASignedInRight()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, changedTo);
        QFETCH(int, questions);
        if (signedIn)
            ds->signIn(cashierWithDiscount());
        auto *dialog = open<DetailsDialog>();
        waitForPrefix(dialog);
        Client client;
        client.clientName = QStringLiteral("Купац");
        client.clientNumber = QStringLiteral("10:123456789");
        client.defaultDiscount = 10;
        // The client is handed over directly, so no picker has to be opened.
        dialog->takePickedClient(client);
        // Typing another number means that the buyer is no longer the picked client, so the
        // client's discount of 10 must not be offered.
        if (!changedTo.isEmpty())
            dialog->findChild<QLineEdit *>(QStringLiteral("buyerIdField"))->setText(changedTo);
        // The answer is prepared before the click because the question may come up during it. It
        // is a no, as only the number of questions matters here.
        m_ui->answerYesNo(false);
        click(dialog->findChild<KitButton *>(QStringLiteral("detailsConfirm")));
        // The buyer is stored in all three rows, whatever happens to the discount.
        QCOMPARE(ds->currentInvoice().buyerId.has_value(), true);
        if (questions)
            QTRY_COMPARE(m_ui->requests(ScriptedUiBridge::Kind::YesNo).size(), questions);
        // With no question expected there is nothing to wait for, so pending events are run first
        // to let a late one show up. The second count also catches a question too many.
        QCoreApplication::processEvents();
        QCOMPARE(m_ui->requests(ScriptedUiBridge::Kind::YesNo).size(), questions);
        delete dialog;
    }

    void taxFreeBuyerTakesTheTaxOff()
    {
        Status status;
        TaxRateGroup group;
        TaxCategory category;
        // The structures are copied as they are nested, so the inner one is filled first: rates
        // into the category, category into the group, group into the status.
        category.taxRates = {TaxRate{20, QStringLiteral("Ђ")}, TaxRate{0, QStringLiteral("Г")}};
        group.taxCategories = {category};
        status.currentTaxRates = group;
        ds->setLpfrStatus(status);
        ds->bill()->appendLine(testing_support::billLine(QStringLiteral("Кафа /ком"), 1, 120,
                                                         QStringLiteral("Ђ")));
        // The buyer must be on the bill before the dialog opens, because the button for taking the
        // tax off is checked right after opening, without waiting for the prefix.
        ds->bill()->setBuyerIds(QStringLiteral("31:D123"), std::nullopt);
        auto *dialog = open<DetailsDialog>();
        auto *remove = dialog->findChild<KitButton *>(QStringLiteral("removeTaxButton"));
        QVERIFY(remove->isVisibleTo(dialog));
        m_ui->answerYesNo(true);
        click(remove);
        // The alert marks the end of the work and may come after the click has returned, so the
        // price is read only once it is there. The price of 120 includes 20 % tax, and 120 / 1.2 =
        // 100.
        QTRY_COMPARE(m_ui->requests(ScriptedUiBridge::Kind::Alert).size(), 1);
        QCOMPARE(ds->currentInvoice().items.first().unitPrice, 100.0);
        // Once the tax is off, the button goes away, possibly a little later than the alert.
        QTRY_VERIFY(!remove->isVisibleTo(dialog));
        delete dialog;
    }

    // Not a check: with DETAILS_SHOTS set, pictures of both dialogs at two widths.
    void screenshots()
    {
        const QString dir = qEnvironmentVariable("DETAILS_SHOTS");
        if (dir.isEmpty())
            QSKIP("DETAILS_SHOTS not set");
        ds->selectInvoiceType(InvoiceType::Proforma);
        m_prefs->setString(QStringLiteral("ipsQrEnabled"), QStringLiteral("enabled"));
        for (int width : {700, 1300}) {
            // The window is resized before the dialogs are created, because open() copies its size
            // only once.
            m_window->resize(width, 1000);
            for (bool final : {true, false}) {
                QWidget *dialog = final ? static_cast<QWidget *>(open<FinalInvoiceDialog>())
                                        : static_cast<QWidget *>(open<DetailsDialog>());
                QSignalSpy loaded(dialog, SIGNAL(prefixLoaded()));
                // The result is ignored on purpose: when no answer comes within three seconds, the
                // picture is taken anyway.
                loaded.wait(3000);
                // Gives four files, final_700.png, details_700.png, final_1300.png and
                // details_1300.png, in the folder named by the variable.
                dialog->grab().save(QDir(dir).filePath(
                    QStringLiteral("%1_%2.png").arg(final ? "final" : "details").arg(width)));
                delete dialog;
            }
        }
    }
};

// Creates the application object and runs the slots of the class. The moc file included below is
// needed because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TstDetailsDialogs)
#include "tst_details_dialogs.moc"
