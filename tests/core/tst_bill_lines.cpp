// Bill editing in the application state: adding and removing lines under the sale's rules,
// the bill-editing rights, refund/copy/duplicate of a journal entry, the whole-bill
// discount, tax removal and table positions, against the stand-in.
#include "pos_mw_test_support.h"
#include "support/scripted_ui_bridge.h"

#include "core/localization/localization.h"
#include "core/models/article.h"
#include "core/services/data_service.h"
#include "core/prefs/preferences.h"
#include "core/middleware/pos_mw_catalogue.h"
#include "core/middleware/pos_mw_utils.h"
#include "core/rules/promotion_utils.h"
#include "core/platform/async_utils.h"

#include <QSignalSpy>
#include <functional>
#include <QTest>

using namespace pos_mw_testing;

namespace {

// Fixture articles (stock in brackets): bread 65.00 (40), croissant 110.00 (24).
const QString kBread = QStringLiteral("ed4612b4-a1b3-55eb-ac15-6fbd6ed82de8");
// The stock of 24 given above is what the stock rows count on: 22 on the bill plus 2 passes, 23
// plus 2 is refused.
const QString kCroissant = QStringLiteral("641b2f6b-6a87-54fe-9a88-437b6c3ca3db");

// Builds a line the way a caller hands it to the sale. The total is the plain product, unrounded
// and without any discount, because a discount is set on the item afterwards. Tests that expect a
// discounted total therefore prove that DataService worked it out again: 2 × 110 goes in as 220
// and comes back as 176 under a 20 % promotion.
Item line(const QString &name, double quantity, double price, QStringList labels = {QStringLiteral("Ђ")},
          std::optional<QString> uuid = std::nullopt)
{
    Item item;
    item.name = name;
    item.quantity = quantity;
    item.unitPrice = price;
    item.labels = std::move(labels);
    item.articleUuid = std::move(uuid);
    item.totalAmount = quantity * price;
    return item;
}

// Starts from the default rights and overrides just the two that bill editing depends on, so a
// test can switch removing and price changing apart from each other. With both false,
// missingInvoiceEditRights() is expected to name exactly these two.
Cashier cashierWith(const QString &name, bool removeItems, bool changePrice)
{
    Cashier c;
    c.name = name;
    c.isAdmin = false;
    Json rights = Cashier::getDefaultAccessRights();
    rights["invoice"]["removeItems"] = removeItems;
    rights["invoice"]["changePrice"] = changePrice;
    c.accessRights = rights;
    return c;
}

// Runs the asynchronous addition to its end and gives its answer: true when the line reached the
// bill, false when a rule refused it. A refusal is thus an ordinary value that a test can compare.
bool add(Item item, bool replaceQuantity = false)
{
    return valueOf(DataService::instance()->addToInvoice(std::move(item), replaceQuantity));
}

// A task without a value, run to its end; what it throws fails the test.
void finish(QCoro::Task<> task)
{
    const Outcome<std::monostate> result = outcome(std::move(task));
    if (result.error)
        qFatal("the task threw");
}

// The promotion decision of a test: what the row asks for.
enum class Promo { None, Taken, Refused, Invalid };
// Read by the applier at the moment it is called, so a test can change the decision at any time
// without installing another applier. init() puts it back to None before each test and each data
// row.
Promo g_promo = Promo::None;
// Counts the calls of the applier, which lets a test prove that promotions were not even
// consulted, something the resulting line alone would not show.
int g_promoAsked = 0;
promotion_utils::Applier g_applier;

TaxRate rate(const QString &label, double percent)
{
    TaxRate r;
    r.label = label;
    r.rate = percent;
    return r;
}

// What a row of the addition table arranges before the croissant is added.
struct AddSetting
{
    // These are references to the test's own objects. Whatever a setup changes in the croissant,
    // such as making it unsellable, is seen by the addition that follows, since the item is copied
    // only when it is added.
    MemoryPreferences &prefs;
    DataService *ds;
    Item &croissant;
};
using AddSetup = std::function<void(AddSetting &)>;

// Same name, label and article as the croissant the table test adds later, so the price alone
// decides whether the two become one line. A failed QVERIFY returns from this helper only, not
// from the test, which is why the caller has to ask QTest::currentTestFailed() afterwards.
void addCroissant(double quantity, double price)
{
    QVERIFY(add(line(QStringLiteral("Кроасан"), quantity, price, {QStringLiteral("Ђ")}, kCroissant)));
}

// A line that can never merge with the croissant. Its 65.00 shows up in the expected payments, for
// example 220 + 65 = 285.
void addBread()
{
    QVERIFY(add(line(QStringLiteral("Хлеб"), 1, 65, {QStringLiteral("Е")}, kBread)));
}

// Selects which of the three DataService calls the shared journal test makes; the checks common to
// all three are written once there.
enum class JournalOp { Refund, Copy, Duplicate };

} // namespace

// The data tables carry these types through QVariant. The macro has to stand outside any
// namespace, hence after the unnamed one has closed.
Q_DECLARE_METATYPE(Promo)
Q_DECLARE_METATYPE(AddSetup)
Q_DECLARE_METATYPE(JournalOp)

class TstBillLines : public QObject
{
    Q_OBJECT

    StandinSession m_session;
    // Handed by address to every DataService that init() installs, so it has to stay alive for as
    // long as a service may read it. It is shared by all tests, and init() empties it.
    MemoryPreferences m_prefs;
    DataService *ds = nullptr;

    // The quantities in bill order. Comparing the whole list checks the number of lines, their
    // merging and their position at once: {3, 1} means a merged line on top of an untouched one.
    QList<double> lineQuantities() const
    {
        QList<double> out;
        for (const Item &i : ds->currentInvoice().items)
            out.append(i.quantity);
        return out;
    }

