// The bill panel: the line table's column widths, its rows following the bill, the remove
// button and the tap under the rights and on a read-only bill, the header facts, the
// totals with the change rule, and the payment and advance dialogs driven by real events.
#include "support/scripted_ui_bridge.h"

#include "core/localization/localization.h"
#include "core/services/data_service.h"
#include "core/services/preferences.h"
#include "core/utils/env_config.h"
#include "ui/dialogs/advance_payment_dialog.h"
#include "ui/dialogs/item_quantity.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/dialogs/payment_dialog.h"
#include "ui/models/bill_lines_model.h"
#include "ui/screens/bill/bill_lines_table.h"
#include "ui/screens/bill/bill_panel.h"
#include "ui/screens/bill/bill_table_metrics.h"
#include "ui/screens/bill/invoice_top_info.h"
#include "ui/screens/bill/payment_info.h"
#include "ui/utils/theme.h"
#include "ui/widgets/primitives/action_buttons.h"
#include "ui/widgets/primitives/kit_button.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace {

Item line(const QString &name, double quantity, double price, double discount = 0,
          QStringList labels = {QStringLiteral("Ђ")})
{
    Item item;
    item.name = name;
    item.quantity = quantity;
    item.unitPrice = price;
    item.discount = discount;
    item.labels = std::move(labels);
    return item;
}

Cashier cashier(bool removeItems)
{
    Cashier c;
    c.name = QStringLiteral("Ана");
    c.isAdmin = false;
    AccessRights rights = Cashier::getDefaultAccessRights();
    rights["invoice"]["removeItems"] = removeItems;
    rights["invoice"]["changePrice"] = true;
    c.accessRights = rights;
    return c;
}

Payment pay(PaymentType type, double amount)
{
    Payment p;
    p.paymentType = type;
    p.amount = amount;
    return p;
}

Status rates()
{
    Status s;
    TaxRateGroup group;
    TaxCategory vat;
    TaxRate r;
    r.label = QStringLiteral("Ђ");
    r.rate = 20;
    vat.taxRates << r;
    r.label = QStringLiteral("Е");
    r.rate = 10;
    vat.taxRates << r;
    group.taxCategories << vat;
    s.currentTaxRates = group;
    return s;
}

} // namespace

class TstBillPanel : public QObject
{
    Q_OBJECT

    MemoryPreferences m_prefs;
    DataService *ds = nullptr;
    std::unique_ptr<ScriptedUiBridge> m_ui;
    std::unique_ptr<QWidget> m_window;
    BillPanel *m_panel = nullptr;

    void add(Item item) { QVERIFY(QCoro::waitFor(ds->addToInvoice(std::move(item)))); }

    // A click at the row's remove button (left) or its name block.
    void clickRow(int row, bool removeButton)
    {
        QListView *view = m_panel->table()->view();
        const QRect rect = view->visualRect(view->model()->index(row, 0));
        const QPoint at = removeButton ? QPoint(rect.left() + 18, rect.center().y())
                                       : QPoint(rect.left() + 120, rect.center().y());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    }

    QString labelText(const char *name) const
    {
        auto *label = m_panel->findChild<QLabel *>(QLatin1String(name));
        return label ? label->text() : QString();
    }

private Q_SLOTS:
    void init()
    {
        for (const QString &key : m_prefs.keys())
            m_prefs.remove(key);
        m_prefs.setString(QStringLiteral("groupArticlesOnInvoice"), QStringLiteral("enabled"));
        ds = DataService::install(std::make_unique<DataService>(&m_prefs));
        ds->setPromotionApplier([](Item item, double) -> QCoro::Task<std::optional<Item>> { co_return item; });
        ds->signIn(cashier(true));
        ds->setLpfrStatus(rates());
        m_ui = std::make_unique<ScriptedUiBridge>();
        m_window = std::make_unique<QWidget>();
        m_window->resize(900, 700);
        auto *column = new QVBoxLayout(m_window.get());
        column->setContentsMargins(0, 0, 0, 0);
        m_panel = new BillPanel;
        column->addWidget(m_panel);
        ModalLayer::setRootWindow(m_window.get());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup()
    {
        m_window.reset();
        m_ui.reset();
    }

    void columnWidthsFollowThePanel_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<bool>("anyDiscount");
        QTest::addColumn<double>("block");
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("priceHeader");
        QTest::newRow("narrow, no discount") << 300.0 << true << false << 240.0 << 0.0 << 80.0 << 80.0 << 62.0;
        QTest::newRow("narrower: a third") << 210.0 << true << false << 150.0 << 0.0 << 50.0 << 50.0 << 32.0;
        QTest::newRow("discount column") << 300.0 << true << true << 240.0 << 60.0 << 60.0 << 60.0 << 42.0;
        QTest::newRow("discount not allowed") << 300.0 << false << true << 240.0 << 0.0 << 80.0 << 80.0 << 62.0;
        QTest::newRow("wide: quantity stops at 80") << 1300.0 << true << true << 1240.0 << 60.0 << 80.0 << 550.0 << 532.0;
    }
    void columnWidthsFollowThePanel()
    {
        QFETCH(double, width);
        QFETCH(bool, allowed);
        QFETCH(bool, anyDiscount);
        const BillTableMetrics m = BillTableMetrics::forWidth(width, allowed, anyDiscount);
        QTEST(m.lineBlock, "block");
        QTEST(m.discount, "discount");
        QTEST(m.quantity, "quantity");
        QTEST(m.price, "price");
        QTEST(m.priceHeader(), "priceHeader");
    }

