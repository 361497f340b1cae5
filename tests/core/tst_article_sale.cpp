// Putting an article on the bill: the pending keypad values, the discount, sellability and
// price checks, variants, code look-ups, payment rows, the change and the buyer's default
// discount.
#include "pos_mw_test_support.h"
#include "support/scripted_ui_bridge.h"
#include "support/timer_fired.h"

#include "core/localization/localization.h"
#include "core/models/auth/cashier.h"
#include "core/services/article_sale.h"
#include "core/services/data_service.h"
#include "core/prefs/preferences.h"
#include "core/middleware/pos_mw_catalogue.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace pos_mw_testing;
using article_sale::AddResult;
using article_sale::CodeHit;
using article_sale::LineValues;
using article_sale::SaleEntry;
using article_sale::SaleSource;
using sale_rules::RestCheck;
using Kind = ScriptedUiBridge::Kind;
using OptDouble = std::optional<double>;

namespace {

// Fixture: the ice-cream family, a sellable head with two sellable variants.
const QString kIceCream = QStringLiteral("3e372fda-7b14-5794-8168-7ce938986bb3");

// Builds an article in memory only; nothing is stored until stored() is called. The uuid is
// derived from the name, so two calls with the same name give the same uuid, while articleId is
// 500 for each article. Pass std::nullopt for uom to get an article without a unit.
Article article(const QString &name, double price, std::optional<QString> uom = QStringLiteral("ком"))
{
    Article a;
    a.uuid = QStringLiteral("uuid-") + name;
    a.articleId = 500;
    a.name = name;
    a.price = price;
    a.uom = std::move(uom);
    a.taxGroups = {QStringLiteral("Ђ")};
    return a;
}

// Takes the article by value and returns the changed copy, so a shared fixture such as croissant
// in the data tables stays sellable for the other rows.
Article notSellable(Article a)
{
    a.sellable = false;
    return a;
}

Article priceLocked(Article a)
{
    a.priceLocked = true;
    return a;
}

// An empty optional means that nothing was entered for that value, which is not the same as 0: a
// pending discount of 0 is still a value, and a pending quantity of 0 is expected to fall back to
// the tile's.
LegacyInputData pending(OptDouble quantity, OptDouble price, OptDouble discount)
{
    LegacyInputData d;
    d.quantity = quantity;
    d.price = price;
    d.discount = discount;
    return d;
}

// Who is signed in when the sale runs. The two No… values each take away one right and leave the
// other, so a refusal can be tied to a single right.
enum class Signed { Nobody, AllRights, NoDiscountRight, NoPriceRight };
// The state the bill is brought into before the sale under test; addArticleChecksThenAdds() turns
// each value into calls on the data service.
enum class BillState { Empty, SameLine, ReadOnly, Refund };

// Starts from the default rights and overwrites just the two flags the tests vary, so the outcome
// does not depend on what the defaults say about them. Nobody is not meant to reach this function:
// it would get both rights here, which is why signInAs() signs out instead.
Cashier cashier(Signed who)
{
    Cashier c;
    c.name = QStringLiteral("Ана");
    c.isAdmin = false;
    Json rights = Cashier::getDefaultAccessRights();
    rights["invoice"]["discount"] = who != Signed::NoDiscountRight;
    rights["invoice"]["changePrice"] = who != Signed::NoPriceRight;
    c.accessRights = rights;
    return c;
}

// A line passes the promotion step unchanged: no middleware needed for the table.
QCoro::Task<std::optional<Item>> noPromotion(Item item, double)
{
    // The returned optional always holds the line. The parameter is taken by value, so the
    // coroutine frame owns its own copy of the item.
    co_return item;
}

// A buyer with just a name and the default discount; std::nullopt stands for a buyer who has none.
Client buyer(OptDouble discount)
{
    Client c;
    c.clientName = QStringLiteral("Купац");
    c.defaultDiscount = discount;
    return c;
}

} // namespace

// The data tables carry their cells through Qt's meta-type system, so a column type has to be
// known there. The type named in QFETCH must be the same one that addColumn was given for that
// column.
Q_DECLARE_METATYPE(OptDouble)
Q_DECLARE_METATYPE(Article)
Q_DECLARE_METATYPE(LineValues)
Q_DECLARE_METATYPE(PaymentType)
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(std::optional<Json>)
Q_DECLARE_METATYPE(Signed)
Q_DECLARE_METATYPE(BillState)
Q_DECLARE_METATYPE(AddResult)
Q_DECLARE_METATYPE(RestCheck)
Q_DECLARE_METATYPE(LegacyInputData)
Q_DECLARE_METATYPE(CodeHit::Match)

class TstArticleSale : public QObject
{
    Q_OBJECT

    StandinSession m_session;
    // Outlives the single tests: each DataService gets a pointer to this one object, and init()
    // empties it rather than replacing it.
    MemoryPreferences m_prefs;
    // Does not own the service. The unique_ptr goes to DataService::install() and this pointer is
    // set anew by init() before each test.
    DataService *ds = nullptr;
    // Plays the user: it hands out the scripted answers and records the toasts, alerts, pickers
    // and questions. A new one per test keeps answers and records from leaking into the next.
    std::unique_ptr<ScriptedUiBridge> m_ui;

    // init() has already signed in a cashier with all rights, so Nobody needs an explicit
    // sign-out; doing nothing would leave that cashier in place.
    void signInAs(Signed who)
    {
        if (who == Signed::Nobody)
            ds->signOut();
        else
            ds->signIn(cashier(who));
    }