    // A receipt issued at the stand-in and read back from its journal.
    TransactionResponse journalEntry(const Invoice &bill)
    {
        // The bill goes through the real issuing path and is then fetched by its number, so the
        // entry has the shape the journal gives it. In particular, discounts are already folded
        // into the unit prices.
        const auto result = valueOf(PosMwUtils::printInvoice(bill, ds->issuingState(), std::nullopt,
                                                             std::nullopt, true, std::nullopt,
                                                             std::nullopt));
        // get_if gives null when the call ended in the other kind of result. The QVERIFY macros
        // return without a value and so cannot be used in a function that returns one; qFatal
        // stops the run instead.
        const auto *issued = std::get_if<InvoiceResult>(&result);
        if (!issued || !issued->invoiceNumber)
            qFatal("the stand-in did not fiscalise the bill");
        return valueOf(PosMwUtils::getTransaction(*issued->invoiceNumber));
    }

    // Stores of a bill into a position (not the clearing of one).
    int billStores() const
    {
        int n = 0;
        for (const StandinRequest &r : m_session.standin.receivedRequests()) {
            // The slash after "positions" keeps out the creation of a position, which is posted to
            // the bare path.
            if (r.method == "POST" && r.path.startsWith(u"positions/")) {
                const Json body = rec::parse(r.body);
                // The key is tested before it is read, and a bill counts only when it is sent as a
                // string. The comparison adds 1 or 0.
                n += body.contains("invoice") && body["invoice"].is_string();
            }
        }
        return n;
    }

    // The prefix also matches longer paths: "positions" covers creating a position as well as
    // storing into one, so a count of 0 rules out both.
    int requestsTo(const QByteArray &method, const QString &pathPrefix) const
    {
        int n = 0;
        for (const StandinRequest &r : m_session.standin.receivedRequests())
            n += r.method == method && r.path.startsWith(pathPrefix);
        return n;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The applier is a coroutine and captures nothing. State captured by a lambda belongs to
        // the lambda object, not to the coroutine's frame, and could be gone when the coroutine
        // resumes; the globals avoid that. The item is taken by value, so the coroutine changes
        // and returns its own copy.
        g_applier = [](Item item, double) -> QCoro::Task<std::optional<Item>> {
            ++g_promoAsked;
            switch (g_promo) {
            case Promo::None:
                break;
            case Promo::Taken: {
                ItemPromotion p;
                p.uuid = QStringLiteral("promo-1");
                p.name = QStringLiteral("Happy hour");
                item.promotion = p;
                // 20 % off 110 is 88 a piece, so the two croissants of the table come to 176.
                item.discount = 20;
                break;
            }
            case Promo::Refused:
                // An empty result means that the line is not to be added at all, unlike returning
                // the item unchanged, which adds it at its normal price.
                co_return std::nullopt;
            case Promo::Invalid:
                // An invalid promotion is offered but not taken: the line stays as it was.
                break;
            }
            co_return item;
        };
    }
    // QtTest calls this before every test function and again before every row of a data table, so
    // no row sees the bill, preferences, requests or promotion of the one before.
    void init()
    {
        m_session.standin.reset();
        for (const QString &key : m_prefs.keys())
            m_prefs.remove(key);
        // Grouping is on for every test, so equal lines merge unless the test turns it off, as the
        // "grouping off" row does. It is set before the service is built.
        m_prefs.setString(QStringLiteral("groupArticlesOnInvoice"), QStringLiteral("enabled"));
        // A new service replaces the one of the previous test. The pointer kept here is only
        // borrowed, so it must be taken anew each time; the applier and the cashier have to be
        // given again as well.
        ds = DataService::install(std::make_unique<DataService>(&m_prefs));
        ds->setPromotionApplier(g_applier);
        ds->signIn(cashierWith(QStringLiteral("Ана"), true, true));
        ds->clearInvoice();
        g_promo = Promo::None;
        g_promoAsked = 0;
    }

    // ---- adding lines ----

