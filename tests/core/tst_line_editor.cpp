// The bill line editor's checks and its road into the bill: the chain of checks in order
// (with the rights it asks for, also with nobody signed in), and an edit that the bill
// refuses, which must leave the old line and its single payment where they were.
#include "pos_mw_test_support.h"
#include "support/scripted_ui_bridge.h"

#include "core/localization/localization.h"
#include "core/services/data_service.h"
#include "core/services/line_editing.h"
#include "core/prefs/preferences.h"
#include "core/rules/line_edit_rules.h"

#include <QTest>

#include <functional>

using namespace pos_mw_testing;

namespace {

// Fixture article: bread 65.00 with 40 in stock.
const QString kBread = QStringLiteral("ed4612b4-a1b3-55eb-ac15-6fbd6ed82de8");

// The total is quantity times price, so 2 × 65 gives 130. A discount is stored on the line but
// does not lower that total.
Item line(const QString &name, double quantity, double price, double discount = 0)
{
    Item item;
    item.name = name;
    item.quantity = quantity;
    item.unitPrice = price;
    item.discount = discount;
    item.labels = {QStringLiteral("Ђ")};
    item.totalAmount = quantity * price;
    return item;
}

// NoRemove and NoPrice each lack exactly one right, so a refusal can be traced to it. Nobody means
// that no cashier is signed in.
enum class Who { Nobody, Full, NoRemove, NoPrice };

// Gives an empty optional for Nobody, which signIn() takes as having no cashier.
std::optional<Cashier> cashier(Who who)
{
    if (who == Who::Nobody)
        return std::nullopt;
    Cashier c;
    c.name = QStringLiteral("Ана");
    // Stays false, so that the outcome hangs on the two rights set below.
    c.isAdmin = false;
    // Starts from the default rights and overrides just two. Each comparison is false only for the
    // one value that names it, so Full gets both rights and NoPrice may still remove items.
    AccessRights rights = Cashier::getDefaultAccessRights();
    rights["invoice"]["removeItems"] = who != Who::NoRemove;
    rights["invoice"]["changePrice"] = who != Who::NoPrice;
    c.accessRights = rights;
    return c;
}

// Puts the lines into one text, such as "Хлеб 2x65=130; Кифла 1x50=50", so that a single
// comparison covers content and order. Numbers appear in their shortest form, 65 and not 65.00.
QString shown(const QList<Item> &lines)
{
    QStringList out;
    for (const Item &i : lines)
        out << QStringLiteral("%1 %2x%3=%4").arg(i.name).arg(i.quantity).arg(i.unitPrice).arg(i.totalAmount);
    return out.join(QStringLiteral("; "));
}

// Payments are written with two decimals, as in "Cash=245.00", and joined like the lines. A second
// payment on the bill would therefore show up as extra text.
QString shown(const QList<Payment> &payments)
{
    QStringList out;
    for (const Payment &p : payments)
        out << toShortStringLast(p.paymentType) + u'=' + QString::number(p.amount, 'f', 2);
    return out.join(QStringLiteral("; "));
}

using Arrange = std::function<void(DataService *, MemoryPreferences &)>;

} // namespace

// addColumn and QFETCH need these types registered with Qt's meta-type system. The macro
// specialises a Qt template, so it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Who)
Q_DECLARE_METATYPE(line_edit::Outcome::Kind)
Q_DECLARE_METATYPE(Arrange)

class TstLineEditor : public QObject
{
    Q_OBJECT

    StandinSession m_session;
    // Lives as long as the test object and is shared by all its tests, which is why init() empties
    // it.
    MemoryPreferences m_prefs;
    DataService *ds = nullptr;
    std::unique_ptr<ScriptedUiBridge> m_ui;

private Q_SLOTS:
    void init()
    {
        m_session.standin.reset();
        // Without this, a setting made by one row, such as inventoryCheck, would still apply in
        // the next.
        for (const QString &key : m_prefs.keys())
            m_prefs.remove(key);
        // Grouping is on unless a test changes it, so adding or editing a line may merge it with
        // an equal one.
        m_prefs.setString(QStringLiteral("groupArticlesOnInvoice"), QStringLiteral("enabled"));
        ds = DataService::install(std::make_unique<DataService>(&m_prefs));
        // Hands each item back unchanged, so no promotion alters prices or discounts while a bill
        // is built. The item is taken by value and so lives inside the coroutine.
        ds->setPromotionApplier([](Item item, double) -> QCoro::Task<std::optional<Item>> { co_return item; });
        m_ui = std::make_unique<ScriptedUiBridge>();
    }
    // Drops the bridge and the messages it recorded before init() makes the next one.
    void cleanup() { m_ui.reset(); }