    // A line of the given total on the bill (price 400 × 1 unless told otherwise).
    void billOf(double total)
    {
        // With a quantity of 1 the unit price is also the bill's total, so billOf(400) gives a
        // bill of 400. The line goes straight to addToInvoice(), past the checks of sellArticle().
        Item line = Item::fromArticle(article(QStringLiteral("Торта"), total), 1);
        QVERIFY(valueOf(ds->addToInvoice(std::move(line))));
    }

    Payment payment(PaymentType type, double amount)
    {
        Payment p;
        p.paymentType = type;
        p.amount = amount;
        return p;
    }

    // The article stored at the stand-in (a fresh uuid from it).
    Article stored(Article a)
    {
        // Every article from article() carries articleId 500 and a uuid made from its name. Both
        // are dropped before saving, so that several fixtures can be stored side by side. Use the
        // returned article afterwards, since the local one lacks the assigned identity.
        a.uuid.clear();
        a.articleId.reset();
        return valueOf(PosMwUtils::addArticle(std::move(a), false));
    }

private Q_SLOTS:
    void init()
    {
        m_session.standin.reset();
        // The preferences object is shared by all tests, so a key set by an earlier row, such as
        // the keypad mode or the discount preference, has to be removed here.
        for (const QString &key : m_prefs.keys())
            m_prefs.remove(key);
        // The row that merges an article into the equal line counts on this: 1 already on the bill
        // plus 2 more must give one line of 3, not two lines.
        m_prefs.setString(QStringLiteral("groupArticlesOnInvoice"), QStringLiteral("enabled"));
        // Installing the service matters as much as building it: sellResolved() and
        // offerBuyerDefaultDiscount() are called without a service, yet the tests look for their
        // effect on this one.
        ds = DataService::install(std::make_unique<DataService>(&m_prefs));
        // Replaces the promotion step for every test; only the test about a bill that changes
        // meanwhile puts in its own, delayed one.
        ds->setPromotionApplier(&noPromotion);
        ds->signIn(cashier(Signed::AllRights));
        ds->clearInvoice();
        m_ui = std::make_unique<ScriptedUiBridge>();
    }
    // Drops the bridge before the next init() creates another. With the assignment there alone,
    // the new bridge would be built while the old one still existed.
    void cleanup() { m_ui.reset(); }

    // ---- the line's values ----

    void pendingValuesTakeThePlaceOfTheDefaults_data()
    {
        QTest::addColumn<LegacyInputData>("pending");
        QTest::addColumn<OptDouble>("callerQuantity");
        QTest::addColumn<LineValues>("values");
        const OptDouble none;
        QTest::newRow("nothing pending, no quantity sells 1")
            << LegacyInputData() << none << LineValues{110, 1, none};
        QTest::newRow("a tile's quantity") << LegacyInputData() << OptDouble(3) << LineValues{110, 3, none};
        // An explicit 0 from the caller is treated like no quantity, so tapping such a tile does
        // not produce a line of nothing.
        QTest::newRow("a tile of quantity 0 sells 1")
            << LegacyInputData() << OptDouble(0) << LineValues{110, 1, none};
        // The order of precedence is the keypad first, then the tile, then 1. Here 2.5 is pending
        // and the tile says 3, so 2.5 is sold.
        QTest::newRow("pending quantity wins over the tile's")
            << pending(2.5, none, none) << OptDouble(3) << LineValues{110, 2.5, none};
        // A pending 0 does not count as a quantity either, so the next source in the order, the
        // tile's 3, is used and not the final default of 1.
        QTest::newRow("pending 0 falls back to the tile's")
            << pending(0, none, none) << OptDouble(3) << LineValues{110, 3, none};
        // Price and discount are taken independently of the quantity: 99.9 replaces the article's
        // 110, the discount of 10 is passed on, and the missing quantity becomes 1.
        QTest::newRow("pending price and discount")
            << pending(none, 99.9, 10) << none << LineValues{99.9, 1, OptDouble(10)};
    }
    void pendingValuesTakeThePlaceOfTheDefaults()
    {
        QFETCH(LegacyInputData, pending);
        QFETCH(OptDouble, callerQuantity);
        QFETCH(LineValues, values);
        const SaleEntry entry{SaleSource::Tile, callerQuantity};
        // Calls the calculation by itself, with no bill, rights or preferences involved. The
        // article costs 110, so 110 in the expected values means that the article's own price was
        // kept.
        QCOMPARE(article_sale::lineValues(article(QStringLiteral("Кроасан"), 110), pending, entry),
                 values);
    }

    // ---- adding ----