    void addToInvoiceFollowsTheSaleRules_data()
    {
        // The state column holds a function rather than a bill. It runs in the test itself, after
        // init() has installed the service for that row; while the table is being built there is
        // no such service to work on.
        QTest::addColumn<AddSetup>("state");    // the bill before the addition
        QTest::addColumn<Promo>("promo");
        QTest::addColumn<bool>("added");
        QTest::addColumn<QList<double>>("quantities");
        QTest::addColumn<double>("firstTotal");
        QTest::addColumn<double>("payment");
        QTest::addColumn<int>("notifications"); // one for a line that reached the bill
        QTest::addColumn<QString>("shown");     // toast or alert text key shown, "" for none

        using L = QList<double>;
        const AddSetup empty = [](AddSetting &) {};
        const AddSetup oneCroissant = [](AddSetting &) { addCroissant(1, 110); };
        const AddSetup croissantAt100 = [](AddSetting &) { addCroissant(1, 100); };
        // The first line is added while grouping is still on, and the preference changes
        // afterwards. It is therefore the setting at the time of the second addition that keeps
        // the equal lines apart.
        const AddSetup noGrouping = [](AddSetting &s) {
            addCroissant(1, 110);
            s.prefs.setString(QStringLiteral("groupArticlesOnInvoice"), QStringLiteral("disabled"));
        };
        // The order is reversed after the bread is on the bill, so the row shows where the next
        // line goes: the croissant lands above the bread.
        const AddSetup breadReversed = [](AddSetting &s) {
            addBread();
            s.ds->setReverseReceiptItems(true);
        };
        // The croissant stands first when bread is added below it, and the merged line is expected
        // first: 1 + 2 = 3 croissants, then the bread.
        const AddSetup croissantAndBreadReversed = [](AddSetting &s) {
            addCroissant(1, 110);
            addBread();
            s.ds->setReverseReceiptItems(true);
        };
        const AddSetup unsellable = [](AddSetting &s) { s.croissant.sellable = false; };
        // A refund takes goods back, so the article no longer being for sale must not block it.
        // The type is set before the addition because the check looks at the bill as it stands.
        const AddSetup unsellableRefund = [](AddSetting &s) {
            s.croissant.sellable = false;
            s.ds->bill()->setTransactionType(TransactionType::Refund);
        };
        const AddSetup readOnly = [](AddSetting &s) { s.ds->bill()->setReadOnly(true); };
        const AddSetup eInvoice = [](AddSetting &s) { s.ds->bill()->setEInvoiceMode(true); };
        // Two lines of the same article count together against its stock of 24.
        const auto stockCheck = [](double onBill) {
            // The count is captured by value, since the function runs long after stockCheck has
            // returned. The check is switched on last so that filling the bill is not itself
            // checked.
            return AddSetup([onBill](AddSetting &s) {
                addCroissant(onBill - 1, 110);
                addCroissant(1, 110);
                s.prefs.setString(QStringLiteral("inventoryCheck"), QStringLiteral("enabled"));
            });
        };
        // The discount is set on an empty bill, where there is no line to change yet. It stays as
        // the bill's default and reaches the line added later: 110 less 10 % is 99, twice 198.
        const AddSetup discount10 = [](AddSetting &s) { s.ds->calculateDiscount(10); };

        QTest::newRow("new line") << empty << Promo::None << true << L{2} << 220.0 << 220.0 << 1 << "";
        QTest::newRow("merge into the equal line") << oneCroissant << Promo::None << true << L{3} << 330.0
                                                   << 330.0 << 1 << "";
        // The old line keeps its 100, and the new one brings 2 × 110, so the payment is 320.
        // Merging would have silently repriced one of them.
        QTest::newRow("other price is a new line") << croissantAt100 << Promo::None << true << L{1, 2}
                                                   << 100.0 << 320.0 << 1 << "";
        QTest::newRow("grouping off") << noGrouping << Promo::None << true << L{1, 2}
                                      << 110.0 << 330.0 << 1 << "";
        QTest::newRow("reversed: new line on top") << breadReversed << Promo::None << true << L{2, 1}
                                                   << 220.0 << 285.0 << 1 << "";
        QTest::newRow("reversed: merged line moves up") << croissantAndBreadReversed << Promo::None
                                                        << true << L{3, 1} << 330.0 << 395.0 << 1 << "";
        QTest::newRow("unsellable on a sale") << unsellable << Promo::None << false << L{} << 0.0 << 0.0
                                              << 0 << "articleNotSellable";
        QTest::newRow("unsellable on a refund") << unsellableRefund << Promo::None << true << L{2}
                                                << 220.0 << 220.0 << 1 << "";
        QTest::newRow("read-only bill") << readOnly << Promo::None << false << L{} << 0.0 << 0.0 << 0
                                        << "readOnlyInvoice";
        QTest::newRow("e-invoice without tax category") << eInvoice << Promo::None << false << L{} << 0.0
                                                        << 0.0 << 0 << "eInvoice_articleCategory";
        // 23 on the bill and 2 more make 25, above the stock of 24. The refusal leaves the bill at
        // 23 × 110 = 2530 and sends no notification.
        QTest::newRow("out of stock") << stockCheck(23) << Promo::None << false << L{23}
                                      << 2530.0 << 2530.0 << 0 << "inventoryError";
        // 22 + 2 is exactly 24: the limit itself is still allowed. The merged line comes to 24 ×
        // 110 = 2640.
        QTest::newRow("within stock") << stockCheck(22) << Promo::None << true << L{24}
                                      << 2640.0 << 2640.0 << 1 << "";
        QTest::newRow("promotion taken") << empty << Promo::Taken << true << L{2} << 176.0 << 176.0 << 1
                                         << "";
        QTest::newRow("promotion refused") << empty << Promo::Refused << false << L{} << 0.0 << 0.0 << 0
                                           << "";
        QTest::newRow("invalid promotion not taken") << empty << Promo::Invalid << true << L{2} << 220.0
                                                     << 220.0 << 1 << "";
        QTest::newRow("default discount") << discount10 << Promo::None << true << L{2} << 198.0 << 198.0
                                          << 1 << "";
        // Only the 20 % of the promotion counts, giving 176. Adding the 10 % of the bill on top
        // would give 154, and the default alone 198.
        QTest::newRow("promotion wins over the default discount") << discount10 << Promo::Taken << true
                                                                  << L{2} << 176.0 << 176.0 << 1 << "";
    }
    void addToInvoiceFollowsTheSaleRules()
    {
        QFETCH(AddSetup, state);
        QFETCH(Promo, promo);
        QFETCH(bool, added);
        QFETCH(QList<double>, quantities);
        QFETCH(double, firstTotal);
        QFETCH(double, payment);
        QFETCH(int, notifications);
        QFETCH(QString, shown);

        Item croissant = line(QStringLiteral("Кроасан"), 2, 110, {QStringLiteral("Ђ")}, kCroissant);
        AddSetting setting{m_prefs, ds, croissant};
        state(setting);
        // The setup functions use QVERIFY inside helpers, whose failure does not stop this
        // function. Without this test the row would go on with a bill that was never arranged.
        if (QTest::currentTestFailed())
            return;
        // The decision is set only after the setup has run; lines put on the bill beforehand pass
        // the applier with None and keep their plain price.
        g_promo = promo;

        ScriptedUiBridge ui;
        // Created after the setup, so the notifications of the prepared lines are not counted,
        // only those of the one addition under test.
        QSignalSpy changed(ds, &DataService::changed);
        QCOMPARE(add(croissant), added);

        QCOMPARE(lineQuantities(), quantities);
        // first() must not be called on an empty list, and the refused rows leave an empty bill
        // behind. The payment is checked regardless, because even an empty bill carries one
        // payment of 0.
        if (!quantities.isEmpty())
            QCOMPARE(ds->currentInvoice().items.first().totalAmount, firstTotal);
        QCOMPARE(ds->currentInvoice().payment.size(), 1);
        QCOMPARE(ds->currentInvoice().payment.first().amount, payment);
        QCOMPARE(changed.count(), notifications);
        // Whether a message comes as a toast or an alert is not the point here, so both are
        // gathered. Comparing the full list also catches a message shown twice.
        QStringList texts = ui.texts(ScriptedUiBridge::Kind::Toast) + ui.texts(ScriptedUiBridge::Kind::Alert);
        if (shown.isEmpty())
            QVERIFY2(texts.isEmpty(), qPrintable(texts.join(u'|')));
        else
            QCOMPARE(texts, QStringList{l10n::tr(shown, {{QStringLiteral("p"), shown == u"inventoryError"
                                                                                  ? QStringLiteral("24")
                                                                                  : QStringLiteral("Кроасан")}})});
    }