    // Most rows change one field of a correct edit of bread, 2 × 65, so the expected outcome
    // points to that field. The "existing" column says whether the line is already on the bill or
    // comes from the grid.
    void checksRunInOrder_data()
    {
        QTest::addColumn<Item>("before");
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<Who>("who");
        QTest::addColumn<line_edit::Outcome::Kind>("kind");
        QTest::addColumn<QString>("message"); // toast key, or the alert's key for a right

        using K = line_edit::Outcome::Kind;
        const Item bread = line(QStringLiteral("Хлеб"), 2, 65);
        const QStringList vat{QStringLiteral("Ђ")};
        QTest::newRow("price 0") << bread << true << "0,00" << "2,000" << "0,00" << vat << Who::Full << K::Invalid << "errorPrice";
        QTest::newRow("price empty") << bread << true << "" << "2,000" << "0,00" << vat << Who::Full << K::Invalid << "errorPrice";
        // Qt's number parsing accepts "nan" and "inf" as numbers, and a comparison with NaN is
        // false, so a plain range check would not stop it. These rows require a refusal all the
        // same.
        QTest::newRow("price nan") << bread << true << "nan" << "2,000" << "0,00" << vat << Who::Full << K::Invalid << "errorPrice";
        QTest::newRow("quantity inf") << bread << true << "65,00" << "inf" << "0,00" << vat << Who::Full << K::Invalid << "errorAmount";
        QTest::newRow("discount nan") << bread << true << "65,00" << "2,000" << "nan" << vat << Who::Full << K::Invalid << "errorDiscount";
        QTest::newRow("quantity empty") << bread << true << "65,00" << "" << "0,00" << vat << Who::Full << K::Invalid << "errorAmount";
        // Price and quantity are both wrong here, and the price must be the one reported. This row
        // pins down the order of the two checks.
        QTest::newRow("price before quantity") << bread << true << "0,00" << "" << "0,00" << vat << Who::Full << K::Invalid << "errorPrice";
        // Going from 2 to 1 counts as taking an item off the bill and needs the right to remove.
        QTest::newRow("lower quantity without right") << bread << true << "65,00" << "1,000" << "0,00" << vat
                                                      << Who::NoRemove << K::RightRefused << "removeItemsNotAllowed";
        // With nobody signed in the right counts as missing, not as granted.
        QTest::newRow("lower quantity, nobody signed in") << bread << true << "65,00" << "1,000" << "0,00" << vat
                                                          << Who::Nobody << K::RightRefused << "removeItemsNotAllowed";
        QTest::newRow("raise quantity needs no right") << bread << true << "65,00" << "3,000" << "0,00" << vat
                                                       << Who::NoRemove << K::Accepted << "";
        // A line from the grid is not on the bill yet, so a lower quantity removes nothing and the
        // right is not asked for.
        QTest::newRow("grid line never asks to remove") << bread << false << "65,00" << "1,000" << "0,00" << vat
                                                        << Who::NoRemove << K::Accepted << "";
        QTest::newRow("other price without right") << bread << true << "70,00" << "2,000" << "0,00" << vat
                                                   << Who::NoPrice << K::RightRefused << "priceChangeNotAllowed";
        QTest::newRow("other price, nobody signed in") << bread << true << "70,00" << "2,000" << "0,00" << vat
                                                       << Who::Nobody << K::RightRefused << "priceChangeNotAllowed";
        // An article with no price of its own has to be priced at the till, so typing 70,00 over 0
        // is not a price change and passes without the right.
        QTest::newRow("old price 0 takes any price") << line(QStringLiteral("Слободна"), 1, 0) << true << "70,00"
                                                     << "1,000" << "0,00" << vat << Who::NoPrice << K::Accepted << "";
        // With the next row this marks the upper limit: 100 is refused, 99,99 is still accepted.
        QTest::newRow("discount 100") << bread << true << "65,00" << "2,000" << "100,00" << vat << Who::Full << K::Invalid << "errorDiscount";
        QTest::newRow("discount 99,99") << bread << true << "65,00" << "2,000" << "99,99" << vat << Who::Full << K::Accepted << "";
        // An emptied field is an error and is not read as a discount of 0.
        QTest::newRow("discount emptied") << bread << true << "65,00" << "2,000" << "" << vat << Who::Full << K::Invalid << "errorDiscount";
        QTest::newRow("no label") << bread << true << "65,00" << "2,000" << "0,00" << QStringList{} << Who::Full << K::Invalid << "errorTax";
        // A list holding only an empty string counts the same as a list with no labels.
        QTest::newRow("empty label only") << bread << true << "65,00" << "2,000" << "0,00" << QStringList{QString()}
                                          << Who::Full << K::Invalid << "errorTax";
    }
    void checksRunInOrder()
    {
        QFETCH(Item, before);
        QFETCH(bool, existing);
        QFETCH(QString, price);
        QFETCH(QString, quantity);
        QFETCH(QString, discount);
        QFETCH(QStringList, labels);
        QFETCH(Who, who);
        QFETCH(line_edit::Outcome::Kind, kind);
        QFETCH(QString, message);
        // Must come before validate(), because rightsOf() looks up the rights through the service.
        ds->signIn(cashier(who));
        // The braces hold the texts as typed, in the order price, quantity, discount, labels.
        const line_edit::Outcome outcome = line_edit::validate(before, existing, {price, quantity, discount, labels},
                                                               line_editing::rightsOf(ds));
        QCOMPARE(outcome.kind, kind);
        // The key is compared only for an invalid field. A refused right is announced through an
        // alert instead, which the next branch checks.
        if (kind == line_edit::Outcome::Kind::Invalid)
            QCOMPARE(outcome.messageKey, message);
        if (kind == line_edit::Outcome::Kind::RightRefused) {
            // The alert may be shown only after validate() has returned, so the test waits for it.
            QTRY_COMPARE(m_ui->texts(ScriptedUiBridge::Kind::Alert), QStringList{l10n::tr(message)});
        } else {
            // The other outcomes must raise no alert: an invalid field is reported in the outcome
            // itself.
            QVERIFY(m_ui->requests(ScriptedUiBridge::Kind::Alert).isEmpty());
        }
    }

