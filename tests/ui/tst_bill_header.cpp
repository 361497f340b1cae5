// The bill header row, its actions menu and the whole-bill discount page, driven through
// their controls on a bill in the installed state.
#include "core/localization/localization.h"
#include "core/models/auth/cashier.h"
#include "core/models/invoice/invoice_result.h"
#include "core/services/current_bill.h"
#include "core/services/data_service.h"
#include "core/prefs/preferences.h"
#include "core/platform/env_config.h"
#include "support/scripted_ui_bridge.h"
#include "ui/dialogs/discount_dialog.h"
#include "ui/screens/bill_header/details_menu.h"
#include "ui/screens/bill_header/invoice_top.h"
#include "ui/widgets/primitives/kit_button.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// Clears the whole "invoice" section of the default rights and then grants just the names in
// `rights`, so a test's list is all this cashier may do with a bill. The other sections keep their
// defaults. A name the defaults do not hold is added as a new key, so a misspelt right raises no
// error here.
Cashier cashierWith(const QStringList &rights)
{
    Cashier c;
    c.name = QStringLiteral("Ана");
    c.isAdmin = false;
    Json table = Cashier::getDefaultAccessRights();
    // `value` is a reference into the table, so this clears the rights in place. It has to run
    // before the grants below, which it would otherwise wipe out.
    for (auto &[key, value] : table["invoice"].items())
        value = false;
    for (const QString &right : rights)
        table["invoice"][right.toStdString()] = true;
    c.accessRights = table;
    return c;
}

// The total is quantity times price without rounding. Three pieces at 99.99 give 299.97, the
// amount discountPage() pays in cash.
Item line(double quantity, double price)
{
    Item item;
    item.name = QStringLiteral("Kafa /kom");
    item.quantity = quantity;
    item.unitPrice = price;
    item.labels = {QStringLiteral("Ђ")};
    item.totalAmount = quantity * price;
    item.taxCategory = QStringLiteral("S");
    return item;
}

// Reads the data behind each entry instead of its visible text, so the comparisons hold in
// whatever language the labels are shown. The order is that of the box, and an empty box gives an
// empty list.
QStringList itemData(const QComboBox *box)
{
    QStringList values;
    for (int i = 0; i < box->count(); ++i)
        values.append(box->itemData(i).toString());
    return values;
}

// A null widget is recorded as a failure, but QVERIFY returns from this helper alone: the calling
// test goes on with its next step.
void click(QWidget *widget)
{
    QVERIFY(widget);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

} // namespace

// Each test runs on a service newly installed by init(), with its own preferences and its own
// scripted bridge that answers and records the questions the controls raise. A test prepares the
// bill through `ds`, acts on a widget found by its object name, and then reads the result back
// from the bill, the widget or the bridge.
class TstBillHeader : public QObject
{
    Q_OBJECT

    DataService *ds = nullptr;
    std::unique_ptr<MemoryPreferences> m_prefs;
    std::unique_ptr<ScriptedUiBridge> m_ui;

private Q_SLOTS:
    void initTestCase()
    {
        // Test mode points QStandardPaths at separate test folders, so whatever is written there
        // leaves the user's own data alone. It is set once, before any service exists that could
        // ask for a path.
        QStandardPaths::setTestModeEnabled(true);
        EnvConfig::setForTests({{"THEME", "orange"}});
    }

    void init()
    {
        m_prefs = std::make_unique<MemoryPreferences>();
        // Ownership of the service moves into install(), and `ds` is a borrowed pointer to it. The
        // preferences are made first because the constructor takes their address.
        ds = DataService::install(std::make_unique<DataService>(m_prefs.get()));
        ds->initInvoice();
        ds->setDeviceSettings(Json{{"allowedPaymentTypes", Json::array({"0", "1"})}});
        m_ui = std::make_unique<ScriptedUiBridge>();
    }

    void headerFollowsTheStateAndWritesThroughIt()
    {
        ds->signIn(cashierWith({"invoiceCreate", "Normal", "Proforma", "Sale", "Refund", "discount"}));
        ds->bill()->appendLine(line(1, 150));
        ds->setPayments({Payment{150, PaymentType::Cash}});
        InvoiceTop top(ds);
        auto *types = top.findChild<QComboBox *>(QStringLiteral("invoiceTypeChoice"));
        auto *transactions = top.findChild<QComboBox *>(QStringLiteral("transactionTypeChoice"));
        QVERIFY(types && transactions);
        // Six rights are granted, but just two of them name an invoice type, and those two fill
        // this box.
        QCOMPARE(itemData(types), (QStringList{"Normal", "Proforma"}));
        QCOMPARE(types->currentData().toString(), QStringLiteral("Normal"));

        // The choice goes through the state, and the header rebuilds from it.
        types->setCurrentIndex(1);
        // setCurrentIndex() alone does not emit activated(), which Qt keeps for a choice made by
        // the user. The signal is emitted by hand so that the header takes the change as the
        // cashier's pick.
        Q_EMIT types->activated(1);
        QCOMPARE(ds->currentInvoice().invoiceType, InvoiceType::Proforma);
        // Turning the bill into a proforma also drops the cash payment of 150 set above.
        QVERIFY(ds->currentInvoice().payment.isEmpty());
        QCOMPARE(types->currentData().toString(), QStringLiteral("Proforma"));

        ds->bill()->setReadOnly(true);
        ds->notifyListeners();
        QVERIFY(!types->isEnabled());
        QVERIFY(!transactions->isEnabled());
    }