    void addToInvoiceMergesByExactEquality()
    {
        // Two additions of 1.5 with a discount: one line of 3 whose amounts are those of 3.
        Item item = line(QStringLiteral("Сок"), 1.5, 99.99);
        item.discount = 10;
        QVERIFY(add(item));
        QVERIFY(add(item));
        QCOMPARE(ds->currentInvoice().items.size(), 1);
        const Item &merged = ds->currentInvoice().items.first();
        QCOMPARE(merged.quantity, 3.0);
        // 99.99 less 10 % is 89.99 a piece, and 3 × 89.99 is 269.97. Adding up two rounded halves
        // would miss it: 1.5 × 89.99 is 134.985, which has no exact value in two decimals.
        QCOMPARE(merged.totalAmount, 269.97); // 3 × 89.99
        QCOMPARE(merged.discountAmount, 30.0);
        // Other labels make another line.
        QVERIFY(add(line(QStringLiteral("Сок"), 1, 99.99, {QStringLiteral("Ђ"), QStringLiteral("А")})));
        QCOMPARE(ds->currentInvoice().items.size(), 2);
    }

    // Editing a line goes through the same call as adding one, but with replaceQuantity set: the
    // new quantity takes the place of the old. Sellability, promotion and default discount were
    // settled when the line was first added and must not be applied again, while the stock still
    // counts.
    void replaceQuantitySkipsSaleChecksAndCountsTheLineOnce()
    {
        m_prefs.setString(QStringLiteral("inventoryCheck"), QStringLiteral("enabled"));
        QVERIFY(add(line(QStringLiteral("Кроасан"), 20, 110, {QStringLiteral("Ђ")}, kCroissant)));
        // The first addition has already asked the applier, so the count starts again here.
        g_promoAsked = 0;
        // Stock 24, the line holds 20: putting back 24 needs 24 + 20 − 20.
        Item edited = line(QStringLiteral("Кроасан"), 24, 110, {QStringLiteral("Ђ")}, kCroissant);
        // The bill is an ordinary sale, so a normal addition of this item would be refused; the
        // default discount set next would likewise show up on the line if it were applied.
        edited.sellable = false;
        ds->bill()->setDefaultDiscount(10);
        QVERIFY(add(edited, true));
        QCOMPARE(lineQuantities(), QList<double>{24});
        QCOMPARE(ds->currentInvoice().items.first().discount, 0.0);
        QCOMPARE(g_promoAsked, 0);
    }

    // When the stock cannot be read, the sale treats the article as having none: the line is
    // refused and the message names 0. This holds for a server error as well as for an unknown
    // article.
    void stockLookupFailureRefusesWithZero()
    {
        ScriptedUiBridge ui;
        m_prefs.setString(QStringLiteral("inventoryCheck"), QStringLiteral("enabled"));
        m_session.fault(QStringLiteral("articles/") + kBread, "GET", 500);
        QVERIFY(!add(line(QStringLiteral("Хлеб"), 1, 65, {QStringLiteral("Е")}, kBread)));
        QCOMPARE(ui.texts(ScriptedUiBridge::Kind::Toast),
                 QStringList{l10n::tr(QStringLiteral("inventoryError"), {{QStringLiteral("p"), QStringLiteral("0")}})});
        // With the dialog preference the same error is an alert.
        m_prefs.setString(QStringLiteral("showArticleErrorDialog"), QStringLiteral("enabled"));
        m_session.fault(QStringLiteral("articles/") + kBread, "GET", 404);
        QVERIFY(!add(line(QStringLiteral("Хлеб"), 1, 65, {QStringLiteral("Е")}, kBread)));
        QCOMPARE(ui.requests(ScriptedUiBridge::Kind::Alert).size(), 1);
    }