    void addArticleChecksThenAdds_data()
    {
        QTest::addColumn<Article>("item");
        QTest::addColumn<LegacyInputData>("pending");
        QTest::addColumn<OptDouble>("callerQuantity");
        QTest::addColumn<Signed>("who");
        QTest::addColumn<bool>("discountPref");
        QTest::addColumn<BillState>("bill");
        QTest::addColumn<AddResult>("result");
        QTest::addColumn<QList<double>>("quantities"); // the bill's lines afterwards
        QTest::addColumn<double>("price");             // of the last line
        QTest::addColumn<double>("discount");
        QTest::addColumn<QString>("shown");            // the toast or alert, "" for none
        // What is left on the keypad after the attempt. It differs by outcome: a sale in standard
        // mode keeps the values, a refused price removes just the price, and a refused discount
        // removes the discount.
        QTest::addColumn<LegacyInputData>("pendingAfter");

        using L = QList<double>;
        const OptDouble none;
        const Article croissant = article(QStringLiteral("Кроасан"), 110);
        const Article free = article(QStringLiteral("Кеса"), 0);
        const LegacyInputData nothing;
        const LegacyInputData tenOff = pending(none, none, 10);
        // Quantity 2 and price 99 together, so that the refusal rows can show the price going
        // while the quantity 2 stays.
        const LegacyInputData at99 = pending(2, 99, none);
        // A localisation key, not the text itself; the test translates it before comparing.
        const QString discountRefused = QStringLiteral("discountChangeNotAllowed");

        QTest::newRow("plain article sells 1")
            << croissant << nothing << none << Signed::AllRights << false << BillState::Empty
            << AddResult::Added << L{1} << 110.0 << 0.0 << "" << nothing;
        QTest::newRow("tile without quantity sells 1, not 0")
            << croissant << nothing << OptDouble(0) << Signed::AllRights << false << BillState::Empty
            << AddResult::Added << L{1} << 110.0 << 0.0 << "" << nothing;
        QTest::newRow("pending price and quantity (standard mode keeps them)")
            << croissant << at99 << none << Signed::AllRights << false << BillState::Empty
            << AddResult::Added << L{2} << 99.0 << 0.0 << "" << at99;
        // The bill already holds 1 of the same article at the same price, and the tile adds 2: one
        // line of 3 is expected, not a second line.
        QTest::newRow("merged into the equal line")
            << croissant << nothing << OptDouble(2) << Signed::AllRights << false
            << BillState::SameLine << AddResult::Added << L{3} << 110.0 << 0.0 << "" << nothing;
        QTest::newRow("discount with the right and the preference")
            << croissant << tenOff << none << Signed::AllRights << true << BillState::Empty
            << AddResult::Added << L{1} << 110.0 << 10.0 << "" << tenOff;
        // A discount of 0 changes nothing on the line, so it passes even with nobody signed in and
        // the preference off. It also stays on the keypad as 0 instead of being cleared.
        QTest::newRow("discount 0 needs no right")
            << croissant << pending(none, none, 0) << none << Signed::Nobody << false
            << BillState::Empty << AddResult::Added << L{1} << 110.0 << 0.0 << ""
            << pending(none, none, 0);
        // Rights fail closed: the preference alone does not let a discount through.
        QTest::newRow("discount with nobody signed in is refused")
            << croissant << tenOff << none << Signed::Nobody << true << BillState::Empty
            << AddResult::DiscountRefused << L{} << 0.0 << 0.0 << discountRefused << nothing;
        QTest::newRow("discount without the right")
            << croissant << tenOff << none << Signed::NoDiscountRight << true << BillState::Empty
            << AddResult::DiscountRefused << L{} << 0.0 << 0.0 << discountRefused << nothing;
        // The right and the preference are both required. Here the cashier has the right and the
        // sale is still refused.
        QTest::newRow("discount without the preference")
            << croissant << tenOff << none << Signed::AllRights << false << BillState::Empty
            << AddResult::DiscountRefused << L{} << 0.0 << 0.0 << discountRefused << nothing;
        // The check is about any discount other than 0, not only about a positive one: -5 would
        // raise the price and is refused in the same way.
        QTest::newRow("negative discount needs them too")
            << croissant << pending(none, none, -5) << none << Signed::AllRights << false
            << BillState::Empty << AddResult::DiscountRefused << L{} << 0.0 << 0.0
            << discountRefused << nothing;
        // The sale is refused because of the article, yet the pending price 99 goes too, so it
        // cannot land on the next article. The quantity 2 survives.
        QTest::newRow("not sellable drops the pending price")
            << notSellable(croissant) << at99 << none << Signed::AllRights << false
            << BillState::Empty << AddResult::NotSellable << L{} << 0.0 << 0.0
            << "articleNotSellable" << pending(2, none, none);
        // A refund has to be able to take back an article that is no longer on sale, so the same
        // article that is refused above is added here.
        QTest::newRow("not sellable passes on a refund bill")
            << notSellable(croissant) << nothing << none << Signed::AllRights << false
            << BillState::Refund << AddResult::Added << L{1} << 110.0 << 0.0 << "" << nothing;
        // The lock belongs to the article and is stronger than the cashier's rights: all rights
        // are granted here, and 99 instead of 110 is still refused.
        QTest::newRow("price lock refuses another price")
            << priceLocked(croissant) << at99 << none << Signed::AllRights << false
            << BillState::Empty << AddResult::PriceRefused << L{} << 0.0 << 0.0
            << "priceLockedError" << pending(2, none, none);
        QTest::newRow("price change without the right")
            << croissant << at99 << none << Signed::NoPriceRight << false << BillState::Empty
            << AddResult::PriceRefused << L{} << 0.0 << 0.0 << "priceChangeNotAllowed"
            << pending(2, none, none);
        QTest::newRow("price change with nobody signed in")
            << croissant << at99 << none << Signed::Nobody << false << BillState::Empty
            << AddResult::PriceRefused << L{} << 0.0 << 0.0 << "priceChangeNotAllowed"
            << pending(2, none, none);
        // An article priced 0 has no price of its own to protect, so a price of 99 passes even for
        // a cashier without the right to change prices.
        QTest::newRow("an article priced 0 takes any price")
            << free << at99 << none << Signed::NoPriceRight << false << BillState::Empty
            << AddResult::Added << L{2} << 99.0 << 0.0 << "" << at99;
        // None of the article checks objects here; the refusal comes from the bill when the line
        // is to be added. The result is therefore Refused and not one of the specific refusals.
        QTest::newRow("read-only bill: refused by the bill")
            << croissant << nothing << none << Signed::AllRights << false << BillState::ReadOnly
            << AddResult::Refused << L{} << 0.0 << 0.0 << "readOnlyInvoice" << nothing;
    }
    void addArticleChecksThenAdds()
    {
        QFETCH(Article, item);
        QFETCH(LegacyInputData, pending);
        QFETCH(OptDouble, callerQuantity);
        QFETCH(Signed, who);
        QFETCH(bool, discountPref);
        QFETCH(BillState, bill);
        QFETCH(AddResult, result);
        QFETCH(QList<double>, quantities);
        QFETCH(double, price);
        QFETCH(double, discount);
        QFETCH(QString, shown);
        QFETCH(LegacyInputData, pendingAfter);

        // Puts the first 1 on the bill through the same path as the sale under test. It runs
        // before signInAs() and before the pending values are set, so neither can affect this
        // preparing sale.
        if (bill == BillState::SameLine)
            QCOMPARE(valueOf(article_sale::sellArticle(ds, item)), AddResult::Added);
        if (bill == BillState::Refund)
            ds->bill()->setTransactionType(TransactionType::Refund);
        if (bill == BillState::ReadOnly)
            ds->bill()->setReadOnly(true);
        // The preference is only ever switched on here; init() has removed it, so a false row runs
        // with the key absent.
        if (discountPref)
            m_prefs.setString(QStringLiteral("discountOnItemAllowed"), QStringLiteral("enabled"));
        // The signed-in person changes only after the bill is prepared, so a row with fewer rights
        // still gets its starting state.
        signInAs(who);
        ds->setLegacyInputData(pending);
        // Forgets whatever the preparation showed, so the message count below belongs to the one
        // sale under test.
        m_ui->clear();

        QCOMPARE(valueOf(article_sale::sellArticle(ds, item, {SaleSource::Tile, callerQuantity})), result);

        // The answer comes once the line is on the bill.
        QList<double> got;
        QCOMPARE(ds->currentInvoice().items.size(), quantities.size());
        for (const Item &line : ds->currentInvoice().items)
            got.append(line.quantity);
        QCOMPARE(got, quantities);
        // A refused sale on an empty bill leaves no last line to look at, so the price and
        // discount of those rows are not compared.
        if (!quantities.isEmpty()) {
            QCOMPARE(ds->currentInvoice().items.last().unitPrice, price);
            QCOMPARE(ds->currentInvoice().items.last().discount, discount);
        }
        // Toasts and alerts are put together because the table only says which message appears,
        // not in which form. The size check also catches a second, unwanted message.
        QStringList messages = m_ui->texts(Kind::Toast) + m_ui->texts(Kind::Alert);
        QCOMPARE(messages.size(), shown.isEmpty() ? 0 : 1);
        // The placeholder gets the plain article name, without the unit that is added to the name
        // of a bill line.
        if (!shown.isEmpty())
            QVERIFY2(messages.first() == l10n::tr(shown, {{QStringLiteral("p"), item.name}}),
                     qPrintable(messages.first()));
        QCOMPARE(ds->legacyInputData(), pendingAfter);
    }