    void promotionStaysOnlyWithTheSameDiscount_data()
    {
        QTest::addColumn<double>("lineDiscount");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("kept");
        QTest::newRow("unchanged") << 10.0 << "10,00" << true;
        // The field can show only two decimals, so 12.504 appears as 12,50. Confirming it
        // untouched must not count as a change, or the promotion would be lost without anyone
        // having typed anything.
        QTest::newRow("more decimals than shown") << 12.504 << "12,50" << true;
        // One hundredth is the smallest change that can be typed, and it is enough to drop the
        // promotion.
        QTest::newRow("changed by 0,01") << 10.0 << "10,01" << false;
    }
    void promotionStaysOnlyWithTheSameDiscount()
    {
        QFETCH(double, lineDiscount);
        QFETCH(QString, typed);
        QFETCH(bool, kept);
        ds->signIn(cashier(Who::Full));
        Item promoted = line(QStringLiteral("Кафа"), 1, 100, lineDiscount);
        promoted.promotion = ItemPromotion{QStringLiteral("p1"), QStringLiteral("Срећни сат"), {}, 0};
        const line_edit::Outcome outcome = line_edit::validate(
            promoted, true, {QStringLiteral("100,00"), QStringLiteral("1,000"), typed, {QStringLiteral("Ђ")}},
            line_editing::rightsOf(ds));
        QCOMPARE(outcome.kind, line_edit::Outcome::Kind::Accepted);
        // The edit is accepted in each row; what differs is whether the promotion is still on the
        // resulting line.
        QCOMPARE(outcome.line.promotion.has_value(), kept);
    }