    void mergeAfterStockLookupUsesTheBillAsItIsThen()
    {
        // The equal line is removed while the addition waits for the stock: the addition
        // must not merge into whatever now stands at that place.
        QVERIFY(add(line(QStringLiteral("Кроасан"), 1, 110, {QStringLiteral("Ђ")}, kCroissant)));
        // Added without an article identifier and before the check is switched on, so the only
        // lookup in this test is that of the croissant.
        QVERIFY(add(line(QStringLiteral("Хлеб"), 1, 65, {QStringLiteral("Е")})));
        m_prefs.setString(QStringLiteral("inventoryCheck"), QStringLiteral("enabled"));
        // No error status is given, so the lookup succeeds, only later. The delay opens the gap in
        // which the bill can change.
        m_session.fault(QStringLiteral("articles/") + kCroissant, "GET", std::nullopt, std::nullopt, 150);
        QCoro::Task<bool> pending
            = ds->addToInvoice(line(QStringLiteral("Кроасан"), 1, 110, {QStringLiteral("Ђ")}, kCroissant));
        ds->removeItemFromInvoice(0);
        QVERIFY(valueOf(std::move(pending)));
        // Merging by the remembered index 0 would have raised the bread to 2. Instead the
        // croissant is looked for again, not found, and added as a new line at the end.
        QCOMPARE(ds->currentInvoice().items.size(), 2);
        QCOMPARE(ds->currentInvoice().items.at(0).name, QStringLiteral("Хлеб"));
        QCOMPARE(ds->currentInvoice().items.at(0).quantity, 1.0);
        QCOMPARE(ds->currentInvoice().items.at(1).name, QStringLiteral("Кроасан"));
        QCOMPARE(ds->currentInvoice().items.at(1).quantity, 1.0);
    }

    void removingTheLastLineResetsOnlyASale_data()
    {
        QTest::addColumn<bool>("refund");
        QTest::addColumn<bool>("final");
        QTest::addColumn<TransactionType>("typeAfter");
        QTest::newRow("sale") << false << false << TransactionType::Sale;
        QTest::newRow("refund") << true << false << TransactionType::Refund;
        QTest::newRow("final receipt") << false << true << TransactionType::Sale;
    }
    void removingTheLastLineResetsOnlyASale()
    {
        QFETCH(bool, refund);
        QFETCH(bool, final);
        QFETCH(TransactionType, typeAfter);
        QVERIFY(add(line(QStringLiteral("Сок"), 1, 50)));
        QVERIFY(add(line(QStringLiteral("Чај"), 1, 30)));
        if (refund)
            ds->bill()->setTransactionType(TransactionType::Refund);
        // The refund type and the final flag describe what kind of bill this is and must survive
        // when the last line goes.
        ds->bill()->setFinalInvoice(final);
        // Index 0 is removed twice: the lines close up after the first removal, so the second one
        // hits the remaining tea of 30.
        ds->removeItemFromInvoice(0);
        QCOMPARE(ds->currentInvoice().payment.first().amount, 30.0);
        QSignalSpy changed(ds, &DataService::changed);
        ds->removeItemFromInvoice(0);
        QVERIFY(ds->currentInvoice().items.isEmpty());
        QCOMPARE(ds->currentInvoice().transactionType, typeAfter);
        QCOMPARE(ds->bill()->finalInvoice(), final);
        QVERIFY(changed.count() >= 1);
        ds->removeItemFromInvoice(5); // out of range: nothing
    }

    // ---- rights ----

    void rights_data()
    {
        QTest::addColumn<int>("cashier");   // 0 none, 1 without rights, 2 with rights
        QTest::addColumn<int>("temporary"); // the same
        QTest::addColumn<bool>("canRemove");
        QTest::newRow("nobody signed in: fails closed") << 0 << 0 << false;
        QTest::newRow("cashier with the right") << 2 << 0 << true;
        QTest::newRow("cashier without") << 1 << 0 << false;
        QTest::newRow("temporary cashier wins") << 1 << 2 << true;
        // A right held by either of the two is enough: the temporary cashier can add rights but
        // does not take away those of the cashier.
        QTest::newRow("temporary without, cashier with") << 2 << 1 << true;
    }
    void rights()
    {
        QFETCH(int, cashier);
        QFETCH(int, temporary);
        QFETCH(bool, canRemove);
        ds->signIn(cashier ? std::optional(cashierWith(QStringLiteral("Ана"), cashier == 2, cashier == 2))
                               : std::nullopt);
        if (temporary)
            ds->setTemporaryCashier(cashierWith(QStringLiteral("Шеф"), temporary == 2, temporary == 2));
        QVERIFY(add(line(QStringLiteral("Сок"), 1, 50)));
        QCOMPARE(ds->canRemoveItems(), canRemove);
        QCOMPARE(ds->canChangePrice(), canRemove);
        QCOMPARE(ds->canDiscardInvoice(), canRemove);
        // Asking for somebody else's sign-in makes sense exactly when the rights are lacking, so
        // this is the opposite of the others in every row.
        QCOMPARE(ds->canRequestInvoiceEdit(), !canRemove);
        // Rights of the temporary cashier are forgotten with the next bill.
        ds->clearInvoice();
        QVERIFY(!ds->temporaryCashier());
        QVERIFY(ds->canDiscardInvoice()); // an empty bill may always be discarded
    }