    // In keypad mode a successful sale uses up the pending values and shows them again as the
    // previous line, already formatted as text. In standard mode they would stay pending.
    void keypadModeShowsTheLineJustAdded()
    {
        m_prefs.setString(QStringLiteral("billInputType"), QStringLiteral("legacy"));
        m_prefs.setString(QStringLiteral("discountOnItemAllowed"), QStringLiteral("enabled"));
        ds->setLegacyInputData(pending(2, 99.5, 10));
        // Created after the pending values are set, so the signals it counts come from the sale
        // and not from the preparation.
        QSignalSpy changed(ds, &DataService::changed);
        // The article has no unit, yet the line is expected to read "/ком": that unit is the
        // fallback when none is given.
        const Article bun = article(QStringLiteral("Кифла"), 25, std::nullopt);

        QCOMPARE(valueOf(article_sale::sellArticle(ds, bun)), AddResult::Added);

        const LegacyInputData after = ds->legacyInputData();
        QVERIFY(!after.quantity && !after.price && !after.discount);
        QCOMPARE(after.article, QStringLiteral("Кифла /ком"));
        // The quantity has three decimals after a decimal comma, so this is two pieces, not two
        // thousand. Price and discount have two decimals.
        QCOMPARE(after.prevQuantity, QStringLiteral("2,000"));
        QCOMPARE(after.prevPrice, QStringLiteral("99,50"));
        QCOMPARE(after.prevDiscount, QStringLiteral("10,00"));
        QVERIFY(after.showOld);
        QVERIFY(!changed.isEmpty());
        QCOMPARE(ds->currentInvoice().items.size(), 1);
        QCOMPARE(ds->currentInvoice().items.first().name, QStringLiteral("Кифла /ком"));

        // Without a discount the previous discount reads empty.
        QCOMPARE(valueOf(article_sale::sellArticle(ds, bun)), AddResult::Added);
        // The first sale emptied the keypad, so the second one sells 1 at the article's own price
        // and without a discount. The old "10,00" must not linger.
        QCOMPARE(ds->legacyInputData().prevDiscount, QString());
        QCOMPARE(ds->legacyInputData().prevQuantity, QStringLiteral("1,000"));
    }

