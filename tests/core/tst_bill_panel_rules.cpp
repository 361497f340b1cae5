// The bill panel's rules: when a new panel turns the bill into an e-invoice, when the line
// table may show discounts, and the payment-type shortcut row with its one highlight.
#include "core/rules/bill_panel_rules.h"

#include <QTest>

using namespace bill_panel_rules;

namespace {

// Only the type and amount are set; every other field keeps what a default-constructed Payment
// gives it. The default of 100 serves the single-payment rows, while the split rows pass 50 twice
// so that their sum is still 100.
Payment pay(PaymentType type, double amount = 100)
{
    Payment p;
    p.paymentType = type;
    p.amount = amount;
    return p;
}

} // namespace

// Test data columns are stored through Qt's metatype system, so addColumn and QFETCH need these
// types to be known to it. The declarations must stand at global scope and before the first use in
// the class below.
Q_DECLARE_METATYPE(std::optional<QStringList>)
Q_DECLARE_METATYPE(bill_panel_rules::Shortcut)

class TstBillPanelRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The first four columns are inputs and the last is the expected answer. Values are streamed
    // in the order of the addColumn calls and with exactly those types, so a new column has to be
    // added to every row at the same position.
    void eInvoiceSwitch_data()
    {
        QTest::addColumn<bool>("efaktura");
        QTest::addColumn<std::optional<QStringList>>("allowed");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("mayCreate");
        QTest::addColumn<bool>("switches");
        const std::optional<QStringList> some = QStringList{QStringLiteral("1"), QStringLiteral("2")};
        // This optional holds a value, an empty list, and so differs from the
        // std::optional<QStringList>() used two rows further down, which holds nothing. Both must
        // lead to the switch.
        const std::optional<QStringList> none = QStringList{};
        QTest::newRow("fiscal receipts possible") << true << some << true << true << false;
        QTest::newRow("no payment type allowed") << true << none << true << true << true;
        QTest::newRow("no list at all") << true << std::optional<QStringList>() << true << true << true;
        // Both signedIn and mayCreate are false here. The next row keeps signedIn true, which
        // shows that a missing right is enough by itself.
        QTest::newRow("nobody signed in") << true << some << false << false << true;
        QTest::newRow("no invoice right") << true << some << true << false << true;
        // The empty list, the missing sign-in and the missing right would each cause a switch
        // above, yet efaktura being false overrides them all.
        QTest::newRow("no e-invoicing: never") << false << none << false << false << false;
    }
    // Qt Test pairs this slot with its _data slot by name and runs it once per row. QTEST compares
    // the result with the "switches" column of the current row, so the column name and type must
    // match.
    void eInvoiceSwitch()
    {
        QFETCH(bool, efaktura);
        QFETCH(std::optional<QStringList>, allowed);
        QFETCH(bool, signedIn);
        QFETCH(bool, mayCreate);
        QTEST(switchesToEInvoiceMode(efaktura, allowed, signedIn, mayCreate), "switches");
    }

    // A default discount above zero is enough without the preference or the right. At 0.0 both are
    // needed: true with false gives false, whichever of the two is missing.
    void discountColumn_data()
    {
        QTest::addColumn<double>("defaultDiscount");
        QTest::addColumn<bool>("prefOn");
        QTest::addColumn<bool>("right");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("buyer's discount alone") << 5.0 << false << false << true;
        QTest::newRow("switch and right") << 0.0 << true << true << true;
        QTest::newRow("switch without right") << 0.0 << true << false << false;
        QTest::newRow("right without switch") << 0.0 << false << true << false;
    }
    void discountColumn()
    {
        QFETCH(double, defaultDiscount);
        QFETCH(bool, prefOn);
        QFETCH(bool, right);
        QTEST(discountColumnAllowed(defaultDiscount, prefOn, right), "allowed");
    }

    // The columns "row" and "ips" are answered by two separate functions, and neither implies the
    // other. A refund has the row without instant payment, while an e-invoice has instant payment
    // allowed but no row.
    void shortcutRowAndInstantPayment_data()
    {
        QTest::addColumn<InvoiceType>("type");
        QTest::addColumn<TransactionType>("transaction");
        QTest::addColumn<bool>("gateway");
        QTest::addColumn<bool>("eInvoice");
        QTest::addColumn<bool>("shortcutsOn");
        QTest::addColumn<bool>("row");
        QTest::addColumn<bool>("ips");
        QTest::newRow("normal sale") << InvoiceType::Normal << TransactionType::Sale << true << false << true << true << true;
        QTest::newRow("advance sale") << InvoiceType::Advance << TransactionType::Sale << true << false << true << true << true;
        QTest::newRow("no gateway") << InvoiceType::Normal << TransactionType::Sale << false << false << true << true << false;
        QTest::newRow("refund") << InvoiceType::Normal << TransactionType::Refund << true << false << true << true << false;
        QTest::newRow("copy") << InvoiceType::Copy << TransactionType::Sale << true << false << true << true << false;
        QTest::newRow("training") << InvoiceType::Training << TransactionType::Sale << true << false << true << true << false;
        // Proforma is the one invoice type here that hides the whole row even with shortcuts on
        // and no e-invoice; copy and training lose only instant payment.
        QTest::newRow("proforma: no row") << InvoiceType::Proforma << TransactionType::Sale << true << false << true << false << false;
        QTest::newRow("e-invoice: no row") << InvoiceType::Normal << TransactionType::Sale << true << true << true << false << true;
        QTest::newRow("switched off") << InvoiceType::Normal << TransactionType::Sale << true << false << false << false << true;
    }
    // ipsShortcutShown gets neither eInvoice nor shortcutsOn, so its answer stays true in the last
    // two rows although the row itself is hidden.
    void shortcutRowAndInstantPayment()
    {
        QFETCH(InvoiceType, type);
        QFETCH(TransactionType, transaction);
        QFETCH(bool, gateway);
        QFETCH(bool, eInvoice);
        QFETCH(bool, shortcutsOn);
        QTEST(shortcutRowShown(eInvoice, shortcutsOn, type), "row");
        QTEST(ipsShortcutShown(type, transaction, gateway), "ips");
    }

    void oneHighlight_data()
    {
        QTest::addColumn<QList<Payment>>("payments");
        QTest::addColumn<Shortcut>("highlighted");
        QTest::newRow("no payment") << QList<Payment>{} << Shortcut::Others;
        QTest::newRow("cash") << QList<Payment>{pay(PaymentType::Cash)} << Shortcut::Cash;
        QTest::newRow("card") << QList<Payment>{pay(PaymentType::Card)} << Shortcut::Card;
        QTest::newRow("instant") << QList<Payment>{pay(PaymentType::MobileMoney)} << Shortcut::Ips;
        QTest::newRow("wire") << QList<Payment>{pay(PaymentType::WireTransfer)} << Shortcut::WireTransfer;
        // Check, voucher and other payments have no shortcut of their own, so they fall to Others,
        // the same answer as for an empty list.
        QTest::newRow("check") << QList<Payment>{pay(PaymentType::Check)} << Shortcut::Others;
        QTest::newRow("voucher") << QList<Payment>{pay(PaymentType::Voucher)} << Shortcut::Others;
        QTest::newRow("other") << QList<Payment>{pay(PaymentType::Other)} << Shortcut::Others;
        QTest::newRow("cash and card") << QList<Payment>{pay(PaymentType::Cash, 50), pay(PaymentType::Card, 50)}
                                       << Shortcut::Others;
        // Two entries of the same type still give Others. The number of payments decides, not the
        // number of distinct types, so 50 and 50 in cash is not highlighted as Cash.
        QTest::newRow("two cash") << QList<Payment>{pay(PaymentType::Cash, 50), pay(PaymentType::Cash, 50)}
                                  << Shortcut::Others;
    }
    void oneHighlight()
    {
        QFETCH(QList<Payment>, payments);
        QTEST(highlightedShortcut(payments), "highlighted");
    }
};

// Runs the slots under a QCoreApplication, with no GUI needed. The .moc include that follows
// supplies the meta-object code for a Q_OBJECT class defined in a source file.
QTEST_GUILESS_MAIN(TstBillPanelRules)
#include "tst_bill_panel_rules.moc"