    void missingRightOffersTheAuthorisedSignIn()
    {
        ds->signIn(cashierWith(QStringLiteral("Ана"), false, false));
        QVERIFY(add(line(QStringLiteral("Сок"), 1, 50)));
        QCOMPARE(ds->missingInvoiceEditRights(), (QStringList{"removeItems", "changePrice"}));
        ScriptedUiBridge ui;
        ui.answerAlert(true);
        ui.onTemporaryLogin = [this] { ds->setTemporaryCashier(cashierWith(QStringLiteral("Шеф"), true, true)); };
        // The check answers false at once and does not wait for the alert. The sign-in follows
        // through the event loop, so the cashier has to ask for the removal again afterwards.
        QVERIFY(!ds->checkCanRemoveItems());
        QTRY_VERIFY(ds->temporaryCashier());
        const auto alerts = ui.requests(ScriptedUiBridge::Kind::Alert);
        QCOMPARE(alerts.size(), 1);
        QCOMPARE(alerts.first().alert.message, l10n::tr(QStringLiteral("removeItemsNotAllowed")));
        QCOMPARE(alerts.first().alert.actionText, l10n::tr(QStringLiteral("authorizedPersonLogin")));
        QVERIFY(ds->checkCanRemoveItems());
        // A price typed as 12.004 for 12.00 is the same price; any price for a price of 0.
        ds->setTemporaryCashier(std::nullopt);
        Article article;
        article.price = 12;
        QVERIFY(ds->checkArticlePrice(article, 12.004));
        article.price = 0;
        QVERIFY(ds->checkArticlePrice(article, 55));
        article.price = 12;
        article.priceLocked = true;
        QVERIFY(!ds->checkArticlePrice(article, 13));
        QCOMPARE(ui.requests(ScriptedUiBridge::Kind::Alert).last().alert.message,
                 l10n::tr(QStringLiteral("priceLockedError")));
    }

    // ---- whole-bill discount and tax removal ----

    void wholeBillDiscountKeepsTheSinglePaymentRight()
    {
        Item item = line(QStringLiteral("Сок"), 3, 99.99);
        QVERIFY(add(item));
        // The promotion is put on by setLine(), past the applier, so that the whole-bill discount
        // has one to remove.
        Item promoted = ds->currentInvoice().items.at(0);
        promoted.promotion = ItemPromotion{QStringLiteral("p"), {}, {}, 0};
        ds->bill()->setLine(0, promoted);
        QSignalSpy changed(ds, &DataService::changed);
        ds->calculateDiscount(10);
        const Item &l = ds->currentInvoice().items.first();
        QCOMPARE(l.discount, 10.0);
        QVERIFY(!l.promotion);
        // Each piece is rounded before multiplying: 99.99 less 10 % gives 89.99, three times
        // 269.97, and the discount is the rest up to 299.97. The single payment has to follow to
        // the cent.
        QCOMPARE(l.totalAmount, 269.97);
        QCOMPARE(l.discountAmount, 30.0);
        QCOMPARE(ds->currentInvoice().payment.first().amount, 269.97);
        QVERIFY(changed.count() >= 1);
        // 0 takes the discount off again and restores the full 3 × 99.99, which shows that the
        // unit price was not overwritten by the first call.
        ds->calculateDiscount(0);
        QCOMPARE(ds->bill()->defaultDiscount(), 0.0);
        QCOMPARE(ds->currentInvoice().items.first().totalAmount, 299.97);
        QCOMPARE(ds->currentInvoice().payment.first().amount, 299.97);
    }

    void taxRemovalKeepsTheDiscountInTheTotal()
    {
        Status status;
        TaxRateGroup group;
        TaxCategory vat;
        vat.taxRates = {rate(QStringLiteral("А"), 20), rate(QStringLiteral("Б"), 10)};
        TaxCategory exempt;
        exempt.taxRates = {rate(QStringLiteral("В"), 0)};
        group.taxCategories = {vat, exempt};
        status.currentTaxRates = group;
        ds->setLpfrStatus(status);

        QVERIFY(add(line(QStringLiteral("Сок"), 2, 120, {QStringLiteral("А")})));
        Item discounted = line(QStringLiteral("Вино"), 3, 120, {QStringLiteral("Б"), QStringLiteral("А")});
        discounted.discount = 10;
        QVERIFY(add(discounted));
        QVERIFY(add(line(QStringLiteral("Хлеб"), 1, 50, {QStringLiteral("В")})));
        // This label is in no tax category, so there is no rate to take out and the line keeps
        // both its price and its label.
        QVERIFY(add(line(QStringLiteral("Страно"), 1, 70, {QStringLiteral("Ж")})));
        ds->removeTaxFromArticles();
        const auto &items = ds->currentInvoice().items;
        // The tax is contained in the price, so it is divided out: 120 / 1.20 = 100. Subtracting
        // 20 % would give 96.
        QCOMPARE(items[0].unitPrice, 100.0);
        QCOMPARE(items[0].labels, QStringList{"В"});
        QCOMPARE(items[0].totalAmount, 200.0);
        // B and A: the rate of A, the first of the flat list among its labels.
        QCOMPARE(items[1].unitPrice, 100.0);
        QCOMPARE(items[1].discount, 10.0);
        QCOMPARE(items[1].totalAmount, 270.0); // 3 × 90.00, the discount kept
        QCOMPARE(items[1].discountAmount, 30.0);
        QCOMPARE(items[2].unitPrice, 50.0);
        QCOMPARE(items[3].unitPrice, 70.0);
        QCOMPARE(items[3].labels, QStringList{"Ж"});
        QCOMPARE(ds->currentInvoice().payment.first().amount, 200.0 + 270 + 50 + 70);

        // Without a zero rate nothing changes and nothing is notified.
        exempt.taxRates = {rate(QStringLiteral("В"), 5)};
        group.taxCategories = {vat, exempt};
        status.currentTaxRates = group;
        ds->setLpfrStatus(status);
        QSignalSpy changed(ds, &DataService::changed);
        ds->removeTaxFromArticles();
        QCOMPARE(changed.count(), 0);
    }

    // ---- refund, copy, duplicate ----

