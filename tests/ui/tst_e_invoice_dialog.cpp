// The e-invoice form against the stand-in, driven as a cashier drives it: the bill sent as
// an invoice and cleared, a refusal that keeps the input, the look-up after a time-out, a
// line with no rate that sends nothing, and the prepayments of a final invoice.
#include "core/localization/localization.h"
#include "core/pos_mw_test_support.h"
#include "core/services/data_service.h"
#include "core/services/device_state.h"
#include "core/prefs/preferences.h"
#include "core/platform/async_utils.h"
#include "support/widget_parts.h"
#include "ui/dialogs/calendar_date_dialog.h"
#include "ui/dialogs/e_invoice_dialog.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/dialogs/select_dialog.h"
#include "ui/widgets/primitives/kit_button.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

using pos_mw_testing::StandinSession;

namespace {

// A null p, the default, looks up the plain text; an empty but non-null string still goes in as
// the placeholder {p}.
QString tk(const char *key, const QString &p = {})
{
    return p.isNull() ? l10n::tr(QLatin1String(key)) : l10n::tr(QLatin1String(key), {{"p", p}});
}

// The name gets the unit appended, so a line made from "Tea" is called "Tea /kom" in the alert
// that names it. The label alone picks the tax rate, through the table in statusWithRates().
Item line(const QString &name, double price, double quantity, const QString &label)
{
    Item item;
    item.name = name + QStringLiteral(" /kom");
    item.unitPrice = price;
    item.quantity = quantity;
    item.totalAmount = price * quantity;
    item.labels = QStringList{label};
    item.uom = QStringLiteral("kom");
    item.taxCategory = QStringLiteral("S");
    return item;
}

// Knows two labels, Ђ at 20 % and Е at 10 %. A line with another label, such as Ж, therefore has
// no rate, which lineWithoutAKnownRateSendsNothing() relies on.
Status statusWithRates()
{
    TaxCategory category;
    category.name = QStringLiteral("VAT");
    category.taxRates = {{20, QStringLiteral("Ђ")}, {10, QStringLiteral("Е")}};
    TaxRateGroup group;
    group.taxCategories = {category};
    Status status;
    status.currentTaxRates = group;
    return status;
}

} // namespace

class TstEInvoiceDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<StandinSession> m_session;
    // The data service gets a bare pointer to these preferences, so they have to stay alive while
    // it uses them.
    std::unique_ptr<MemoryPreferences> m_prefs;
    std::unique_ptr<QWidget> m_window;
    // Not owned here: init() hands the unique_ptr to install() and keeps only the returned
    // pointer, which it sets anew for each test.
    DataService *m_data = nullptr;

    // The content of the uppermost modal layer, or null when none is open. The answer changes as
    // dialogs stack and close, so it is asked for again at each use and not kept.
    QWidget *top() const
    {
        ModalLayer *layer = ModalLayer::topmost(m_window.get());
        return layer ? layer->content() : nullptr;
    }

    // Searches the uppermost layer only, so a control of a dialog lying underneath is not found.
    // Null means either no layer or no such child, which makes it usable as a condition to wait
    // for.
    template<typename T = QWidget>
    T *inTop(const QString &name) const
    {
        QWidget *content = top();
        return content ? content->findChild<T *>(name) : nullptr;
    }

    // Opens the form on the bill and waits until it has its middleware answers.
    EInvoiceDialog *openForm()
    {
        // The form's coroutine runs detached, because it ends only when the form is closed and the
        // test has to act in the meantime.
        async::startDetached(openEInvoiceDialog(m_window.get(), m_data), QStringLiteral("test"));
        EInvoiceDialog *dialog = nullptr;
        // QTRY_VERIFY leaves its function with a plain return on failure, which does not compile
        // in a function that returns a pointer. The lambda takes that return, and the null check
        // after it passes the failure on to the caller.
        [&] { QTRY_VERIFY((dialog = m_window->findChild<EInvoiceDialog *>())); }();
        if (!dialog)
            return nullptr;
        // A spy counts only what is emitted after its construction, so it is attached as soon as
        // the dialog is found, with no event processing in between. Without the signal within 5 s
        // the caller gets null.
        QSignalSpy ready(dialog, &EInvoiceDialog::ready);
        if (!ready.wait(5000))
            return nullptr;
        return dialog;
    }

    // Clears what the form filled in, then types key by key, so that the field's own input
    // handling runs as it would for a cashier. A failed check here leaves only this helper, though
    // the test is still marked as failed.
    void type(EInvoiceDialog *dialog, const char *field, const QString &text)
    {
        auto *edit = dialog->findChild<QLineEdit *>(QLatin1String(field));
        QVERIFY(edit);
        edit->clear();
        QTest::keyClicks(edit, text);
    }

    // The values come back in later checks: 17 in the confirmation question and the alerts, the
    // name in the document sent, and 100000002 in the search for prepayments.
    void fillBuyer(EInvoiceDialog *dialog)
    {
        type(dialog, "eInvoiceNumber", QStringLiteral("17"));
        type(dialog, "clientName", QStringLiteral("Kupac d.o.o."));
        type(dialog, "pib", QStringLiteral("100000002"));
        type(dialog, "identificationNumber", QStringLiteral("20000002"));
        type(dialog, "city", QStringLiteral("Beograd"));
    }

    // A disabled button would take the click without doing anything, and the test would then fail
    // later at some wait. Checking for null and for the enabled state first puts the failure at
    // its cause.
    void click(QWidget *button)
    {
        QVERIFY(button);
        QVERIFY(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // The alert on top shows this text; it is closed with OK.
    void closeAlert(const QString &text, const QString &details = {})
    {
        // Alerts come up after asynchronous work, so their appearance is waited for; the texts are
        // then compared at once. Empty details mean that they are not checked.
        QTRY_VERIFY(inTop<QLabel>(QStringLiteral("alertMessage")));
        QCOMPARE(inTop<QLabel>(QStringLiteral("alertMessage"))->text(), text);
        if (!details.isEmpty())
            QCOMPARE(inTop<QLabel>(QStringLiteral("alertDetails"))->text(), details);
        click(inTop<QAbstractButton>(QStringLiteral("alertOk")));
    }

    // Compares the whole text of the dialog, not a part of it, so an extra or missing line in the
    // question fails the test before anything is sent.
    void confirmSend(const QString &question)
    {
        QTRY_VERIFY(inTop<KitButton>(QStringLiteral("yesNoConfirm")));
        QCOMPARE(dialog_parts::text(top()), question);
        click(inTop<KitButton>(QStringLiteral("yesNoConfirm")));
    }

    // Taps a row of the selection dialog with this title.
    void pickRow(const QString &title, int row)
    {
        // The title is part of the condition because two selection dialogs can follow one another.
        // Waiting for the type alone could hit a row of the first while the second is still on its
        // way.
        QTRY_VERIFY(qobject_cast<SelectDialog *>(top())
                    && static_cast<SelectDialog *>(top())->title() == title);
        // An item view gets its mouse events through its viewport, and visualRect() is in viewport
        // coordinates, so the click goes there and not to the list itself.
        QListView *list = static_cast<SelectDialog *>(top())->list();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(row, 0)).center());
    }

    int sends() const
    {
        int n = 0;
        for (const StandinRequest &r : m_session->standin.receivedRequests())
            if (r.method == "POST" && r.path == u"efaktura/sales-invoice")
                ++n;
        return n;
    }

    void controlPost(const QString &path, const QByteArray &body)
    {
        QNetworkRequest request(m_session->standin.baseUrl().resolved(QUrl(path)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        request.setRawHeader("Authorization", "Bearer " + pos_mw_testing::kApiKey.toUtf8());
        QNetworkReply *reply = HttpUtils::networkManager()->post(request, body);
        QSignalSpy done(reply, &QNetworkReply::finished);
        QVERIFY(done.wait());
        reply->deleteLater();
    }

private Q_SLOTS:
    // Fixes the language once for all tests. Expected texts are looked up through the same
    // translations, while the amounts are compared as literals with a decimal comma.
    void initTestCase() { Localization::instance()->setLocale(QStringLiteral("en-US")); }

    void init()
    {
        m_session = std::make_unique<StandinSession>();
        m_prefs = std::make_unique<MemoryPreferences>();
        m_data = DataService::install(std::make_unique<DataService>(m_prefs.get()));
        m_data->initInvoice();
        // The seller's data for the invoice. The tax number is also the supplier's in the record
        // that foundPrepaymentWithoutIssueDateAsksForIt() serves.
        m_data->setDeviceSettings(Json{{"eFakturaCompanyName", "Prodavnica"},
                                       {"eFakturaCompanyTaxId", "100000001"}});
        m_data->setLpfrStatus(statusWithRates());
        // The two lines come to 3 × 99.99 = 299.97 at 20 % and 10 × 11 = 110.00 at 10 %, together
        // 409.97. The totals, advances and payable amounts expected below all derive from these
        // numbers.
        m_data->bill()->appendLine(line(QStringLiteral("Juice"), 99.99, 3, QStringLiteral("Ђ")));
        m_data->bill()->appendLine(line(QStringLiteral("Bread"), 11, 10, QStringLiteral("Е")));
        m_window = std::make_unique<QWidget>();
        // Tall enough for the whole form: a tap lands where the control shows.
        m_window->resize(800, 2600);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        ModalLayer::setRootWindow(m_window.get());
    }

    void cleanup()
    {
        m_window.reset();
        m_session.reset();
    }

    void emptyBillOpensNoForm()
    {
        // Starts a new bill in place of the one with two lines from init(). openForm() is not
        // used, since it waits for a form that must not appear here.
        m_data->initInvoice();
        async::startDetached(openEInvoiceDialog(m_window.get(), m_data), QStringLiteral("test"));
        closeAlert(tk("emptyInvoice"));
        QVERIFY(!m_window->findChild<EInvoiceDialog *>());
    }

    void invoiceIsSentAndTheBillCleared()
    {
        EInvoiceDialog *dialog = openForm();
        QVERIFY(dialog);
        // Becomes null when the dialog is destroyed, which is how the test sees that the form has
        // closed. The plain pointer must not be used after the send.
        QPointer<EInvoiceDialog> alive(dialog);
        fillBuyer(dialog);
        click(dialog->findChild<KitButton *>(QStringLiteral("eInvoiceConfirm")));
        confirmSend(tk("confirmEInvoice", QStringLiteral("17")));
        // The request arrives before its answer is handled, so the emptied bill and the closed
        // form are each waited for separately.
        QTRY_COMPARE(sends(), 1);
        QTRY_VERIFY(m_data->currentInvoice().items.isEmpty());
        QTRY_VERIFY(!alive);
        // An answered send needs no look-up.
        QCOMPARE(m_session->last().path, QStringLiteral("efaktura/sales-invoice"));
        const Json sent = m_session->standin.state().eDocuments["sales"].back();
        QCOMPARE(sent["invoiceNumber"], "17");
        QCOMPARE(sent["customer"]["name"], "Kupac d.o.o.");
        QCOMPARE(sent["items"].size(), 2u);
        // The bill's total: the lines' prices hold their tax.
        QCOMPARE(sent["totalAmount"].get<double>(), 409.97);
        QCOMPARE(sent["invoicePeriodCode"], "3");
        QVERIFY(!sent.contains("prepayments"));
    }

    void refusalKeepsTheInputForTheNextOpening()
    {
        // Set before the form is used, and never taken back: the second send further down is
        // expected to go through, so the refusal covers one send only.
        controlPost(QStringLiteral("__control/e-invoice/validation-failure"),
                    R"({"message":"Invalid buyer","details":"PIB unknown"})");
        EInvoiceDialog *dialog = openForm();
        QVERIFY(dialog);
        fillBuyer(dialog);
        click(dialog->findChild<KitButton *>(QStringLiteral("eInvoiceConfirm")));
        confirmSend(tk("confirmEInvoice", QStringLiteral("17")));
        closeAlert(QStringLiteral("Invalid buyer"), tk("errorDetails") + QStringLiteral(": PIB unknown"));
        // The confirmation closed, the form stays with its input; the bill is intact.
        QTRY_VERIFY(top() && top()->isAncestorOf(dialog));
        QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("clientName"))->text(),
                 QStringLiteral("Kupac d.o.o."));
        QCOMPARE(m_data->currentInvoice().items.size(), 2);
        QVERIFY(m_data->bill()->eInvoice());

        // Closed and opened again: the held record fills the form.
        ModalLayer::closeTopmost(m_window.get());
        // Waits until the old form is really gone; otherwise openForm() could find it instead of
        // the new one and wait in vain for its ready signal.
        QTRY_VERIFY(!m_window->findChild<EInvoiceDialog *>());
        EInvoiceDialog *again = openForm();
        QVERIFY(again);
        QCOMPARE(again->findChild<QLineEdit *>(QStringLiteral("eInvoiceNumber"))->text(), QStringLiteral("17"));
        QCOMPARE(again->findChild<QLineEdit *>(QStringLiteral("pib"))->text(), QStringLiteral("100000002"));
        click(again->findChild<KitButton *>(QStringLiteral("eInvoiceConfirm")));
        confirmSend(tk("confirmEInvoice", QStringLiteral("17")));
        QTRY_VERIFY(m_data->currentInvoice().items.isEmpty());
        // The refused send and the accepted one.
        QCOMPARE(sends(), 2);
    }

    // In both rows the answer comes too late. They differ in what the look-up then finds: this
    // very invoice, or an earlier one.
    void timedOutSendIsLookedUpBeforeTheCashierMaySendAgain_data()
    {
        QTest::addColumn<bool>("issued");
        QTest::newRow("issued all the same") << true;
        QTest::newRow("not issued, another invoice is the last") << false;
    }

    void timedOutSendIsLookedUpBeforeTheCashierMaySendAgain()
    {
        QFETCH(bool, issued);
        EInvoiceDialog *dialog = openForm();
        QVERIFY(dialog);
        QPointer<EInvoiceDialog> alive(dialog);
        fillBuyer(dialog);
        // Shortened only after the form is open, so that the requests made while opening keep
        // their normal time limits.
        timeouts::setScaleForTests(0.005); // the 180 s send waits 0.9 s
        // The delay of 5000 ms is well above the shortened limit of 900 ms, so the form gives up
        // first in both rows and has to ask for the last invoice.
        m_session->fault(QStringLiteral("efaktura/sales-invoice"), "POST",
                         issued ? std::nullopt : std::optional<int>(503),
                         issued ? std::optional<QByteArray>("{}") : std::nullopt, 5000);
        click(dialog->findChild<KitButton *>(QStringLiteral("eInvoiceConfirm")));
        confirmSend(tk("confirmEInvoice", QStringLiteral("17")));
        if (issued) {
            closeAlert(tk("eInvoiceIssuedAfterTimeout", QStringLiteral("17")));
            QTRY_VERIFY(m_data->currentInvoice().items.isEmpty());
            QTRY_VERIFY(!alive);
        } else {
            // The middleware's last invoice is an earlier one: this one may go again.
            const QString last = QString::fromStdString(
                m_session->standin.state().eDocuments["sales"].back()["invoiceNumber"].get<std::string>());
            closeAlert(tk("eInvoiceNotIssuedAfterTimeout", last));
            QVERIFY(alive);
            QCOMPARE(m_data->currentInvoice().items.size(), 2);
        }
        // The look-up is the last request in both rows, so nothing was sent again without the
        // cashier.
        QCOMPARE(m_session->last().path, QStringLiteral("efaktura/sales-invoice/last"));
    }

    void lineWithoutAKnownRateSendsNothing()
    {
        // Label Ж is missing from the rates in memory. Juice and Bread have valid rates, yet the
        // one bad line holds back the whole invoice: first an alert naming the line, then one that
        // there is nothing to send.
        m_data->bill()->appendLine(line(QStringLiteral("Tea"), 5, 1, QStringLiteral("Ж")));
        EInvoiceDialog *dialog = openForm();
        QVERIFY(dialog);
        fillBuyer(dialog);
        click(dialog->findChild<KitButton *>(QStringLiteral("eInvoiceConfirm")));
        closeAlert(tk("eInvoice_articlesConfigErr", QStringLiteral("Tea /kom")));
        closeAlert(tk("eInvoice_noItems"));
        QVERIFY(!inTop<KitButton>(QStringLiteral("yesNoConfirm")));
        QCOMPARE(sends(), 0);
    }

    // No status in memory (the loader could not ask): the form asks the fiscal processor
    // before it refuses a line for a rate it does not know.
    void missingStatusIsAskedForBeforeALineIsRefused()
    {
        // Removes the status that init() set. openForm() returns only after ready, so the status
        // must be back by then, and both lines find their rates in it.
        m_data->device()->setLpfrStatus(std::nullopt);
        EInvoiceDialog *dialog = openForm();
        QVERIFY(dialog);
        QVERIFY(m_data->lpfrStatus() && m_data->lpfrStatus()->currentTaxRates);
        fillBuyer(dialog);
        click(dialog->findChild<KitButton *>(QStringLiteral("eInvoiceConfirm")));
        confirmSend(tk("confirmEInvoice", QStringLiteral("17")));
        QTRY_COMPARE(sends(), 1);
        const Json sent = m_session->standin.state().eDocuments["sales"].back();
        QCOMPARE(sent["items"].size(), 2u);
    }

    void prepaymentTypeSetsTheDueDateAndPeriod()
    {
        EInvoiceDialog *dialog = openForm();
        QVERIFY(dialog);
        auto *typeChoice = dialog->findChild<QComboBox *>(QStringLiteral("eInvoiceDocumentType"));
        auto *period = dialog->findChild<QComboBox *>(QStringLiteral("eInvoiceTaxDate"));
        auto *due = dialog->findChild<QLineEdit *>(QStringLiteral("eInvoiceDueDate"));
        QCOMPARE(due->text(), QDate::currentDate().addDays(1).toString(QStringLiteral("dd.MM.yyyy")));
        QCOMPARE(period->currentData().toString(), QStringLiteral("3"));
        typeChoice->setFocus();
        // Down on a closed combo box selects the next entry, so this also depends on the
        // prepayment type standing right after the initial one.
        QTest::keyClick(typeChoice, Qt::Key_Down);
        QCOMPARE(typeChoice->currentData().toString(), QStringLiteral("PrepaymentInvoice"));
        // The due date moves from tomorrow to today with the type, and the period gets another
        // code and a list of two choices.
        QCOMPARE(due->text(), QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
        QCOMPARE(period->currentData().toString(), QStringLiteral("432"));
        QCOMPARE(period->count(), 2);
        // isVisibleTo() tells whether the field would show if the dialog does, so it tests the
        // hiding of the field itself and not the state of the window.
        QVERIFY(!dialog->findChild<QLineEdit *>(QStringLiteral("eInvoiceActualDeliveryDate"))->isVisibleTo(dialog));
        // The advance fields start at their groups' totals.
        QStringList advances;
        for (QLineEdit *edit : dialog->findChildren<QLineEdit *>(QStringLiteral("advanceAmount")))
            advances.append(edit->property("groupKey").toString() + u'=' + edit->text());
        // A group's key is its tax category and its rate with two decimals. The totals include
        // tax: 3 × 99.99 = 299,97 and 10 × 11 = 110,00.
        QCOMPARE(advances, (QStringList{"S-20.00=299,97", "S-10.00=110,00"}));
        QTest::keyClick(typeChoice, Qt::Key_Up);
        QCOMPARE(period->currentData().toString(), QStringLiteral("3"));
    }

    void finalInvoiceSendsThePrepaymentsEnteredByHand()
    {
        EInvoiceDialog *dialog = openForm();
        QVERIFY(dialog);
        fillBuyer(dialog);
        auto *typeChoice = dialog->findChild<QComboBox *>(QStringLiteral("eInvoiceDocumentType"));
        typeChoice->setFocus();
        // End selects the last entry, which has to be the final invoice; the next check confirms
        // it.
        QTest::keyClick(typeChoice, Qt::Key_End);
        QCOMPARE(typeChoice->currentData().toString(), QStringLiteral("FinalInvoice"));

        // Row 1 of the choice is entry by hand, row 0 the search in the records. The calendar is
        // confirmed without picking a day, which gives today's date, as the check of the sent
        // issueDate shows.
        const auto addByHand = [&](const QString &number) {
            click(dialog->findChild<KitButton *>(QStringLiteral("prepaymentAdd")));
            pickRow(tk("eInvoiceAddPrepayment"), 1);
            QTRY_VERIFY(inTop<QLineEdit>(QStringLiteral("prepaymentNumber")));
            QTest::keyClicks(inTop<QLineEdit>(QStringLiteral("prepaymentNumber")), number);
            click(inTop<QLineEdit>(QStringLiteral("prepaymentIssueDate")));
            QTRY_VERIFY(inTop<KitButton>(QStringLiteral("calendarConfirm")));
            click(inTop<KitButton>(QStringLiteral("calendarConfirm")));
            // The date is written only after the calendar has closed, and confirming before that
            // would be refused for want of a date.
            QTRY_VERIFY(!inTop<QLineEdit>(QStringLiteral("prepaymentIssueDate"))->text().isEmpty());
            click(inTop<KitButton>(QStringLiteral("prepaymentConfirm")));
        };
        addByHand(QStringLiteral("AV-1"));
        QTRY_COMPARE(dialog->findChildren<QWidget *>(QStringLiteral("prepaymentCard")).size(), 1);
        // The same number again is refused.
        addByHand(QStringLiteral("AV-1"));
        closeAlert(tk("eInvoicePrepaymentDuplicate", QStringLiteral("AV-1")));
        QCOMPARE(dialog->findChildren<QWidget *>(QStringLiteral("prepaymentCard")).size(), 1);

        QLineEdit *used = nullptr;
        // The card has one amount field per tax group of the bill, all with the same object name,
        // so the property tells them apart. The 10 % field stays empty.
        for (QLineEdit *edit : dialog->findChildren<QLineEdit *>(QStringLiteral("prepaymentAmount")))
            if (edit->property("groupKey") == QStringLiteral("S-20.00"))
                used = edit;
        QVERIFY(used);
        // Digits fill the amount from the right, the last two being decimals: 12000 becomes
        // 120,00. The payable rest is 409,97 − 120,00 = 289,97.
        QTest::keyClicks(used, QStringLiteral("12000"));
        QCOMPARE(used->text(), QStringLiteral("120,00"));
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("prepaymentsPrepaid"))->text(), QStringLiteral("120,00"));
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("prepaymentsPayable"))->text(), QStringLiteral("289,97"));

        click(dialog->findChild<KitButton *>(QStringLiteral("eInvoiceConfirm")));
        // With prepayments the question also states the type, the prepaid sum and the rest to pay,
        // each sum on its own line.
        confirmSend(l10n::tr(QStringLiteral("confirmEInvoiceDocument"),
                             {{"t", tk("eInvoiceTypeFinal")}, {"p", QStringLiteral("17")}})
                    + u'\n' + tk("eInvoicePrepaid") + QStringLiteral(": 120,00\n") + tk("eInvoicePayable")
                    + QStringLiteral(": 289,97"));
        QTRY_COMPARE(sends(), 1);
        const Json sent = m_session->standin.state().eDocuments["sales"].back();
        QCOMPARE(sent["documentType"], "FinalInvoice");
        QCOMPARE(sent["prepayments"][0]["invoiceNumber"], "AV-1");
        QCOMPARE(sent["prepayments"][0]["issueDate"],
                 QDate::currentDate().toString(Qt::ISODate).toStdString());
        // The 120,00 typed includes tax, so at 20 % it splits into 120 / 1.2 = 100 taxable and 20
        // tax. The empty 10 % group adds no entry. Comparing the dumped text also checks the order
        // of the keys and the form of the numbers.
        QCOMPARE(sent["prepayments"][0]["taxSubtotals"].dump(),
                 R"([{"taxCategory":"S","taxPercent":20.0,"taxableAmount":100.0,"taxAmount":20.0}])");
    }

    void heldFinalInvoiceFillsItsPrepaymentsAgain()
    {
        EInvoice held;
        held.invoiceNumber = QStringLiteral("17");
        held.documentType = QStringLiteral("FinalInvoice");
        held.invoicePeriodCode = QStringLiteral("35");
        held.customer.taxId = QStringLiteral("100000002");
        EPrepayment used;
        used.invoiceNumber = QStringLiteral("AV-1");
        used.issueDate = Timestamp(QDate(2026, 2, 1).startOfDay());
        used.taxSubtotals = {{QStringLiteral("S"), 20, 100.0, 20.0}};
        held.prepayments = QList<EPrepayment>{used};
        // Held on the bill before the form opens, because the form takes its values from this
        // record when it is opened.
        m_data->bill()->setEInvoice(held);
        EInvoiceDialog *dialog = openForm();
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QComboBox *>(QStringLiteral("eInvoiceDocumentType"))->currentData().toString(),
                 QStringLiteral("FinalInvoice"));
        QCOMPARE(dialog->findChild<QComboBox *>(QStringLiteral("eInvoiceTaxDate"))->currentData().toString(),
                 QStringLiteral("35"));
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("prepaymentTitle"))->text(),
                 QStringLiteral("AV-1 • 01.02.2026"));
        QStringList amounts;
        for (QLineEdit *edit : dialog->findChildren<QLineEdit *>(QStringLiteral("prepaymentAmount")))
            amounts.append(edit->property("groupKey").toString() + u'=' + edit->text());
        // The field shows base plus tax, 100 + 20 = 120,00. The held prepayment has nothing at 10
        // %, so that field stays empty and does not show 0,00.
        QCOMPARE(amounts, (QStringList{"S-20.00=120,00", "S-10.00="}));
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("prepaymentsPrepaid"))->text(), QStringLiteral("120,00"));
    }

    void foundPrepaymentWithoutIssueDateAsksForIt()
    {
        EInvoiceDialog *dialog = openForm();
        QVERIFY(dialog);
        fillBuyer(dialog);
        auto *typeChoice = dialog->findChild<QComboBox *>(QStringLiteral("eInvoiceDocumentType"));
        typeChoice->setFocus();
        QTest::keyClick(typeChoice, Qt::Key_End);
        // The record has a time of last change but a null issue date. The form must ask for the
        // date and not take the other one in its place.
        const QByteArray found = R"([{"supplier":{"name":"Prodavnica","taxId":"100000001"},
            "customer":{"name":"Kupac","taxId":"100000002"},"invoiceNumber":"AV-7","type":"Invoice",
            "totalAmount":50.0,"lastModifiedUtc":"2026-01-05T10:00:00Z","status":"Sent","issueDate":null}])";
        m_session->fault(QStringLiteral("efaktura/sales-invoice/search"), "POST", 200, found);
        click(dialog->findChild<KitButton *>(QStringLiteral("prepaymentAdd")));
        pickRow(tk("eInvoiceAddPrepayment"), 0);
        pickRow(tk("eInvoicePrepaymentFromRecords"), 0);
        closeAlert(tk("eInvoicePrepaymentNoIssueDate", QStringLiteral("AV-7")));
        QTRY_VERIFY(inTop<QLineEdit>(QStringLiteral("prepaymentNumber")));
        QCOMPARE(inTop<QLineEdit>(QStringLiteral("prepaymentNumber"))->text(), QStringLiteral("AV-7"));
        // The number comes from the record found and is locked; only the missing date is left to
        // enter.
        QVERIFY(inTop<QLineEdit>(QStringLiteral("prepaymentNumber"))->isReadOnly());
        // Confirming without a date is refused: no date is made up.
        click(inTop<KitButton>(QStringLiteral("prepaymentConfirm")));
        // The entry dialog is still on top after the refused confirmation, so the date can be
        // added in it.
        QVERIFY(inTop<QLineEdit>(QStringLiteral("prepaymentIssueDate")));
        click(inTop<QLineEdit>(QStringLiteral("prepaymentIssueDate")));
        QTRY_VERIFY(inTop<KitButton>(QStringLiteral("calendarConfirm")));
        click(inTop<KitButton>(QStringLiteral("calendarConfirm")));
        QTRY_VERIFY(!inTop<QLineEdit>(QStringLiteral("prepaymentIssueDate"))->text().isEmpty());
        click(inTop<KitButton>(QStringLiteral("prepaymentConfirm")));
        QTRY_COMPARE(dialog->findChildren<QLabel *>(QStringLiteral("prepaymentTitle")).size(), 1);
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("prepaymentTitle"))->text(),
                 QStringLiteral("AV-7 • ") + QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
        // The buyer's prepayment invoices were asked for.
        bool searched = false;
        for (const StandinRequest &r : m_session->standin.receivedRequests())
            if (r.path == u"efaktura/sales-invoice/search") {
                // The tax number is the one fillBuyer() typed, so the search is limited to this
                // buyer. If there were several searches, the last would decide.
                const Json body = rec::parse(r.body);
                searched = body["customerTaxId"] == "100000002" && body["documentTypeCodes"] == Json::array({386});
            }
        QVERIFY(searched);
    }
};

// Supplies main() with the application object that widgets need. The .moc file is included after
// it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TstEInvoiceDialog)
#include "tst_e_invoice_dialog.moc"