    // The promotion is still being asked when the bill changes under the line.
    void aLineForABillThatChangedMeanwhileIsRefused_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<AddResult>("result");
        QTest::addColumn<QString>("shown");
        QTest::newRow("nothing happens") << "" << AddResult::Added << "";
        QTest::newRow("the bill became read-only") << "readOnly" << AddResult::Refused << "readOnlyInvoice";
        QTest::newRow("the bill was issued, a new one started")
            << "issued" << AddResult::Refused << "lineNotAddedBillChanged";
    }
    void aLineForABillThatChangedMeanwhileIsRefused()
    {
        QFETCH(QString, meanwhile);
        QFETCH(AddResult, result);
        QFETCH(QString, shown);
        // Keypad mode is needed because the last checks look at the previous-line display, which a
        // refused line must leave untouched.
        m_prefs.setString(QStringLiteral("billInputType"), QStringLiteral("legacy"));
        // Shared, because the installed promotion step and its running coroutine both hold the
        // timer. It is not started yet, so the sale stays suspended until the test has changed the
        // bill.
        auto gate = std::make_shared<QTimer>();
        gate->setSingleShot(true);
        // The outer lambda is not a coroutine itself. It hands the timer and the line as
        // parameters to an inner one without captures, because parameters are copied into the
        // coroutine frame, while captures would live in the lambda object and could be gone after
        // the suspension.
        ds->setPromotionApplier([gate](Item item, double) -> QCoro::Task<std::optional<Item>> {
            return [](std::shared_ptr<QTimer> until, Item line) -> QCoro::Task<std::optional<Item>> {
                co_await testing_support::TimerFired{until.get()};
                co_return line;
            }(gate, std::move(item));
        });
        ds->setLegacyInputData(pending(2, std::nullopt, std::nullopt));
        const Article croissant = article(QStringLiteral("Кроасан"), 110);

        // A QCoro task starts running at once, so the sale has already got as far as the promotion
        // step when this call returns.
        QCoro::Task<AddResult> adding = article_sale::sellArticle(ds, croissant);
        // Confirms that the sale really is waiting at the promotion: the line must not be on the
        // bill yet, or the changes below would come too late.
        QVERIFY(ds->currentInvoice().items.isEmpty());
        if (meanwhile == QLatin1String("readOnly"))
            ds->bill()->setReadOnly(true);
        else if (meanwhile == QLatin1String("issued"))
            ds->initInvoice();
        // Removes anything the change of the bill itself may have shown, leaving only what the
        // resumed sale reports.
        m_ui->clear();
        // Even with 0 milliseconds the timer fires only once the event loop runs, which happens
        // while valueOf() waits. The change above therefore always comes first.
        gate->start(0);

        QCOMPARE(valueOf(std::move(adding)), result);
        const bool added = result == AddResult::Added;
        QCOMPARE(ds->currentInvoice().items.size(), added ? 1 : 0);
        const QStringList messages = m_ui->texts(Kind::Toast);
        // The message names the line, unit included, unlike the refusals for the article itself,
        // which use the plain name.
        QCOMPARE(messages, shown.isEmpty() ? QStringList()
                                           : QStringList{l10n::tr(shown, {{QStringLiteral("p"), QStringLiteral("Кроасан /ком")}})});
        // The keypad shows a previous line only for a line that is on the bill.
        QCOMPARE(ds->legacyInputData().showOld, added);
        QCOMPARE(ds->legacyInputData().article, added ? QStringLiteral("Кроасан /ком") : QString());
    }

    // ---- variants ----

    void sellableHeadComesFirstInThePicker()
    {
        const Article head = valueOf(PosMwUtils::getArticleByUuid(kIceCream)).value();
        // Guards the fixture: the picker indexes used below are only right for a head with exactly
        // two variants.
        QCOMPARE(head.variantsCount, std::optional<qint64>(2));
        // The answer is scripted before the call, because the picker opens inside it. The index
        // counts from 0 over all rows, head included: 0 is the head, 1 vanilla and 2 chocolate.
        m_ui->answerPick(2);

        const std::optional<Article> chosen
            = valueOf(article_sale::resolveSaleArticle(nullptr, head));

        const auto picks = m_ui->requests(Kind::Pick);
        QCOMPARE(picks.size(), 1);
        QCOMPARE(picks[0].picker.title, l10n::tr(QStringLiteral("chooseVariant")) + ": " + head.name);
        // The order is part of the check: the head first, then the variants by name. The unit
        // belongs to the row's label only; the chosen article keeps its plain name.
        QCOMPARE(picks[0].picker.options,
                 (QStringList{head.name + " /ком", QStringLiteral("Сладолед куглица ванила /ком"),
                              QStringLiteral("Сладолед куглица чоколада /ком")}));
        QCOMPARE(picks[0].picker.subtitles.first(),
                 l10n::tr(QStringLiteral("price")) + ": 90,00, " + l10n::tr(QStringLiteral("sifra"))
                     + ": 37");
        QVERIFY(chosen);
        QCOMPARE(chosen->name, QStringLiteral("Сладолед куглица чоколада"));
    }

    void aTappedFamilySellsTheChosenVariantWithThePendingValues()
    {
        const Article head = valueOf(PosMwUtils::getArticleByUuid(kIceCream)).value();
        // Both sources give a quantity, 3 from the keypad and 2 from the tile. The line of 3 below
        // shows that the pending values reach the sale even after the detour through the picker.
        ds->setLegacyInputData(pending(3, std::nullopt, std::nullopt));
        m_ui->answerPick(1);

        const auto result = valueOf(
            article_sale::sellResolved(nullptr, head, {SaleSource::Tile, OptDouble(2)}));

        // The result is an optional around AddResult: empty means that no article was chosen, and
        // a value means that a sale was tried, whether or not it succeeded.
        QCOMPARE(result, std::optional(AddResult::Added));
        QTRY_COMPARE(ds->currentInvoice().items.size(), 1);
        const Item &line = ds->currentInvoice().items.first();
        QCOMPARE(line.name, QStringLiteral("Сладолед куглица ванила /ком"));
        QCOMPARE(line.quantity, 3.0);

        // Closing the picker adds nothing.
        QCOMPARE(valueOf(article_sale::sellResolved(nullptr, head)), std::optional<AddResult>());
        QCOMPARE(ds->currentInvoice().items.size(), 1);
    }

    void variantResolution_data()
    {
        QTest::addColumn<bool>("headSellable");
        QTest::addColumn<QList<bool>>("variants"); // sellable flag of each variant, by name
        // The row index to pick; an empty value closes the picker, or is simply unused in the rows
        // where no picker should open.
        QTest::addColumn<std::optional<int>>("pick");
        QTest::addColumn<int>("pickerRows");       // -1: no picker
        QTest::addColumn<QString>("chosen");       // "" for none
        QTest::addColumn<bool>("noneAlert");

        using B = QList<bool>;
        using P = std::optional<int>;
        // With the head out, a single sellable variant leaves nothing to choose, so it is returned
        // without a picker. The second, non-sellable variant does not count.
        QTest::newRow("non-sellable head, one sellable variant: taken without asking")
            << false << B{true, false} << P() << -1 << "Мајица A" << false;
        // Index 1 gives B only if the rows are sorted by name, since the variants are stored with
        // B before A.
        QTest::newRow("non-sellable head, two sellable variants: picker of both")
            << false << B{true, true} << P(1) << 2 << "Мајица B" << false;
        // A sellable head is still offered in a picker, even when it is the only row, so index 0
        // has to be answered.
        QTest::newRow("sellable head without sellable variants: the head alone")
            << true << B{false} << P(0) << 1 << "Мајица" << false;
        // Closing the picker is the cashier's own decision, so nothing is returned and no alert
        // appears, unlike in the next row.
        QTest::newRow("picker closed adds nothing")
            << false << B{true, true} << P() << 2 << "" << false;
        QTest::newRow("nothing sellable in the family")
            << false << B{false, false} << P() << -1 << "" << true;
    }
    void variantResolution()
    {
        QFETCH(bool, headSellable);
        QFETCH(QList<bool>, variants);
        QFETCH(std::optional<int>, pick);
        QFETCH(int, pickerRows);
        QFETCH(QString, chosen);
        QFETCH(bool, noneAlert);

        Article head = article(QStringLiteral("Мајица"), 900);
        head.sellable = headSellable;
        head = stored(head);
        // Stored in reverse name order: the picker sorts them by name.
        for (qsizetype i = variants.size() - 1; i >= 0; --i) {
            // Index 0 becomes "Мајица A", index 1 "Мајица B". Adding i widens the character to an
            // integer, hence the cast back to char16_t.
            Article v = article(QStringLiteral("Мајица ") + QChar(char16_t(u'A' + i)), 900);
            v.parentUuid = head.uuid;
            v.sellable = variants[i];
            stored(v);
        }
        // Reads the head again, because the copy in hand dates from before its variants were
        // stored.
        head = valueOf(PosMwUtils::getArticleByUuid(head.uuid)).value();
        m_ui->answerPick(pick);

        const std::optional<Article> got = valueOf(article_sale::resolveSaleArticle(nullptr, head));

        const auto picks = m_ui->requests(Kind::Pick);
        QCOMPARE(picks.size(), pickerRows < 0 ? 0 : 1);
        if (pickerRows >= 0)
            QCOMPARE(picks[0].picker.options.size(), pickerRows);
        QCOMPARE(got ? got->name : QString(), chosen);
        const QStringList alerts = m_ui->texts(Kind::Alert);
        QCOMPARE(alerts,
                 noneAlert ? QStringList{l10n::tr(QStringLiteral("noSellableVariants"),
                                                  {{QStringLiteral("p"), head.name}})}
                           : QStringList{});
    }

    void failedVariantSearchCountsAsNoVariants()
    {
        // The head is read before the fault is added, so this request is unaffected. Making it
        // non-sellable leaves the variants as the only possible choice, which the failing search
        // then takes away.
        Article head = valueOf(PosMwUtils::getArticleByUuid(kIceCream)).value();
        head.sellable = false;
        m_session.standin.addFault({QStringLiteral("articles/search"), "POST", 0, 500, "{}", 1});

        // The failure ends like a family with nothing sellable: no article and exactly one alert,
        // with no exception reaching the caller.
        QVERIFY(!valueOf(article_sale::resolveSaleArticle(nullptr, head)));
        QCOMPARE(m_ui->texts(Kind::Alert).size(), 1);
    }

    void aClosedScreenEndsTheChoiceWithNothing()
    {
        const Article head = valueOf(PosMwUtils::getArticleByUuid(kIceCream)).value();
        auto *screen = new QObject;
        // Follows the raw pointer: it turns null when the handler below deletes the screen, and
        // lets the test confirm that this happened.
        QPointer<QObject> watch(screen);
        // The screen closes while the picker is open.
        connect(m_ui.get(), &ScriptedUiBridge::requested, this, [watch](Kind kind) {
            if (kind == Kind::Pick)
                delete watch.data();
        });
        // A valid answer is scripted on purpose. Without the closed screen, vanilla would be
        // chosen, so the empty result can only come from the screen being gone.
        m_ui->answerPick(1);
        QCoro::Task<std::optional<Article>> resolving = article_sale::resolveSaleArticle(screen, head);
        QVERIFY(!valueOf(std::move(resolving)));
        QCOMPARE(m_ui->requests(Kind::Pick).size(), 1);
        // Proves that the screen was deleted during the call; otherwise the test would say nothing
        // about a closing screen.
        QVERIFY(watch.isNull());
        QVERIFY(m_ui->texts(Kind::Alert).isEmpty());
    }

    // An article without variants skips the picker, but the sellable check still applies when it
    // is resolved, before any sale is tried.
    void aNonSellableArticleIsRefusedWithItsName()
    {
        const Article bag = notSellable(article(QStringLiteral("Кеса"), 15));
        QVERIFY(!valueOf(article_sale::resolveSaleArticle(nullptr, bag)));
        QCOMPARE(m_ui->texts(Kind::Alert),
                 QStringList{l10n::tr(QStringLiteral("articleNotSellable"), {{QStringLiteral("p"), bag.name}})});
    }

    // ---- codes ----

    void codesFindTheirArticle_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name"); // "" for none
        QTest::addColumn<CodeHit::Match>("match");
        // Filled only when the code itself carries a quantity; an empty value leaves the quantity
        // to the keypad, the tile or the default.
        QTest::addColumn<OptDouble>("quantity");
        using M = CodeHit::Match;
        QTest::newRow("article code, leading zeros") << "0007" << "Млеко 2,8% 1 л" << M::ArticleCode << OptDouble();
        // 8600123000011 is far above 4294967295, the largest unsigned 32-bit number, so the code
        // must not pass through a 32-bit integer on its way.
        QTest::newRow("EAN-13 beyond 32 bits")
            << "8600123000011" << "Хлеб бели 500 г" << M::Barcode << OptDouble();
        QTest::newRow("Code 128 with letters") << "ESIR-128-x" << "Поклон картица" << M::Barcode << OptDouble();
        // The digits split as 20 | 00026 | 01234 | 5: article 26, the measure 01234, and a last
        // digit that is not part of it. For an article sold by kg the measure is in thousandths,
        // so 1.234.
        QTest::newRow("weight barcode of a kg article")
            << "2000026012345" << "Јабуке" << M::WeightBarcode << OptDouble(1.234);
        // The "~" search for 2 also finds 20..29: only article 2 is the one.
        QTest::newRow("weight barcode of a unit article")
            << "2000002000036" << "Хлеб интегрални 600 г" << M::WeightBarcode << OptDouble(3);
        // Article 99999 does not exist, so there is no hit at all. The match and quantity in the
        // rows without a name are fillers that the test does not compare.
        QTest::newRow("weight barcode naming no article") << "2099999012345" << "" << M::Barcode << OptDouble();
        QTest::newRow("unknown text") << "NO-SUCH" << "" << M::Barcode << OptDouble();
    }
    void codesFindTheirArticle()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(CodeHit::Match, match);
        QFETCH(OptDouble, quantity);
        Article card = article(QStringLiteral("Поклон картица"), 1000);
        card.gtin = QStringLiteral("ESIR-128-x");
        stored(card);

        const std::optional<CodeHit> hit = valueOf(article_sale::findSaleCode(code, false));
        QCOMPARE(hit ? hit->article.name : QString(), name);
        if (hit) {
            QCOMPARE(hit->match, match);
            QCOMPARE(hit->quantity, quantity);
        }
    }

    // ---- payment step ----

    void paymentRows_data()
    {
        QTest::addColumn<std::optional<Json>>("settings");
        // Stands for the preference that keeps all payment methods, whatever the device settings
        // allow.
        QTest::addColumn<bool>("persist");
        QTest::addColumn<PaymentType>("type");
        QTest::addColumn<bool>("offered");
        using S = std::optional<Json>;
        const Json cashOnly = Json::parse(R"({"allowedPaymentTypes": [1]})");
        // Missing settings and settings without a list are opposite cases: here not even cash is
        // offered, while the last row, with an empty object, offers mobile money.
        QTest::newRow("no settings") << S() << false << PaymentType::Cash << false;
        QTest::newRow("in the list") << S(cashOnly) << false << PaymentType::Cash << true;
        QTest::newRow("left out") << S(cashOnly) << false << PaymentType::Card << false;
        QTest::newRow("left out, all methods kept") << S(cashOnly) << true << PaymentType::Card << true;
        // The list may hold its codes as texts instead of numbers; "2" has to allow card just as 2
        // would.
        QTest::newRow("codes as texts") << S(Json::parse(R"({"allowedPaymentTypes": ["2"]})")) << false
                                        << PaymentType::Card << true;
        QTest::newRow("settings without a list") << S(Json::object()) << false
                                                 << PaymentType::MobileMoney << true;
    }
    void paymentRows()
    {
        QFETCH(std::optional<Json>, settings);
        QFETCH(bool, persist);
        QFETCH(PaymentType, type);
        QFETCH(bool, offered);
        ds->setDeviceSettings(settings);
        if (persist)
            m_prefs.setString(QStringLiteral("persistPaymentTypes"), QStringLiteral("enabled"));
        const auto row = article_sale::getDataByType(*ds, type);
        QCOMPARE(row.has_value(), offered);
        if (row) {
            QCOMPARE(row->type, type);
            QCOMPARE(row->label, toShortStringLast(type).toLower());
            // Only the presence of an icon is checked, so icons can be exchanged without touching
            // this test.
            QVERIFY(!row->icon.isEmpty());
        }
    }

    void changeOfTheBill_data()
    {
        QTest::addColumn<double>("cash");
        QTest::addColumn<double>("card");
        QTest::addColumn<bool>("advance");
        QTest::addColumn<double>("rest");
        QTest::addColumn<RestCheck>("check");
        // Paid 1500 on 400 leaves 1100 to give back, but only 1000 came in as cash, so the change
        // cannot be covered by the cash received.
        QTest::newRow("cash 1000 and card 500 on 400") << 1000.0 << 500.0 << false << 1100.0
                                                       << RestCheck::ChangeNotInCash;
        // The change of 100 would have to come from a card payment alone, which is reported
        // differently from having some cash but too little.
        QTest::newRow("card 500 on 400") << 0.0 << 500.0 << false << 100.0 << RestCheck::ChangeWithoutCash;
        // A negative rest is the amount still missing: 300 - 400 = -100.
        QTest::newRow("cash 300 on 400") << 300.0 << 0.0 << false << -100.0 << RestCheck::NotFullyPaid;
        QTest::newRow("cash 500 on 400") << 500.0 << 0.0 << false << 100.0 << RestCheck::Ok;
        // The same payments as in the first row, 1500 on a bill of 400, but an advance invoice
        // reports a rest of 0 and passes the check.
        QTest::newRow("advance: no change") << 1000.0 << 500.0 << true << 0.0 << RestCheck::Ok;
    }
    void changeOfTheBill()
    {
        QFETCH(double, cash);
        QFETCH(double, card);
        QFETCH(bool, advance);
        QFETCH(double, rest);
        QFETCH(RestCheck, check);
        billOf(400);
        if (advance)
            ds->bill()->setInvoiceType(InvoiceType::Advance);
        QList<Payment> payments;
        // An amount of 0 produces no payment at all, so the card-only row has no cash entry rather
        // than one of 0.
        if (cash > 0)
            payments << payment(PaymentType::Cash, cash);
        if (card > 0)
            payments << payment(PaymentType::Card, card);
        ds->setPayments(payments);
        QCOMPARE(article_sale::getRest(*ds), rest);
        QCOMPARE(article_sale::validateRest(*ds), check);
    }

    // ---- the buyer's default discount ----

    void buyerDefaultDiscountIsOffered_data()
    {
        QTest::addColumn<OptDouble>("discount");
        QTest::addColumn<Signed>("who");
        // Names the state the bill is put into before the offer; an empty text leaves it a normal
        // sale.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<double>("billDiscount");
        QTest::newRow("offered and taken") << OptDouble(10) << Signed::AllRights << "" << true << true << 10.0;
        QTest::newRow("offered and declined") << OptDouble(10) << Signed::AllRights << "" << false << true << 0.0;
        // Advance invoices get the offer like a normal sale, while the proforma and refund rows
        // below expect no question.
        QTest::newRow("advance sale") << OptDouble(10) << Signed::AllRights << "advance" << true << true << 10.0;
        // From here on the scripted answer is yes although no question is expected. If one were
        // asked by mistake, the discount would be taken and the last checks would fail as well.
        QTest::newRow("no default discount") << OptDouble() << Signed::AllRights << "" << true << false << 0.0;
        QTest::newRow("nobody signed in") << OptDouble(10) << Signed::Nobody << "" << true << false << 0.0;
        QTest::newRow("without the discount right") << OptDouble(10) << Signed::NoDiscountRight << ""
                                                    << true << false << 0.0;
        QTest::newRow("read-only bill") << OptDouble(10) << Signed::AllRights << "readOnly" << true << false << 0.0;
        QTest::newRow("refund") << OptDouble(10) << Signed::AllRights << "refund" << true << false << 0.0;
        QTest::newRow("proforma") << OptDouble(10) << Signed::AllRights << "proforma" << true << false << 0.0;
        // The bill already has 10, the buyer's default, so asking would change nothing; the
        // discount stays at 10 instead of being 0 as in the other silent rows.
        QTest::newRow("already the bill's discount") << OptDouble(10) << Signed::AllRights << "same"
                                                     << true << false << 10.0;
    }
    void buyerDefaultDiscountIsOffered()
    {
        QFETCH(OptDouble, discount);
        QFETCH(Signed, who);
        QFETCH(QString, setup);
        QFETCH(bool, answer);
        QFETCH(bool, asked);
        QFETCH(double, billDiscount);
        // The line goes on first, while the bill is still writable and the cashier from init() is
        // signed in; a read-only bill would refuse it.
        billOf(400);
        if (setup == u"advance")
            ds->bill()->setInvoiceType(InvoiceType::Advance);
        if (setup == u"proforma")
            ds->bill()->setInvoiceType(InvoiceType::Proforma);
        if (setup == u"refund")
            ds->bill()->setTransactionType(TransactionType::Refund);
        if (setup == u"readOnly")
            ds->bill()->setReadOnly(true);
        if (setup == u"same")
            ds->calculateDiscount(10);
        signInAs(who);
        m_ui->answerYesNo(answer);

        finishTask(article_sale::offerBuyerDefaultDiscount(buyer(discount)));

        const auto questions = m_ui->requests(Kind::YesNo);
        QCOMPARE(questions.size(), asked ? 1 : 0);
        if (asked) {
            // The percentage is fixed in the text because each row that expects a question uses a
            // discount of 10, shown with two decimals.
            QCOMPARE(questions[0].text, l10n::tr(QStringLiteral("buyerDefaultDiscountPrompt"),
                                                 {{QStringLiteral("p"), QStringLiteral("10,00")}}));
            QCOMPARE(questions[0].question.confirmText, std::optional(l10n::tr(QStringLiteral("yes"))));
        }
        QCOMPARE(ds->bill()->defaultDiscount(), billDiscount);
        // The bill's own discount is not enough: it must also have reached the line already on the
        // bill.
        QCOMPARE(ds->currentInvoice().items.first().discount, billDiscount);
    }

private:
    // Runs a task without a result to its end and turns an exception inside it into a test
    // failure, so the checks after it see the finished state.
    static void finishTask(QCoro::Task<> task)
    {
        if (outcome(std::move(task)).error)
            QFAIL("the task threw");
    }
};

// A core application without a GUI is enough, since the bridge replaces the screens, but its event
// loop is needed for the timers and coroutines. The moc include below belongs to it: the Q_OBJECT
// class is defined in this .cpp.
QTEST_GUILESS_MAIN(TstArticleSale)
#include "tst_article_sale.moc"