    void journalEntryBecomesABillOfItsOwn_data()
    {
        QTest::addColumn<JournalOp>("operation");
        QTest::newRow("refund") << JournalOp::Refund;
        QTest::newRow("copy") << JournalOp::Copy;
        QTest::newRow("duplicate") << JournalOp::Duplicate;
    }
    void journalEntryBecomesABillOfItsOwn()
    {
        QFETCH(JournalOp, operation);
        Invoice bill = Invoice::newBill();
        bill.cashier = QStringLiteral("Ана");
        Item croissant = line(QStringLiteral("Кроасан"), 2, 99.99, {QStringLiteral("Ђ")}, kCroissant);
        croissant.discount = 15;
        croissant.totalAmount = 169.98; // 2 × 84.99
        bill.items = {croissant};
        bill.payment = {Payment{100, PaymentType::Card}, Payment{69.98, PaymentType::Cash}};
        const TransactionResponse entry = journalEntry(bill);
        QCOMPARE(entry.invoiceRequest.items.first().unitPrice, 84.99); // folded when issued
        const TransactionResponse before = entry;

        QSignalSpy changed(ds, &DataService::changed);
        switch (operation) {
        case JournalOp::Refund:
            ds->refundInvoice(entry);
            break;
        case JournalOp::Copy:
            ds->copyInvoice(entry);
            break;
        case JournalOp::Duplicate:
            finish(ds->duplicateInvoice(entry));
            break;
        }
        // Read right after the operation: turning a journal entry into the current bill does not
        // emit changed.
        QCOMPARE(changed.count(), 0);

        const Invoice &now = ds->currentInvoice();
        QCOMPARE(now.items.size(), 1);
        // The journal holds only the folded price of 84.99 and the discount of 15 %, so the
        // original price is worked back: 84.99 / 0.85 = 99.988, rounded to 99.99. Without this the
        // discount would be taken off twice.
        QCOMPARE(now.items.first().unitPrice, 99.99); // 84.99 / 0.85, to 2 decimals
        QCOMPARE(now.items.first().totalAmount, 169.98);
        if (operation == JournalOp::Refund) {
            QCOMPARE(now.transactionType, TransactionType::Refund);
            QCOMPARE(now.referentDocumentNumber, entry.invoiceResponse.invoiceNumber);
            QVERIFY(!now.dateAndTimeOfIssue);
            // The card and cash payments of the original become one cash payment over the whole
            // amount, since init() has left no payment preferences. A copy keeps both payments.
            QCOMPARE(now.payment.size(), 1);
            QCOMPARE(now.payment.first().paymentType, PaymentType::Cash);
            QCOMPARE(now.payment.first().amount, 169.98);
        } else if (operation == JournalOp::Copy) {
            QCOMPARE(now.invoiceType, InvoiceType::Copy);
            QCOMPARE(now.referentDocumentNumber, entry.invoiceResponse.invoiceNumber);
            QCOMPARE(now.payment.size(), 2);
            QVERIFY(ds->bill()->advancePaidMap());
        } else {
            QCOMPARE(now.invoiceType, InvoiceType::Normal);
            // The line was issued without a tax category, so the value has been filled in while
            // duplicating.
            QCOMPARE(now.items.first().taxCategory, std::optional<QString>(QStringLiteral("S")));
        }
        // Editing the bill leaves the journal entry as it was.
        Item edited = now.items.first();
        edited.quantity = 7;
        edited.labels.append(QStringLiteral("А"));
        ds->bill()->setLine(0, edited);
        QCOMPARE(entry.invoiceRequest.items.first().quantity, before.invoiceRequest.items.first().quantity);
        QCOMPARE(entry.invoiceRequest.items.first().labels, before.invoiceRequest.items.first().labels);
    }

    void refundPaymentFollowsThePreferences()
    {
        // The entry is put together by hand and never issued, which allows a voucher payment and
        // original items to be set freely.
        Invoice bill = Invoice::newBill();
        bill.items = {line(QStringLiteral("Сок"), 1, 50)};
        bill.payment = {Payment{50, PaymentType::Voucher}};
        TransactionResponse entry;
        entry.invoiceRequest = bill;
        // The voucher of the original is not among the allowed types, and the default of 2 stands
        // for card; the refund is therefore paid back by card.
        m_prefs.setStringList(QStringLiteral("allowedPaymentTypes"), {QStringLiteral("2")});
        m_prefs.setInt(QStringLiteral("defaultPaymentType"), 2);
        ds->refundInvoice(entry);
        QCOMPARE(ds->currentInvoice().payment.first().paymentType, PaymentType::Card);
        // With this preference the type of the original payment is kept, even though the allowed
        // types still leave the voucher out.
        m_prefs.setString(QStringLiteral("refundCopyPaymentType"), QStringLiteral("enabled"));
        ds->refundInvoice(entry);
        QCOMPARE(ds->currentInvoice().payment.first().paymentType, PaymentType::Voucher);
        // Original items take the place of those in the request and are used as they are. The 50 %
        // on the request line must not be worked back into their price, which would turn 30 into
        // 60.
        entry.originalItems = QList<Item>{line(QStringLiteral("Чај"), 1, 30)};
        entry.invoiceRequest.items.first().discount = 50;
        ds->refundInvoice(entry);
        QCOMPARE(ds->currentInvoice().items.first().name, QStringLiteral("Чај"));
        QCOMPARE(ds->currentInvoice().items.first().unitPrice, 30.0);
    }

    // ---- table positions ----