    void fieldTextsAndDiscountSteps()
    {
        // A dot separates the thousands and a comma the decimals, and the editor's checks take the
        // same form as input.
        QCOMPARE(line_edit::priceText(1234.5), QStringLiteral("1.234,50"));
        QCOMPARE(line_edit::quantityText(2, false), QStringLiteral("2,000"));
        // With true as the second argument a whole quantity is written without decimals.
        QCOMPARE(line_edit::quantityText(2, true), QStringLiteral("2"));
        QCOMPARE(line_edit::discountText(10), QStringLiteral("10,00"));
        QCOMPARE(line_edit::discountPlus(QStringLiteral("98,50")), QStringLiteral("99,50"));
        // A step adds 1, which would make 100 here, and that is not a valid discount, so the value
        // stays at 99,00.
        QCOMPARE(line_edit::discountPlus(QStringLiteral("99,00")), QStringLiteral("99,00"));
        // 99,70 plus 1 would be 100,70, so the result is held at 99,00. Pressing plus can
        // therefore lower the value.
        QCOMPARE(line_edit::discountPlus(QStringLiteral("99,70")), QStringLiteral("99,00"));
        // An empty field counts as 0 for the step, although validate() refuses it as a discount.
        QCOMPARE(line_edit::discountPlus(QString()), QStringLiteral("1,00"));
        // 0,50 less 1 would fall below zero, so the text is left as it was.
        QCOMPARE(line_edit::discountMinus(QStringLiteral("0,50")), QStringLiteral("0,50"));
        QCOMPARE(line_edit::discountMinus(QStringLiteral("5,00")), QStringLiteral("4,00"));
        // Without known rates every label is dropped.
        QCOMPARE(line_edit::knownLabels({QStringLiteral("Ђ")}, {}), QStringList{});
    }

    // The edit confirmed in the editor: the bill before (one payment following the total),
    // what the bill refuses, and what is on it afterwards.
    void refusedEditLeavesTheBillAsItWas_data()
    {
        QTest::addColumn<Arrange>("arrange");
        QTest::addColumn<double>("newQuantity");
        QTest::addColumn<bool>("placed");
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("payments");
        QTest::addColumn<QString>("message");

        // 3 × 65 + 50 = 245, and the single payment follows the new total.
        QTest::newRow("accepted") << Arrange([](DataService *, MemoryPreferences &) {}) << 3.0 << true
                                  << "Хлеб 3x65=195; Кифла 1x50=50" << "Cash=245.00" << "";
        // The bill is locked only after it has been filled, so the refusal concerns the edit and
        // not the adding of lines.
        QTest::newRow("read-only bill")
            << Arrange([](DataService *d, MemoryPreferences &) { d->bill()->setReadOnly(true); }) << 3.0 << false
            << "Хлеб 2x65=130; Кифла 1x50=50" << "Cash=180.00" << "readOnlyInvoice";
        QTest::newRow("e-invoice line without tax category")
            << Arrange([](DataService *d, MemoryPreferences &) { d->bill()->setEInvoiceMode(true); }) << 3.0 << false
            << "Хлеб 2x65=130; Кифла 1x50=50" << "Cash=180.00" << "eInvoice_articleCategory";
        // 41 is one more than the 40 in stock, so the edit is refused and the old 2 pieces stay.
        QTest::newRow("short stock")
            << Arrange([](DataService *, MemoryPreferences &p) {
                   p.setString(QStringLiteral("inventoryCheck"), QStringLiteral("enabled"));
               })
            << 41.0 << false << "Хлеб 2x65=130; Кифла 1x50=50" << "Cash=180.00" << "inventoryError";
        // Exactly the stock of 40 is allowed. The 2 pieces already on the bill must not be counted
        // on top, since 42 would be too many. The payment becomes 40 × 65 + 50 = 2650.
        QTest::newRow("stock enough for the new quantity")
            << Arrange([](DataService *, MemoryPreferences &p) {
                   p.setString(QStringLiteral("inventoryCheck"), QStringLiteral("enabled"));
               })
            << 40.0 << true << "Хлеб 40x65=2600; Кифла 1x50=50" << "Cash=2650.00" << "";
    }
    void refusedEditLeavesTheBillAsItWas()
    {
        QFETCH(Arrange, arrange);
        QFETCH(double, newQuantity);
        QFETCH(bool, placed);
        QFETCH(QString, lines);
        QFETCH(QString, payments);
        QFETCH(QString, message);
        ds->signIn(cashier(Who::Full));
        Item bread = line(QStringLiteral("Хлеб"), 2, 65);
        // Ties the line to the fixture article, so the stock check has a stock of 40 to compare
        // with.
        bread.articleUuid = kBread;
        QVERIFY(valueOf(ds->addToInvoice(bread)));
        QVERIFY(valueOf(ds->addToInvoice(line(QStringLiteral("Кифла"), 1, 50))));
        // Set once both lines are on the bill, giving one cash payment over 130 + 50 = 180.
        ds->setPaymentType(PaymentType::Cash);
        arrange(ds, m_prefs);
        // Clears what was said while the bill was being set up, so only the messages of the edit
        // are counted below.
        m_ui->clear();

        const Item edited = ds->currentInvoice().items.at(0);
        const line_edit::Outcome outcome = line_edit::validate(
            edited, true,
            {QStringLiteral("65,00"), line_edit::quantityText(newQuantity, false), QStringLiteral("0,00"), edited.labels},
            line_editing::rightsOf(ds));
        // The editor's own checks pass in each row, so a refusal can come only from commit().
        QCOMPARE(outcome.kind, line_edit::Outcome::Kind::Accepted);
        QCOMPARE(valueOf(line_editing::commit(ds, 0, outcome.line)), placed);
        // An accepted edit of a line moves it to the end of the bill.
        QString expected = lines;
        // The rows list the lines in their original order, so the two parts are swapped for an
        // accepted edit: "Кифла 1x50=50; Хлеб 3x65=195". A refused edit must leave the order alone
        // too.
        if (placed) {
            const QStringList parts = lines.split(QStringLiteral("; "));
            expected = (QStringList{parts.at(1), parts.at(0)}).join(QStringLiteral("; "));
        }
        QCOMPARE(shown(ds->currentInvoice().items), expected);
        QCOMPARE(shown(ds->currentInvoice().payment), payments);
        // A refusal may appear as a toast or as an alert; joined together, the size check proves
        // it was said exactly once.
        QStringList said = m_ui->texts(ScriptedUiBridge::Kind::Toast) + m_ui->texts(ScriptedUiBridge::Kind::Alert);
        if (message.isEmpty()) {
            QCOMPARE(said, QStringList{});
        } else {
            QCOMPARE(said.size(), 1);
            // The value filled into the message is not known here, so "@" takes its place and only
            // the text before it is compared. A message without that placeholder is compared in
            // full.
            const QString key = l10n::tr(message, {{QStringLiteral("p"), QStringLiteral("@")}});
            QVERIFY2(said.first().startsWith(key.section(u'@', 0, 0)), qPrintable(said.first()));
        }
    }

