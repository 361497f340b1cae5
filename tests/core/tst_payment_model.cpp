// The payment dialog's model: pre-fill, the check button, the denominations with the rest
// button, offered against shown types, and the refund that may not be paid above its total.
#include "core/models/invoice/invoice.h"
#include "core/prefs/preferences.h"
#include "core/rules/payment_model.h"

#include <QTest>

#include <functional>

namespace {

Payment pay(PaymentType type, double amount)
{
    Payment p;
    p.paymentType = type;
    p.amount = amount;
    return p;
}

// All types are offered and active unless a test overwrites those fields, so most rows need to
// name just the amounts.
PaymentModel::Setup setup(double total, QList<Payment> payments = {}, double advance = 0)
{
    PaymentModel::Setup s;
    s.billTotal = total;
    s.advancePaid = advance;
    s.offered = allPaymentTypes();
    for (PaymentType type : s.offered)
        s.activeCodes << getInt(type);
    s.payments = std::move(payments);
    return s;
}

// "Cash=1.000,00" for each non-empty field, in display order.
QStringList fields(const PaymentModel &model)
{
    // Follows the order of the offered types, not of the payments, and leaves out empty fields.
    // The amounts are the field texts themselves, with a point for thousands and a comma for
    // decimals.
    QStringList out;
    for (PaymentType type : model.offered())
        if (!model.text(type).isEmpty())
            out << toShortStringLast(type) + u'=' + model.text(type);
    return out;
}

QStringList written(const QList<Payment> &payments)
{
    // Keeps the order of the list and prints payments of 0 too, with a plain decimal point:
    // "Cash=1000.00" here is "Cash=1.000,00" in fields().
    QStringList out;
    for (const Payment &p : payments)
        out << toShortStringLast(p.paymentType) + u'=' + QString::number(p.amount, 'f', 2);
    return out;
}

using Steps = std::function<bool(PaymentModel &)>; // answers whether the dialog confirms

} // namespace

// Lets the two types be used as test columns. The macro has to stand outside any namespace, so it
// comes after the unnamed one is closed.
Q_DECLARE_METATYPE(PaymentModel::Setup)
Q_DECLARE_METATYPE(Steps)

class TstPaymentModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opensWithTheBillsPayments_data()
    {
        QTest::addColumn<PaymentModel::Setup>("setup");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("rest");
        QTest::newRow("one cash payment") << setup(1500, {pay(PaymentType::Cash, 1000)}) << QStringList{"Cash=1.000,00"}
                                          << "1000.00" << "500.00";
        // The advance counts as paid although no field is filled: 0 + 500 paid leaves 1000 of
        // 1500.
        QTest::newRow("advance, no payments") << setup(1500, {}, 500) << QStringList{} << "500.00" << "1000.00";
        // Card appears twice; 30 is kept and the later 50 is dropped, not added. Paid is 20 + 30 =
        // 50, and Cash is shown first although a card payment leads the list.
        QTest::newRow("first payment of a type wins")
            << setup(100, {pay(PaymentType::Card, 30), pay(PaymentType::Cash, 20), pay(PaymentType::Card, 50)})
            << QStringList{"Cash=20,00", "Card=30,00"} << "50.00" << "50.00";
        // 100 less 150 would be -50; the rest stops at 0 instead of going negative.
        QTest::newRow("covered") << setup(100, {pay(PaymentType::Cash, 150)}) << QStringList{"Cash=150,00"}
                                 << "150.00" << "0.00";
        // The cash payment of 40 has no field to go into, so it isn't counted as paid either: 60
        // is paid and 40 is left.
        PaymentModel::Setup cardOnly = setup(100, {pay(PaymentType::Cash, 40), pay(PaymentType::Card, 60)});
        cardOnly.offered = {PaymentType::Card};
        QTest::newRow("only offered types are filled") << cardOnly << QStringList{"Card=60,00"} << "60.00" << "40.00";
    }
    void opensWithTheBillsPayments()
    {
        QFETCH(PaymentModel::Setup, setup);
        QFETCH(QStringList, fields);
        QFETCH(QString, paid);
        QFETCH(QString, rest);
        const PaymentModel model(setup);
        QCOMPARE(::fields(model), fields);
        QCOMPARE(model.paidText(), paid);
        QCOMPARE(model.rest(), rest);
    }

    void buttonsFillFieldsAndConfirm_data()
    {
        // Each row runs its steps on a new model. "confirms" is what the steps return, while
        // "payments" and "restButton" describe the model afterwards.
        QTest::addColumn<PaymentModel::Setup>("setup");
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<bool>("confirms");
        QTest::addColumn<QStringList>("payments");
        QTest::addColumn<QString>("restButton");

        QTest::newRow("check takes the whole total")
            << setup(1500) << Steps([](PaymentModel &m) { return m.check(PaymentType::Card); }) << true
            << QStringList{"Card=1500.00"} << "OK";
        // The type's own 200 is counted as free to replace: 1500 less the 1000 in cash gives Card
        // 500, not the bare rest of 300.
        QTest::newRow("check counts what the type held")
            << setup(1500, {pay(PaymentType::Cash, 1000), pay(PaymentType::Card, 200)})
            << Steps([](PaymentModel &m) { return m.check(PaymentType::Card); }) << true
            << QStringList{"Cash=1000.00", "Card=500.00"} << "OK";
        // 2000 in cash and the advance of 300 already cover 1500, so nothing would be left for the
        // card. The fields are cleared first, and the card takes 1500 - 300 = 1200.
        QTest::newRow("check on a covered bill clears first")
            << setup(1500, {pay(PaymentType::Cash, 2000)}, 300)
            << Steps([](PaymentModel &m) { return m.check(PaymentType::Card); }) << true
            << QStringList{"Card=1200.00"} << "OK";
        QTest::newRow("denominations add up and never confirm")
            << setup(1200) << Steps([](PaymentModel &m) {
                   // Both answers are joined with "or", so a confirmation from either key would
                   // fail the row, also the second one, where 1500 passes the total of 1200.
                   bool confirm = m.pressDenomination(QStringLiteral("1000"), PaymentType::Cash)
                                  == PaymentModel::Press::Confirm;
                   confirm |= m.pressDenomination(QStringLiteral("500"), PaymentType::Cash)
                              == PaymentModel::Press::Confirm;
                   return confirm;
               })
            << false << QStringList{"Cash=1500.00"} << "OK";
        // The key's own label is passed as the pressed text. It reads "250.00", which is added to
        // the 1000 already there and confirms the dialog.
        QTest::newRow("rest key adds the remainder and confirms")
            << setup(1250, {pay(PaymentType::Cash, 1000)}) << Steps([](PaymentModel &m) {
                   return m.pressDenomination(m.restButtonText(), PaymentType::Cash) == PaymentModel::Press::Confirm;
               })
            << true << QStringList{"Cash=1250.00"} << "OK";
        // "OK" is the label once the bill is covered. It adds nothing, so the overpaid 120 stays
        // as it is.
        QTest::newRow("rest key reading OK confirms as it is")
            << setup(100, {pay(PaymentType::Cash, 120)}) << Steps([](PaymentModel &m) {
                   return m.pressDenomination(QStringLiteral("OK"), PaymentType::Cash) == PaymentModel::Press::Confirm;
               })
            << true << QStringList{"Cash=120.00"} << "OK";
        // With no field to write to, the press is reported as ignored and the rest stays at
        // 100.00.
        QTest::newRow("no active field: keys do nothing")
            << setup(100) << Steps([](PaymentModel &m) {
                   return m.pressDenomination(QStringLiteral("50"), std::nullopt) != PaymentModel::Press::Ignored;
               })
            << false << QStringList{} << "100.00";
        QTest::newRow("rest label after a denomination")
            << setup(300) << Steps([](PaymentModel &m) {
                   m.pressDenomination(QStringLiteral("50"), PaymentType::Card);
                   return false;
               })
            << false << QStringList{"Card=50.00"} << "250.00";
        // Clearing the field brings the rest back to the full 300, and the key then puts all of it
        // on the card.
        QTest::newRow("clear field then rest")
            << setup(300, {pay(PaymentType::Cash, 100)}) << Steps([](PaymentModel &m) {
                   m.clearField(PaymentType::Cash);
                   return m.pressDenomination(m.restButtonText(), PaymentType::Card) == PaymentModel::Press::Confirm;
               })
            << true << QStringList{"Card=300.00"} << "OK";
        // A single payment that equals what is due is taken as filled in automatically. The note
        // of 200 replaces the 150; adding would give 350.
        QTest::newRow("the first note replaces the automatic payment")
            << setup(150, {pay(PaymentType::Cash, 150)}) << Steps([](PaymentModel &m) {
                   return m.pressDenomination(QStringLiteral("200"), PaymentType::Cash)
                          == PaymentModel::Press::Confirm;
               })
            << false << QStringList{"Cash=200.00"} << "OK";
        // The replacing happens once: 1000 takes the place of 1700, then 500 is added to make
        // 1500, which leaves 200.
        QTest::newRow("notes after the first add up")
            << setup(1700, {pay(PaymentType::Cash, 1700)}) << Steps([](PaymentModel &m) {
                   m.pressDenomination(QStringLiteral("1000"), PaymentType::Cash);
                   m.pressDenomination(QStringLiteral("500"), PaymentType::Cash);
                   return false;
               })
            << false << QStringList{"Cash=1500.00"} << "200.00";
        // The amount due is 1500 - 500 = 1000, equal to the single payment, so that payment counts
        // as automatic and 2000 replaces it. Compared with the full total it would not match, and
        // the result would be 3000.
        QTest::newRow("automatic amount less the advance")
            << setup(1500, {pay(PaymentType::Cash, 1000)}, 500) << Steps([](PaymentModel &m) {
                   m.pressDenomination(QStringLiteral("2000"), PaymentType::Cash);
                   return false;
               })
            << false << QStringList{"Cash=2000.00"} << "OK";
        // Typing into the field makes the amount the cashier's, so the note is added: 100 + 50 =
        // 150, not 50.
        QTest::newRow("a typed amount is the cashier's own")
            << setup(150, {pay(PaymentType::Cash, 150)}) << Steps([](PaymentModel &m) {
                   m.setText(PaymentType::Cash, QStringLiteral("100,00"));
                   m.pressDenomination(QStringLiteral("50"), PaymentType::Cash);
                   return false;
               })
            << false << QStringList{"Cash=150.00"} << "OK";
        // The automatic 150 doesn't survive the notes: Cash ends at 20 and not 170. With Card at
        // 100 that leaves 30.
        QTest::newRow("a note on another type adds to nothing")
            << setup(150, {pay(PaymentType::Cash, 150)}) << Steps([](PaymentModel &m) {
                   m.pressDenomination(QStringLiteral("100"), PaymentType::Card);
                   m.pressDenomination(QStringLiteral("20"), PaymentType::Cash);
                   return false;
               })
            << false << QStringList{"Cash=20.00", "Card=100.00"} << "30.00";
        // The two payments cover the bill exactly, but the rule needs a single one, so the note is
        // added to the 100 in cash.
        QTest::newRow("two payments are no automatic one")
            << setup(150, {pay(PaymentType::Cash, 100), pay(PaymentType::Card, 50)}) << Steps([](PaymentModel &m) {
                   m.pressDenomination(QStringLiteral("50"), PaymentType::Cash);
                   return false;
               })
            << false << QStringList{"Cash=150.00", "Card=50.00"} << "OK";
        // "inf" and "nan" can be read as floating-point values. An infinite amount would cover any
        // bill and a NaN would spoil the sum, so both have to count as 0; the fields aren't empty,
        // so they are still written.
        QTest::newRow("a field that is no finite number counts 0")
            << setup(300) << Steps([](PaymentModel &m) {
                   m.setText(PaymentType::Cash, QStringLiteral("inf"));
                   m.setText(PaymentType::Card, QStringLiteral("nan"));
                   return m.covered();
               })
            << false << QStringList{"Cash=0.00", "Card=0.00"} << "300.00";
        QTest::newRow("empty form writes no payments")
            << setup(300) << Steps([](PaymentModel &) { return false; }) << false << QStringList{} << "300.00";
        // Whether a payment is written depends on the field having text, not on its amount: "0,00"
        // gives a payment of 0, while the empty form above gives none.
        QTest::newRow("zero field is a payment of 0")
            << setup(300) << Steps([](PaymentModel &m) {
                   m.setText(PaymentType::Voucher, QStringLiteral("0,00"));
                   return false;
               })
            << false << QStringList{"Voucher=0.00"} << "300.00";
    }
    void buttonsFillFieldsAndConfirm()
    {
        QFETCH(PaymentModel::Setup, setup);
        QFETCH(Steps, steps);
        QFETCH(bool, confirms);
        QFETCH(QStringList, payments);
        QFETCH(QString, restButton);
        PaymentModel model(setup);
        // The steps have to run before the next two checks, which read the state they leave
        // behind.
        QCOMPARE(steps(model), confirms);
        QCOMPARE(written(model.payments()), payments);
        QCOMPARE(model.restButtonText(), restButton);
    }

    void offeredAndShownTypes_data()
    {
        QTest::addColumn<QString>("deviceList");   // JSON of allowedPaymentTypes, "" = none
        QTest::addColumn<bool>("includeAll");
        QTest::addColumn<QStringList>("storedActive"); // empty = no stored list
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("device list only") << "[1,2]" << false << QStringList{}
                                          << QStringList{"Cash", "Card"} << QStringList{"Cash", "Card"};
        // The stored list limits what is shown, not what is offered: Cash and Check stay offered
        // although they have no visible field.
        QTest::newRow("stored list narrows") << "[1,2,3]" << false << QStringList{"2"}
                                             << QStringList{"Cash", "Card", "Check"} << QStringList{"Card"};
        // Including all types overrides the device list, which names just one. The two stored
        // codes come out in display order, with Other last.
        QTest::newRow("all offered, stored active") << "[1]" << true << QStringList{"0", "6"}
                                                    << QStringList{"Cash", "Card", "Check", "Voucher", "WireTransfer", "MobileMoney", "Other"}
                                                    << QStringList{"MobileMoney", "Other"};
        QTest::newRow("no device list offers all") << "" << false << QStringList{}
                                                   << QStringList{"Cash", "Card", "Check", "Voucher", "WireTransfer", "MobileMoney", "Other"}
                                                   << QStringList{"Cash", "Card", "Check", "Voucher", "WireTransfer", "MobileMoney", "Other"};
        // The device list may hold its codes as texts as well as numbers; "4" and "5" are read
        // like 4 and 5.
        QTest::newRow("text codes in the device list") << "[\"4\",\"5\"]" << false << QStringList{}
                                                       << QStringList{"Voucher", "WireTransfer"}
                                                       << QStringList{"Voucher", "WireTransfer"};
    }
    void offeredAndShownTypes()
    {
        QFETCH(QString, deviceList);
        QFETCH(bool, includeAll);
        QFETCH(QStringList, storedActive);
        QFETCH(QStringList, offered);
        QFETCH(QStringList, shown);
        // The settings are an object without the key, not missing altogether, so the row with no
        // device list tests just the absent entry.
        std::optional<Json> settings = Json::object();
        if (!deviceList.isEmpty())
            (*settings)["allowedPaymentTypes"] = Json::parse(deviceList.toStdString());
        // The preference has the same name as the device setting, but they are separate sources:
        // the device setting gives the offered types, the stored list the active ones.
        MemoryPreferences prefs;
        if (!storedActive.isEmpty())
            prefs.setStringList(QStringLiteral("allowedPaymentTypes"), storedActive);
        PaymentModel::Setup s = setup(100);
        s.offered = PaymentModel::offeredTypes(settings, includeAll);
        s.activeCodes = PaymentModel::activeTypeCodes(&prefs, settings);
        const PaymentModel model(s);
        QStringList offeredNames, shownNames;
        for (PaymentType t : model.offered())
            offeredNames << toShortStringLast(t);
        for (PaymentType t : model.shown())
            shownNames << toShortStringLast(t);
        QCOMPARE(offeredNames, offered);
        QCOMPARE(shownNames, shown);
    }

    void offeredButInactivePaymentIsKeptUntilCleared()
    {
        PaymentModel::Setup s = setup(100, {pay(PaymentType::Check, 40)});
        // Check is still offered, since setup() offers all types, but it gets no visible field
        // because Cash is the one active code.
        s.activeCodes = {getInt(PaymentType::Cash)};
        PaymentModel model(s);
        QCOMPARE(model.shown(), QList<PaymentType>{PaymentType::Cash});
        // The hidden payment still counts and is still written; otherwise opening and confirming
        // the dialog would quietly lose 40 from the bill.
        QCOMPARE(model.paidText(), QStringLiteral("40.00"));
        QCOMPARE(written(model.payments()), QStringList{"Check=40.00"});
        // Clearing reaches the hidden field too, so the amount can't remain where the cashier has
        // no way to see it.
        model.cleanForm();
        QCOMPARE(written(model.payments()), QStringList{});
        QCOMPARE(model.paidText(), QStringLiteral("0.00"));
    }

    void refundMayNotBePaidAboveItsTotal_data()
    {
        // 1 stands for a refund and 0 for a sale; the test turns the number into the transaction
        // type.
        QTest::addColumn<int>("transaction");
        QTest::addColumn<double>("paid");
        QTest::addColumn<double>("advance");
        QTest::addColumn<double>("sum");
        QTest::addColumn<bool>("refused");
        QTest::newRow("refund above") << 1 << 100.01 << 0.0 << 100.0 << true;
        QTest::newRow("refund exact") << 1 << 100.0 << 0.0 << 100.0 << false;
        // The advance counts towards the limit: 60 + 50 = 110 is above 100, though the payment
        // alone is below it.
        QTest::newRow("refund with advance") << 1 << 60.0 << 50.0 << 100.0 << true;
        // A sale may be paid far above its total, as when a customer hands over a large note.
        QTest::newRow("sale above") << 0 << 500.0 << 0.0 << 100.0 << false;
        // 100.004 is 100.00 at two decimals, so it isn't above the total; the 100.01 in the first
        // row is.
        QTest::newRow("refund rounding") << 1 << 100.004 << 0.0 << 100.0 << false;
    }
    void refundMayNotBePaidAboveItsTotal()
    {
        QFETCH(int, transaction);
        QFETCH(double, paid);
        QFETCH(double, advance);
        QFETCH(double, sum);
        QFETCH(bool, refused);
        // The check works on plain values and needs no model, so it can be made without an open
        // dialog.
        QCOMPARE(PaymentModel::refundOverpaid(transaction ? TransactionType::Refund : TransactionType::Sale,
                                              {pay(PaymentType::Cash, paid)}, advance, sum),
                 refused);
    }
};

QTEST_GUILESS_MAIN(TstPaymentModel)
#include "tst_payment_model.moc"