    // Every line the cashier adds notifies: the choices and the menu stay as they are (a
    // refilled box lays the header out and repaints it) until what they offer changes.
    void choicesAreKeptUntilTheyChange()
    {
        ds->signIn(cashierWith({"invoiceCreate", "Normal", "Proforma", "Sale", "Refund", "discount"}));
        InvoiceTop top(ds);
        auto *types = top.findChild<QComboBox *>(QStringLiteral("invoiceTypeChoice"));
        auto *transactions = top.findChild<QComboBox *>(QStringLiteral("transactionTypeChoice"));
        auto *menu = top.findChild<QMenu *>();
        QVERIFY(types && transactions && menu);
        // The first line brings the entries that need one.
        ds->bill()->appendLine(line(1, 150));
        ds->notifyListeners();
        // The actions themselves are kept, not their names. A menu rebuilt with equal entries
        // would hold other QAction objects and fail the comparison below.
        const QList<QAction *> entries = menu->actions();
        QVERIFY(!entries.isEmpty());
        // Refilling a box removes its old rows first, so this signal betrays a refill even when
        // the new choices equal the old ones and the box looks unchanged.
        QSignalSpy typesRefilled(types->model(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy transactionsRefilled(transactions->model(), &QAbstractItemModel::rowsRemoved);

        ds->bill()->appendLine(line(2, 80));
        ds->notifyListeners();
        ds->bill()->appendLine(line(3, 20));
        ds->notifyListeners();
        QCOMPARE(typesRefilled.count(), 0);
        QCOMPARE(transactionsRefilled.count(), 0);
        QCOMPARE(menu->actions(), entries);
        QCOMPARE(types->currentData().toString(), QStringLiteral("Normal"));

        // A cashier with fewer rights is offered less, at once.
        ds->signIn(cashierWith({"invoiceCreate", "Normal", "Sale"}));
        ds->notifyListeners();
        QCOMPARE(itemData(types), (QStringList{"Normal"}));
        QCOMPARE(types->currentData().toString(), QStringLiteral("Normal"));
        QCOMPARE(transactions->count(), 1);
        QVERIFY(menu->actions() != entries);
        QVERIFY(!menu->actions().contains(nullptr));
    }

    // A refund or a copy of a journal entry replaces the bill without the state's notice:
    // the header shown all along (the sales page is kept) follows the new bill.
    void aReplacedBillShowsInTheHeader()
    {
        ds->signIn(cashierWith({"invoiceCreate", "Normal", "Copy", "Sale", "Refund"}));
        InvoiceTop top(ds);
        auto *types = top.findChild<QComboBox *>(QStringLiteral("invoiceTypeChoice"));
        auto *transactions = top.findChild<QComboBox *>(QStringLiteral("transactionTypeChoice"));
        QVERIFY(types && transactions);
        QCOMPARE(transactions->currentData().toInt(), int(TransactionType::Sale));
        TransactionResponse entry;
        entry.invoiceRequest = Invoice::newBill();
        entry.invoiceRequest.items = {line(1, 150)};
        entry.invoiceRequest.payment = {Payment{150, PaymentType::Cash}};
        entry.invoiceResponse.invoiceNumber = QStringLiteral("AB12CD34-AB12CD34-1");

        // Clearing first makes each replacement start from an empty bill, so the copy below
        // carries nothing over from the refund.
        ds->clearInvoice();
        ds->refundInvoice(entry);
        QCOMPARE(transactions->currentData().toInt(), int(TransactionType::Refund));

        ds->clearInvoice();
        ds->copyInvoice(entry);
        // A combo box shows its placeholder when no entry is current, so a copy is recognised by
        // that text and not by currentData().
        QCOMPARE(types->placeholderText(), l10n::tr(QStringLiteral("Copy")));
    }

    void discardAsksAndStartsANewBill()
    {
        ds->signIn(cashierWith({"invoiceCreate", "Normal", "removeItems"}));
        ds->bill()->appendLine(line(2, 100));
        InvoiceTop top(ds);
        // The answer is scripted before the click because the click is what raises the question.
        m_ui->answerYesNo(false);
        click(top.findChild<QToolButton *>(QStringLiteral("discardBill")));
        // The question may come only after the event loop has run, hence the retrying check. The
        // line must still be there after the "no".
        QTRY_COMPARE(m_ui->requests(ScriptedUiBridge::Kind::YesNo).size(), 1);
        QCOMPARE(ds->currentInvoice().items.size(), 1);

        m_ui->answerYesNo(true);
        click(top.findChild<QToolButton *>(QStringLiteral("discardBill")));
        QTRY_VERIFY(ds->currentInvoice().items.isEmpty());
    }

    void discardNeedsTheRight()
    {
        ds->signIn(cashierWith({"invoiceCreate", "Normal"}));
        ds->bill()->appendLine(line(2, 100));
        InvoiceTop top(ds);
        click(top.findChild<QToolButton *>(QStringLiteral("discardBill")));
        // That no question comes cannot be waited for. The pending events are run once, so a
        // question queued by the click would be recorded before the check.
        QCoreApplication::processEvents();
        QVERIFY(m_ui->requests(ScriptedUiBridge::Kind::YesNo).isEmpty());
        QCOMPARE(ds->currentInvoice().items.size(), 1);
    }

    void menuOffersOnlyWhatCanOpen()
    {
        ds->signIn(cashierWith({"invoiceCreate", "Normal", "discount", "changePrice"}));
        ds->bill()->appendLine(line(1, 150));
        DetailsMenu menu(ds);
        // The details, the final receipt's data and the buyer picker open by default.
        QCOMPARE(menu.shownEntries(),
                 (QStringList{"invoiceDetails", "finalInvoice", "discount", "selectBuyer", "editInvoice"}));
        bool opened = false;
        // Giving an entry an action of its own replaces what it opens by default; the list of
        // entries and their order stay the same.
        menu.setAction(QStringLiteral("invoiceDetails"), [&opened] { opened = true; });
        QCOMPARE(menu.shownEntries(),
                 (QStringList{"invoiceDetails", "finalInvoice", "discount", "selectBuyer", "editInvoice"}));
        QVERIFY(menu.choose(QStringLiteral("invoiceDetails")));
        QVERIFY(opened);
        // "order" is not among the shown entries, so choosing it reports false.
        QVERIFY(!menu.choose(QStringLiteral("order")));

        QVERIFY(menu.choose(QStringLiteral("editInvoice")));
        QTRY_COMPARE(m_ui->requests(ScriptedUiBridge::Kind::TemporaryLogin).size(), 1);
    }

    // The page opens on the bill's default discount. A preset changes the page's text alone, and
    // the confirm button then writes the discount to the line, to the bill's default and, through
    // the new total, to the single payment, which goes from 299.97 to 75.00.
    void discountPage()
    {
        ds->bill()->appendLine(line(3, 99.99));
        ds->setPayments({Payment{299.97, PaymentType::Cash}});
        ds->bill()->setDefaultDiscount(12.5);
        DiscountDialog page(ds);
        QCOMPARE(page.text(), QStringLiteral("12,50"));

        click(page.findChild<KitButton *>(QStringLiteral("discountPreset75")));
        QCOMPARE(page.text(), QStringLiteral("75,00"));
        QCOMPARE(ds->currentInvoice().items.at(0).discount, 0.0); // nothing applied yet
        click(page.findChild<KitButton *>(QStringLiteral("discountConfirm")));
        const Item &after = ds->currentInvoice().items.at(0);
        QCOMPARE(after.discount, 75.0);
        // 99,99 x 0,25 = 24,9975 -> 25,00 a piece, three of them.
        QCOMPARE(after.totalAmount, 75.0);
        QCOMPARE(ds->bill()->defaultDiscount(), 75.0);
        // The single payment follows the new total.
        QCOMPARE(ds->currentInvoice().payment.at(0).amount, 75.0);
    }

    void discountPageRefusesAndResets()
    {
        ds->bill()->appendLine(line(1, 200));
        DiscountDialog page(ds);
        auto *field = page.findChild<QLineEdit *>(QStringLiteral("discountField"));
        QVERIFY(field);
        // A discount of the full 100 is refused at the confirm button: one toast appears and the
        // line keeps its total of 200.
        field->setText(QStringLiteral("100,00"));
        click(page.findChild<KitButton *>(QStringLiteral("discountConfirm")));
        QCOMPARE(m_ui->texts(ScriptedUiBridge::Kind::Toast).size(), 1);
        QCOMPARE(ds->currentInvoice().items.at(0).totalAmount, 200.0);

        // The plus button does not go past 100, so the text stays. After the reset the same button
        // goes from 0,00 to 1,00, which shows the step of one.
        click(page.findChild<KitButton *>(QStringLiteral("discountPlus")));
        QCOMPARE(page.text(), QStringLiteral("100,00"));
        click(page.findChild<KitButton *>(QStringLiteral("discountReset")));
        QCOMPARE(page.text(), QStringLiteral("0,00"));
        click(page.findChild<KitButton *>(QStringLiteral("discountPlus")));
        QCOMPARE(page.text(), QStringLiteral("1,00"));
    }
};

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// below it for the test slots to be found.
QTEST_MAIN(TstBillHeader)
#include "tst_bill_header.moc"