    void editedLineMergesIntoAnEqualLine_data()
    {
        QTest::addColumn<bool>("grouping");
        QTest::addColumn<QString>("lines");
        // The edited 3 and the other line's 2 become one line of 5 × 65 = 325.
        QTest::newRow("grouping on") << true << "Хлеб 5x65=325";
        // Without grouping both lines stay, and the edited one moves behind the other.
        QTest::newRow("grouping off") << false << "Хлеб 2x65=130; Хлеб 3x65=195";
    }
    void editedLineMergesIntoAnEqualLine()
    {
        QFETCH(bool, grouping);
        QFETCH(QString, lines);
        ds->signIn(cashier(Who::Full));
        // Two lines of the same article at different prices; the edit brings the first to
        // the other's price.
        QVERIFY(valueOf(ds->addToInvoice(line(QStringLiteral("Хлеб"), 3, 60))));
        QVERIFY(valueOf(ds->addToInvoice(line(QStringLiteral("Хлеб"), 2, 65))));
        // Set only now, after the lines were added with grouping on. Their different prices, 60
        // and 65, kept them apart until this point.
        m_prefs.setString(QStringLiteral("groupArticlesOnInvoice"),
                          grouping ? QStringLiteral("enabled") : QStringLiteral("disabled"));
        const Item edited = ds->currentInvoice().items.at(0);
        const line_edit::Outcome outcome = line_edit::validate(
            edited, true, {QStringLiteral("65,00"), QStringLiteral("3,000"), QStringLiteral("0,00"), edited.labels},
            line_editing::rightsOf(ds));
        QCOMPARE(outcome.kind, line_edit::Outcome::Kind::Accepted);
        // Merging happens when the edit is committed; validate() above looks at the one line only.
        QVERIFY(valueOf(line_editing::commit(ds, 0, outcome.line)));
        QCOMPARE(shown(ds->currentInvoice().items), lines);
    }
};

// The waits and coroutines in these tests need an event loop, which this main provides without a
// GUI application.
QTEST_GUILESS_MAIN(TstLineEditor)
#include "tst_line_editor.moc"