    void firstDiscountedLineBringsTheDiscountColumn()
    {
        add(line(QStringLiteral("Хлеб"), 1, 65));
        auto *header = m_panel->findChild<QLabel *>(QStringLiteral("billHeaderDiscount"));
        QVERIFY(header);
        QVERIFY(!header->isVisible());
        const double priceBefore = m_panel->table()->metrics().price;
        add(line(QStringLiteral("Кафа"), 1, 100, 10));
        QVERIFY(header->isVisible());
        QVERIFY(m_panel->table()->metrics().price < priceBefore);
    }

    void rowsFollowTheBillWithoutAReset()
    {
        add(line(QStringLiteral("Хлеб"), 1, 65));
        add(line(QStringLiteral("Кафа"), 1, 100));
        QSignalSpy resets(m_panel->table()->model(), &QAbstractItemModel::modelReset);
        QSignalSpy inserts(m_panel->table()->model(), &QAbstractItemModel::rowsInserted);
        add(line(QStringLiteral("Сок"), 1, 120));
        QCOMPARE(inserts.size(), 1);
        QCOMPARE(resets.size(), 0);
        QCOMPARE(m_panel->table()->view()->model()->rowCount(), 3);
        // The new row's key is new; the rows that did not change are not.
        QVERIFY(m_panel->table()->rowIsNew(2));
        add(line(QStringLiteral("Хлеб"), 1, 65)); // merges: a new total, a new key
        QVERIFY(m_panel->table()->rowIsNew(0));
    }

    void removeButtonFollowsTheRights_data()
    {
        QTest::addColumn<int>("who"); // 0 nobody, 1 with the right, 2 without, 3 a temporary one has it
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<int>("linesAfter");
        QTest::addColumn<int>("alerts");
        QTest::newRow("with the right") << 1 << false << 1 << 0;
        QTest::newRow("without the right") << 2 << false << 2 << 1;
        QTest::newRow("nobody signed in") << 0 << false << 2 << 1;
        QTest::newRow("read-only bill") << 1 << true << 2 << 0;
        QTest::newRow("temporary cashier holds it") << 3 << false << 1 << 0;
    }
    void removeButtonFollowsTheRights()
    {
        QFETCH(int, who);
        QFETCH(bool, readOnly);
        QFETCH(int, linesAfter);
        QFETCH(int, alerts);
        add(line(QStringLiteral("Хлеб"), 1, 65));
        add(line(QStringLiteral("Кафа"), 1, 100));
        if (who == 0)
            ds->signOut();
        else
            ds->signIn(cashier(who == 1));
        if (who == 3)
            ds->setTemporaryCashier(cashier(true));
        ds->bill()->setReadOnly(readOnly);
        m_ui->clear();
        clickRow(0, true);
        QCOMPARE(ds->currentInvoice().items.size(), linesAfter);
        QTRY_COMPARE(m_ui->requests(ScriptedUiBridge::Kind::Alert).size(), alerts);
    }