    void positionStoresReloadsAndCloses()
    {
        m_prefs.setString(QStringLiteral("openAccounts"), QStringLiteral("enabled"));
        // Starts from no positions at all, so that selecting a default has to try to create one.
        for (const Position &p : valueOf(PosMwUtils::getPositions()))
            QVERIFY(valueOf(PosMwUtils::deletePosition(*p.id)));
        // No positions and the creation fails: -1 is stored and nothing is selected.
        m_session.fault(QStringLiteral("positions"), "POST", 500);
        finish(ds->selectDefaultPosition());
        QCOMPARE(m_prefs.getInt(QStringLiteral("defaultHorecaPosition")), std::optional<qint64>(-1));
        QVERIFY(!ds->currentPosition());

        // The first position of the middleware becomes the default.
        Position table;
        table.position = 1;
        table.name = QStringLiteral("Сто 1");
        const std::optional<Position> created = valueOf(PosMwUtils::addPosition(table));
        QVERIFY(created && created->id);
        const qint64 id = *created->id;
        finish(ds->selectDefaultPosition());
        QTRY_VERIFY(!ds->savedPositionId()); // the new bill's clearing has been answered
        QVERIFY(ds->currentPosition() && ds->currentPosition()->id == id);
        QCOMPARE(m_prefs.getInt(QStringLiteral("defaultHorecaPosition")), std::optional<qint64>(id));

        Item croissant = line(QStringLiteral("Кроасан"), 2, 110, {QStringLiteral("Ђ")}, kCroissant);
        croissant.priceLocked = true; // as the catalogue has it: not locked
        croissant.sellable = false;
        croissant.taxCategory = std::nullopt;
        // The type has to be set before the line is added, because a sale would refuse it.
        ds->bill()->setTransactionType(TransactionType::Refund); // accepts the unsellable line
        QVERIFY(add(croissant));
        finish(ds->updatePositionInvoice());
        finish(ds->updatePositionInvoice()); // nothing changed: no second call
        QCOMPARE(billStores(), 1);

        // Reloaded: the lines get their price lock, sellability and tax category back.
        finish(ds->selectPosition(id));
        // The line went in locked, unsellable and without a tax category. The values found after
        // reloading are the catalogue's, so they were looked up anew and not taken from the stored
        // bill.
        QCOMPARE(ds->currentInvoice().items.size(), 1);
        const Item &back = ds->currentInvoice().items.first();
        QCOMPARE(back.priceLocked, std::optional<bool>(false));
        QVERIFY(back.sellable);
        QCOMPARE(back.taxCategory, std::optional<QString>(QStringLiteral("S")));

    }

    void failedSaveNeverMakesASecondPosition()
    {
        // Positions are used only with this preference on; horecaOffDoesNothingWithPositions()
        // covers the case without it.
        m_prefs.setString(QStringLiteral("openAccounts"), QStringLiteral("enabled"));
        Position table;
        table.position = 3;
        table.name = QStringLiteral("Сто 3");
        table.color = QStringLiteral("ffaaaaaa");
        const std::optional<Position> created = valueOf(PosMwUtils::addPosition(table));
        QVERIFY(created && created->id);
        finish(ds->selectPosition(created->id));
        QTRY_VERIFY(!ds->savedPositionId()); // the new bill's clearing has been answered
        // Counted after the table has been created and selected. Any further position would mean
        // that a failed store was mistaken for a missing one.
        const int before = int(valueOf(PosMwUtils::getPositions()).size());

        QVERIFY(add(line(QStringLiteral("Сок"), 1, 50)));
        const QString path = QStringLiteral("positions/%1").arg(*created->id);
        m_session.fault(path, "POST", 500);
        finish(ds->updatePositionInvoice());
        QCOMPARE(valueOf(PosMwUtils::getPositions()).size(), before); // no new position
        // The next store tries again and succeeds, still one position for the table.
        finish(ds->updatePositionInvoice());
        const std::optional<Position> stored = valueOf(PosMwUtils::getPosition(*created->id));
        QVERIFY(stored && stored->invoice);
        QCOMPARE(invoiceFromJson(stored->invoice->toUtf8()).items.size(), 1);
        QCOMPARE(valueOf(PosMwUtils::getPositions()).size(), before);

        // A store asked while a failing one is still on its way waits for its answer and
        // sends the bill again: a table switch right then must not take it as stored.
        QVERIFY(add(line(QStringLiteral("Вода"), 1, 40)));
        m_session.fault(path, "POST", 500, std::nullopt, 200);
        // The first store runs on its own and is still waiting for its delayed failure when the
        // second is asked for. Awaiting it here would put the two one after the other and miss the
        // overlap.
        async::startDetached(ds->updatePositionInvoice(), QStringLiteral("the first store"));
        finish(ds->updatePositionInvoice());
        const std::optional<Position> again = valueOf(PosMwUtils::getPosition(*created->id));
        QVERIFY(again && again->invoice);
        // Both lines have arrived, the juice and the water. Had the second call taken the first
        // for a success and skipped sending, the table would still hold one.
        QCOMPARE(invoiceFromJson(again->invoice->toUtf8()).items.size(), 2);

        // Closing the named table empties it and keeps it selected.
        QVERIFY(valueOf(ds->closePosition()));
        QCOMPARE(ds->currentPosition()->id, created->id);
        const std::optional<Position> emptied = valueOf(PosMwUtils::getPosition(*created->id));
        QVERIFY(emptied && !emptied->invoice);
    }

    void horecaOffDoesNothingWithPositions()
    {
        QVERIFY(add(line(QStringLiteral("Сок"), 1, 50)));
        finish(ds->selectDefaultPosition());
        finish(ds->updatePositionInvoice());
        QVERIFY(!ds->currentPosition());
        // false says that no position was closed, yet the bill in hand is emptied all the same.
        QVERIFY(!valueOf(ds->closePosition()));
        QVERIFY(ds->currentInvoice().items.isEmpty());
        QCOMPARE(requestsTo("POST", QStringLiteral("positions")), 0);
    }
};

// Runs the tests with an event loop but without a GUI, which is enough because the messages go to
// the scripted bridge. The .moc file has to be included after the class, since Q_OBJECT is used in
// a source file here.
QTEST_GUILESS_MAIN(TstBillLines)
#include "tst_bill_lines.moc"