    void tapOpensTheEditorUnlessReadOnly()
    {
        add(line(QStringLiteral("Хлеб"), 2, 65));
        ds->bill()->setReadOnly(true);
        clickRow(0, false);
        QApplication::processEvents();
        QVERIFY(!m_window->findChild<ItemQuantity *>());
        ds->bill()->setReadOnly(false);
        clickRow(0, false);
        QTRY_VERIFY(m_window->findChild<ItemQuantity *>());
        auto *editor = m_window->findChild<ItemQuantity *>();
        auto *quantity = editor->findChild<QLineEdit *>(QStringLiteral("itemQuantity"));
        QCOMPARE(quantity->text(), QStringLiteral("2,000"));
        QCOMPARE(editor->findChild<QLineEdit *>(QStringLiteral("itemPrice"))->text(), QStringLiteral("65,00"));
        QCOMPARE(editor->findChild<QLineEdit *>(QStringLiteral("itemVat"))->text(), QStringLiteral("Ђ (20.0%)"));
        // A quantity of nothing is refused and the dialog stays.
        quantity->clear();
        QTest::mouseClick(editor->findChild<ActionButtons *>()->confirmButton(), Qt::LeftButton);
        QVERIFY(m_window->findChild<ItemQuantity *>());
        QCOMPARE(ds->currentInvoice().items.first().quantity, 2.0);
        // Three and confirm: the line takes the new quantity and the editor closes.
        quantity->setFocus();
        QTest::keyClicks(quantity, QStringLiteral("3000"));
        QCOMPARE(quantity->text(), QStringLiteral("3,000"));
        QTest::mouseClick(editor->findChild<ActionButtons *>()->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(ds->currentInvoice().items.first().quantity, 3.0);
        QTRY_VERIFY(!m_window->findChild<ItemQuantity *>());
    }

    void editorDiscountStepsAndPriceLock()
    {
        m_prefs.setString(QStringLiteral("discountOnItemAllowed"), QStringLiteral("enabled"));
        Cashier c = cashier(true);
        c.accessRights->operator[]("invoice")["discount"] = true;
        ds->signIn(c);
        Item locked = line(QStringLiteral("Хлеб"), 1, 65, 98.5);
        locked.priceLocked = true;
        add(locked);
        clickRow(0, false);
        QTRY_VERIFY(m_window->findChild<ItemQuantity *>());
        auto *editor = m_window->findChild<ItemQuantity *>();
        auto *discount = editor->findChild<QLineEdit *>(QStringLiteral("itemDiscount"));
        QVERIFY(discount);
        QCOMPARE(discount->text(), QStringLiteral("98,50"));
        // A locked price shows price and discount read-only; the steps still work.
        QVERIFY(!editor->findChild<QLineEdit *>(QStringLiteral("itemPrice"))->isEnabled());
        QVERIFY(!discount->isEnabled());
        auto *plus = editor->findChild<KitButton *>(QStringLiteral("itemDiscountPlus"));
        auto *minus = editor->findChild<KitButton *>(QStringLiteral("itemDiscountMinus"));
        QTest::mouseClick(plus, Qt::LeftButton);
        QCOMPARE(discount->text(), QStringLiteral("99,50"));
        QTest::mouseClick(plus, Qt::LeftButton);
        QCOMPARE(discount->text(), QStringLiteral("99,00"));
        QTest::mouseClick(minus, Qt::LeftButton);
        QCOMPARE(discount->text(), QStringLiteral("98,00"));
        editor->reject();
    }

    void headerFactsShowWhatIsSet()
    {
        Item a = line(QStringLiteral("Хлеб"), 1, 65);
        a.promotion = ItemPromotion{QStringLiteral("p1"), QStringLiteral("Јутро"), {}, 0};
        Item b = line(QStringLiteral("Кафа"), 1, 100);
        b.promotion = a.promotion;
        add(a);
        add(b);
        ds->bill()->setFinalInvoice(true);
        ds->notifyListeners();
        const QStringList rows = m_panel->topInfo()->rows();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0), l10n::tr(QStringLiteral("finalInvoice")) + QStringLiteral(" - ")
                                 + l10n::tr(QStringLiteral("Advance")).toLower() + QStringLiteral(":|-"));
        QCOMPARE(rows.at(1), l10n::tr(QStringLiteral("promotions")) + QStringLiteral(":|Јутро"));
    }

    void totalsShowTheChangeRule_data()
    {
        QTest::addColumn<QList<Payment>>("payments");
        QTest::addColumn<bool>("advance");
        QTest::addColumn<QString>("rest");
        QTest::addColumn<bool>("refused");
        QTest::newRow("cash short") << QList<Payment>{pay(PaymentType::Cash, 1000)} << false << QStringLiteral(u"\u2212234,00") << true;
        QTest::newRow("card above, no cash") << QList<Payment>{pay(PaymentType::Card, 1300)} << false << "66,00" << true;
        QTest::newRow("cash above") << QList<Payment>{pay(PaymentType::Cash, 1300)} << false << "66,00" << false;
        QTest::newRow("advance bill") << QList<Payment>{pay(PaymentType::Cash, 100)} << true << "0,00" << false;
    }
    void totalsShowTheChangeRule()
    {
        QFETCH(QList<Payment>, payments);
        QFETCH(bool, advance);
        QFETCH(QString, rest);
        QFETCH(bool, refused);
        add(line(QStringLiteral("Торта"), 1, 1234));
        if (advance)
            ds->bill()->setInvoiceType(InvoiceType::Advance);
        ds->setPayments(payments);
        QCOMPARE(labelText("paymentInfoRest"), l10n::tr(QStringLiteral("rest")) + QStringLiteral(": ") + rest);
        QCOMPARE(m_panel->findChild<QLabel *>(QStringLiteral("paymentInfoRest"))->property("restRefused").toBool(),
                 refused);
        QCOMPARE(m_panel->findChildren<QLabel *>(QStringLiteral("paymentInfoPayment")).size(), payments.size());
    }

    void discountNoteWhileEveryLineCarriesIt()
    {
        add(line(QStringLiteral("Хлеб"), 1, 100));
        add(line(QStringLiteral("Кафа"), 1, 200));
        ds->calculateDiscount(12.5);
        QVERIFY(labelText("paymentInfoTotal").contains(
            l10n::tr(QStringLiteral("hasDiscount"), {{QStringLiteral("p"), QStringLiteral("12,50")}})));
        // Without payments only the total shows.
        QVERIFY(!m_panel->findChild<QLabel *>(QStringLiteral("paymentInfoPaid"))->isVisible());
        // One line's discount changed: the note goes.
        Item changed = ds->currentInvoice().items.at(0);
        changed.discount = 5;
        QVERIFY(QCoro::waitFor(ds->replaceLine(0, changed)));
        QVERIFY(!labelText("paymentInfoTotal").contains(u'('));
    }

    void refundPaidAboveItsTotalLeavesTheBill()
    {
        add(line(QStringLiteral("Хлеб"), 1, 100));
        ds->bill()->setTransactionType(TransactionType::Refund);
        ds->setPayments({pay(PaymentType::Cash, 100)});
        auto *dialog = new PaymentDialog(ds->currentSum(), m_window.get());
        dialog->show();
        QLineEdit *cash = dialog->findChild<QLineEdit *>(QStringLiteral("payment_cash"));
        QVERIFY(cash);
        QCOMPARE(cash->text(), QStringLiteral("100,00"));
        cash->setFocus();
        cash->end(false);
        QTest::keyClick(cash, Qt::Key_1); // 100,00 typed on becomes 1.000,01
        QCOMPARE(cash->text(), QStringLiteral("1.000,01"));
        QTest::mouseClick(dialog->findChild<ActionButtons *>()->confirmButton(), Qt::LeftButton);
        QCOMPARE(ds->currentInvoice().payment.size(), 1);
        QCOMPARE(ds->currentInvoice().payment.first().amount, 100.0);
        delete dialog;
    }

    void checkButtonPaysTheWholeTotal()
    {
        add(line(QStringLiteral("Торта"), 1, 1500));
        auto *dialog = new PaymentDialog(ds->currentSum(), m_window.get());
        dialog->show();
        QPointer<PaymentDialog> alive(dialog);
        QTest::mouseClick(dialog->findChild<KitButton *>(QStringLiteral("paymentCheck_card")), Qt::LeftButton);
        QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("payment_card"))->text(), QStringLiteral("1.500,00"));
        QTRY_COMPARE(ds->currentInvoice().payment.size(), 1);
        QCOMPARE(ds->currentInvoice().payment.first().paymentType, PaymentType::Card);
        QCOMPARE(ds->currentInvoice().payment.first().amount, 1500.0);
        delete alive.data();
    }

    void denominationsAddUpAndTheRestKeyConfirms()
    {
        m_prefs.setBool(QStringLiteral("denominationsPaymentInput"), true);
        add(line(QStringLiteral("Торта"), 1, 1750));
        auto *dialog = new PaymentDialog(ds->currentSum(), m_window.get());
        dialog->show();
        QPointer<PaymentDialog> alive(dialog);
        QTest::mouseClick(dialog->findChild<KitButton *>(QStringLiteral("denomination_1000")), Qt::LeftButton);
        QTest::mouseClick(dialog->findChild<KitButton *>(QStringLiteral("denomination_500")), Qt::LeftButton);
        QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("payment_cash"))->text(), QStringLiteral("1.500,00"));
        auto *rest = dialog->findChild<KitButton *>(QStringLiteral("denominationRest"));
        QCOMPARE(rest->text(), QStringLiteral("250.00"));
        QVERIFY(ds->currentInvoice().payment.isEmpty());
        QTest::mouseClick(rest, Qt::LeftButton);
        QTRY_COMPARE(ds->currentInvoice().payment.size(), 1);
        QCOMPARE(ds->currentInvoice().payment.first().amount, 1750.0);
        delete alive.data();
    }

    void advanceSplitIsStoredAndTheFlowGoesOn()
    {
        add(line(QStringLiteral("Торта"), 1, 100, 0, {QStringLiteral("Е")}));
        add(line(QStringLiteral("Кафа"), 1, 200));
        ds->bill()->setInvoiceType(InvoiceType::Advance);
        ds->setPayments({pay(PaymentType::Cash, 150)});
        int continued = 0;
        auto *dialog = new AdvancePaymentDialog([&continued] { ++continued; }, m_window.get());
        dialog->show();
        QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("advanceField_Ђ"))->text(), QStringLiteral("100,00"));
        QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("advanceField_Е"))->text(), QStringLiteral("50,00"));
        QTest::mouseClick(dialog->findChild<ActionButtons *>()->confirmButton(), Qt::LeftButton);
        QCOMPARE(continued, 1);
        QVERIFY(ds->bill()->advancePayments());
        QCOMPARE(ds->bill()->advancePayments()->size(), 2);
        QCOMPARE(ds->bill()->advancePayments()->first().label, QStringLiteral("Е"));
        delete dialog;
    }

    // Pictures for a look, when ESIR_SHOTS names a folder.
    void panelPictures()
    {
        const QString folder = qEnvironmentVariable("ESIR_SHOTS");
        if (folder.isEmpty())
            QSKIP("ESIR_SHOTS not set");
        Item a = line(QStringLiteral("Хлеб бели /ком"), 2, 65);
        a.promotion = ItemPromotion{QStringLiteral("p1"), QStringLiteral("Јутарња промоција"), {}, 0};
        add(a);
        add(line(QStringLiteral("Капућино велики са додатним млеком и циметом /ком"), 1, 240, 10));
        add(line(QStringLiteral("Кроасан /ком"), 3, 110, 0, {QStringLiteral("Е")}));
        ds->setPayments({pay(PaymentType::Cash, 500), pay(PaymentType::Card, 200)});
        for (int width : {700, 900, 1300}) {
            m_window->resize(width, 600);
            QCoreApplication::sendPostedEvents();
            QApplication::processEvents();
            QVERIFY(m_window->grab().save(QDir(folder).filePath(QStringLiteral("bill_panel_%1.png").arg(width))));
        }
        m_window->resize(900, 600);
        QApplication::processEvents();
        clickRow(1, false);
        QTRY_VERIFY(m_window->findChild<ItemQuantity *>());
        QTRY_VERIFY(m_window->findChild<ItemQuantity *>()->isVisible());
        QVERIFY(m_window->grab().save(QDir(folder).filePath(QStringLiteral("bill_editor.png"))));
        m_window->findChild<ItemQuantity *>()->reject();
        m_prefs.setBool(QStringLiteral("denominationsPaymentInput"), true);
        auto *payment = new PaymentDialog(ds->currentSum());
        payment->resize(600, 560);
        QVERIFY(payment->grab().save(QDir(folder).filePath(QStringLiteral("bill_payment.png"))));
        delete payment;
    }
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    EnvConfig::loadFromResources();
    theme::apply(app, configuredTheme());
    TstBillPanel test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_bill_panel.moc"
