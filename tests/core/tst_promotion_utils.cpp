/*
 * Drives the promotion decision for one bill line against a scripted promotion source and a
 * scripted UI, then checks the discount, the attached promotion, the dialogs raised and the asks
 * made. offered() plays the source: it logs the ask in g_asked, then answers with g_offered or
 * throws when g_fail is set. init() resets these three and installs the source before each test or
 * data row. Answers for the UI must be queued before apply(), which blocks until the decision is
 * made. The later tests go through DataService, or ask for the answer ahead of the line.
 */
#include "core/localization/localization.h"
#include "core/services/data_service.h"
#include "support/scripted_ui_bridge.h"
#include "core/rules/promotion_utils.h"

#include <QTest>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

#include <stdexcept>

using Kind = ScriptedUiBridge::Kind;

namespace {

// What the stand-in for the middleware answers, and what it was asked.
QList<ArticlePromotion> g_offered;
bool g_fail = false;
// One entry per ask, in order, written as uuid@price: a-1@250.
QStringList g_asked;

// Holds the middleware's answers back until opened.
class Gate : public QObject
{
    Q_OBJECT
public:
    bool open = true;
Q_SIGNALS:
    void opened();
};
// Not owned. Null means answers are not held back; it must be null again before the Gate it points
// to is destroyed.
Gate *g_gate = nullptr;

QCoro::Task<QList<ArticlePromotion>> offered(QString articleUuid, double unitPrice)
{
    // Logged before the gate and the failure check, so an ask counts while its answer is pending
    // and when it ends in an exception. A whole price gets no decimals: 1000.0 is written as 1000.
    g_asked << articleUuid + u'@' + QString::number(unitPrice);
    if (g_gate && !g_gate->open)
        co_await qCoro(g_gate, &Gate::opened);
    // Read after the wait, so the flag's value when the gate opens decides.
    if (g_fail)
        throw std::runtime_error("connection refused");
    // A copy: co_return moves from what it is given.
    QList<ArticlePromotion> answer = g_offered;
    co_return answer;
}

// Reckons with a unit price of 1000. percent and amountOff are not derived from each other, so the
// caller must pass a matching pair, such as 15 and 150.
ArticlePromotion promotion(const QString &name, double percent, double amountOff, bool valid = true,
                           const QString &type = QStringLiteral("PERCENT"), double value = 0)
{
    ArticlePromotion p;
    p.uuid = name.toLower() + QStringLiteral("-uuid");
    p.name = name;
    p.discountType = type;
    // Zero stands for not given: the value then equals the percentage, as fits PERCENT. An AMOUNT
    // promotion passes its own.
    p.discountValue = value == 0 ? percent : value;
    p.discountPercent = percent;
    p.discountAmount = amountOff;
    p.targetPrice = 1000 - amountOff;
    p.valid = valid;
    return p;
}

Item line(double unitPrice = 1000)
{
    Item item = Item::blank();
    item.name = QStringLiteral("Кафа /kom");
    item.articleUuid = QStringLiteral("a-1");
    item.unitPrice = unitPrice;
    item.quantity = 1;
    return item;
}

// An empty result means the line is not to be added; a line added without a promotion comes back
// as an item whose promotion is unset.
std::optional<Item> apply(Item item, double billDiscount)
{
    return QCoro::waitFor(promotion_utils::applyPromotion(std::move(item), billDiscount));
}

QString billRow(double percent)
{
    return l10n::tr("invoiceDiscountOption", {{"p", QString::number(percent) + u'%'}});
}

} // namespace

class TestPromotionUtils : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void noPromotionAddsLineUnchanged();
    void failedRequestCountsAsNone();
    void singlePromotionWithoutBillDiscountIsTakenAtOnce();
    void invalidPromotionAsksToAddWithout_data();
    void invalidPromotionAsksToAddWithout();
    void pickerRowsPlaceBillDiscount_data();
    void pickerRowsPlaceBillDiscount();
    void pickerChoice_data();
    void pickerChoice();
    void withoutBridgeThePickerIsSkipped();
    void titles_data();
    void titles();
    void aStatesApplierReplacesTheWholeDecision();
    void anAnswerAskedAheadServesItsLineOnce_data();
    void anAnswerAskedAheadServesItsLineOnce();
    void aLineWaitsForTheAnswerOnItsWay_data();
    void aLineWaitsForTheAnswerOnItsWay();
};

void TestPromotionUtils::init()
{
    g_offered.clear();
    g_fail = false;
    g_asked.clear();
    promotion_utils::setPromotionSource(&offered);
}

void TestPromotionUtils::cleanup()
{
    promotion_utils::setPromotionSource({});
}

void TestPromotionUtils::noPromotionAddsLineUnchanged()
{
    ScriptedUiBridge ui;
    // The bill discount of 10 is not written to the line and opens no picker, as there is no
    // promotion to weigh it against.
    const std::optional<Item> added = apply(line(250), 10);
    QVERIFY(added);
    QCOMPARE(added->discount, 0.0);
    QVERIFY(!added->promotion);
    QCOMPARE(g_asked, QStringList{"a-1@250"});
    QVERIFY(ui.requests().isEmpty());
}

void TestPromotionUtils::failedRequestCountsAsNone()
{
    ScriptedUiBridge ui;
    g_fail = true;
    // Would give 10 % if it got through. Discount 0 therefore shows that the exception was taken
    // as no promotion and did not reach the caller.
    g_offered = {promotion("A", 10, 100)};
    const std::optional<Item> added = apply(line(), 0);
    QVERIFY(added);
    QVERIFY(!added->promotion);
    QCOMPARE(added->discount, 0.0);
}

void TestPromotionUtils::singlePromotionWithoutBillDiscountIsTakenAtOnce()
{
    ScriptedUiBridge ui;
    // Percentage and value differ on purpose: the line's discount must be the 15, while the 150 is
    // only carried along in the promotion.
    g_offered = {promotion("A", 15, 150, true, "AMOUNT", 150)};
    const std::optional<Item> added = apply(line(), 0);
    QVERIFY(added);
    QCOMPARE(added->discount, 15.0);
    QVERIFY(added->promotion);
    QCOMPARE(added->promotion->uuid, QString("a-uuid"));
    QCOMPARE(added->promotion->name, QString("A"));
    QCOMPARE(added->promotion->discountType, QString("AMOUNT"));
    QCOMPARE(added->promotion->discountValue, 150.0);
    QVERIFY(ui.requests().isEmpty());
}

void TestPromotionUtils::invalidPromotionAsksToAddWithout_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("yes adds without promotion") << true;
    QTest::newRow("no drops the line") << false;
}

void TestPromotionUtils::invalidPromotionAsksToAddWithout()
{
    QFETCH(bool, confirm);
    ScriptedUiBridge ui;
    ui.answerYesNo(confirm);
    g_offered = {promotion("A", 10, 100, false)};

    const std::optional<Item> added = apply(line(), 0);
    QCOMPARE(added.has_value(), confirm);
    if (added) {
        QVERIFY(!added->promotion);
        QCOMPARE(added->discount, 0.0);
    }
    // The alert naming the article comes first, then the question, whichever way it is answered.
    const auto requests = ui.requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests[0].kind, Kind::Alert);
    QCOMPARE(requests[0].text, l10n::tr("promotionInvalid", {{"p", "Кафа /kom"}}));
    QCOMPARE(requests[1].kind, Kind::YesNo);
    QCOMPARE(requests[1].text, l10n::tr("addWithoutPromotion"));
    QCOMPARE(requests[1].question.confirmText, std::optional(l10n::tr("yes")));
    QCOMPARE(requests[1].question.cancelText, std::optional(l10n::tr("no")));
}

// The expected rows keep the promotions in the order offered and put the bill discount before the
// first one that is invalid or gives less, or at the end if there is none. An equal percentage
// stays ahead: B at 10 comes before a bill discount of 10.
void TestPromotionUtils::pickerRowsPlaceBillDiscount_data()
{
    QTest::addColumn<QList<ArticlePromotion>>("promotions");
    QTest::addColumn<double>("billDiscount");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("prices");

    using promotion_utils::promotionTitle;
    // Titles come from promotionTitle(), whose format titles() checks; here only their order
    // matters.
    const QString a = promotionTitle(promotion("A", 15, 150));
    const QString b = promotionTitle(promotion("B", 5, 50));
    const QString invalid = promotionTitle(promotion("X", 20, 200, false));
    const QString price = l10n::tr("price") + ": ";

    QTest::newRow("one promotion and a bill discount")
        << QList{promotion("A", 15, 150)} << 10.0 << QStringList{a, billRow(10)}
        << QStringList{price + "850,00", price + "900,00"};
    QTest::newRow("bill discount between a larger and a smaller one")
        << QList{promotion("A", 15, 150), promotion("B", 5, 50)} << 10.0
        << QStringList{a, billRow(10), b}
        << QStringList{price + "850,00", price + "900,00", price + "950,00"};
    // X gives 20 %, more than the bill's 10, yet the bill row goes first because X is invalid. X
    // still shows its price, 800,00.
    QTest::newRow("invalid promotion first")
        << QList{promotion("X", 20, 200, false), promotion("A", 15, 150)} << 10.0
        << QStringList{billRow(10), invalid, a}
        << QStringList{price + "900,00", price + "800,00", price + "850,00"};
    QTest::newRow("all reach the bill discount")
        << QList{promotion("A", 15, 150), promotion("B", 10, 100)} << 10.0
        << QStringList{a, promotionTitle(promotion("B", 10, 100)), billRow(10)}
        << QStringList{price + "850,00", price + "900,00", price + "900,00"};
    // A bill discount of 0 gets no row. Two promotions still need a choice, where a single valid
    // one would be taken at once.
    QTest::newRow("two promotions, no bill discount")
        << QList{promotion("A", 15, 150), promotion("B", 5, 50)} << 0.0 << QStringList{a, b}
        << QStringList{price + "850,00", price + "950,00"};
}

void TestPromotionUtils::pickerRowsPlaceBillDiscount()
{
    QFETCH(QList<ArticlePromotion>, promotions);
    QFETCH(double, billDiscount);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, prices);

    ScriptedUiBridge ui; // closes the picker without a choice
    g_offered = promotions;
    // Closing the picker drops the line; it is not added without a promotion.
    QVERIFY(!apply(line(), billDiscount));

    const auto picks = ui.requests(Kind::Pick);
    QCOMPARE(picks.size(), 1);
    QCOMPARE(picks[0].picker.title, l10n::tr("choosePromotion", {{"p", "Кафа /kom"}}));
    QCOMPARE(picks[0].picker.options, rows);
    QCOMPARE(picks[0].picker.subtitles, prices);
}

void TestPromotionUtils::pickerChoice_data()
{
    QTest::addColumn<int>("choice"); // -1 = closed without a choice
    QTest::addColumn<bool>("added");
    QTest::addColumn<double>("discount");
    QTest::addColumn<QString>("promotionUuid"); // empty = none

    // Choices index the picker's rows, not the promotions: A at 15 is row 0, the bill discount of
    // 10 is row 1, B at 5 is row 2.
    QTest::newRow("valid promotion") << 0 << true << 15.0 << "a-uuid";
    QTest::newRow("bill discount row") << 1 << true << 10.0 << "";
    QTest::newRow("smaller promotion") << 2 << true << 5.0 << "b-uuid";
    QTest::newRow("cancelled") << -1 << false << 0.0 << "";
}

void TestPromotionUtils::pickerChoice()
{
    QFETCH(int, choice);
    QFETCH(bool, added);
    QFETCH(double, discount);
    QFETCH(QString, promotionUuid);

    ScriptedUiBridge ui;
    ui.answerPick(choice < 0 ? std::nullopt : std::optional(choice));
    g_offered = {promotion("A", 15, 150), promotion("B", 5, 50)};

    const std::optional<Item> result = apply(line(), 10);
    QCOMPARE(result.has_value(), added);
    // A cancelled choice leaves no item, so that row's other columns are not compared.
    if (!result)
        return;
    QCOMPARE(result->discount, discount);
    QCOMPARE(result->promotion ? result->promotion->uuid : QString(), promotionUuid);
}

void TestPromotionUtils::withoutBridgeThePickerIsSkipped()
{
    // The rest relies on no bridge being registered, so a leftover one fails here.
    QVERIFY(!UiBridge::instance());
    g_offered = {promotion("A", 15, 150), promotion("B", 5, 50)};
    // With nobody to choose between two promotions the line is added without either, unlike a
    // picker that was closed, which drops it.
    const std::optional<Item> added = apply(line(), 0);
    QVERIFY(added);
    QVERIFY(!added->promotion);
    QCOMPARE(added->discount, 0.0);

    // An invalid single promotion without a bridge: nobody can confirm, so it is not added.
    g_offered = {promotion("X", 10, 100, false)};
    QVERIFY(!apply(line(), 0));
}

void TestPromotionUtils::titles_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("expected");
    QTest::newRow("amount off") << "AMOUNT" << QString::fromUtf8("A — 100,00 (10%)");
    QTest::newRow("percentage") << "PERCENT" << QString::fromUtf8("A — 10%");
}

void TestPromotionUtils::titles()
{
    QFETCH(QString, type);
    QFETCH(QString, expected);
    // The value 100 is passed for both types: AMOUNT shows it with the percentage in brackets,
    // PERCENT leaves it out.
    QCOMPARE(promotion_utils::promotionTitle(promotion("A", 10, 100, true, type, 100)), expected);
}

void TestPromotionUtils::aStatesApplierReplacesTheWholeDecision()
{
    g_offered = {promotion("A", 15, 150)};
    DataService state;
    state.bill()->setDefaultDiscount(4);
    state.setPromotionApplier([](Item item, double billDiscount) -> QCoro::Task<std::optional<Item>> {
        item.discount = billDiscount + 1;
        item.name = QStringLiteral("decided");
        co_return item;
    });
    QVERIFY(QCoro::waitFor(state.addToInvoice(line())));
    QCOMPARE(state.bill()->lines().constFirst().name, QStringLiteral("decided"));
    // The applier takes the place of the request too, not only of the choice among promotions.
    QVERIFY(g_asked.isEmpty());

    // An empty applier restores the middleware's promotions.
    state.setPromotionApplier({});
    // A single promotion is taken without a question only when there is no bill discount. With 4
    // still set a picker would be needed, and this test has no bridge.
    state.bill()->setDefaultDiscount(0);
    Item other = line(500);
    other.articleUuid = QStringLiteral("a-2");
    QVERIFY(QCoro::waitFor(state.addToInvoice(other)));
    QCOMPARE(g_asked, QStringList{QStringLiteral("a-2@500")});
    QCOMPARE(state.bill()->lines().constLast().promotion->name, QStringLiteral("A"));
}

void TestPromotionUtils::anAnswerAskedAheadServesItsLineOnce_data()
{
    QTest::addColumn<QString>("aheadUuid");
    QTest::addColumn<double>("aheadPrice");
    QTest::addColumn<QStringList>("asked");
    // Two lines of a-1 at 1000 follow the ask ahead.
    QTest::newRow("same article and price") << "a-1" << 1000.0 << QStringList{"a-1@1000", "a-1@1000"};
    // An answer for another article or price fits neither line, so both ask for themselves: one
    // ask ahead plus two makes three.
    QTest::newRow("another article") << "a-2" << 1000.0 << QStringList{"a-2@1000", "a-1@1000", "a-1@1000"};
    QTest::newRow("another price") << "a-1" << 900.0 << QStringList{"a-1@900", "a-1@1000", "a-1@1000"};
}

void TestPromotionUtils::anAnswerAskedAheadServesItsLineOnce()
{
    QFETCH(QString, aheadUuid);
    QFETCH(double, aheadPrice);
    QFETCH(QStringList, asked);
    g_offered = {promotion("A", 15, 150)};
    promotion_utils::askAhead(aheadUuid, aheadPrice);
    // With a matching ask ahead the first line uses up its answer and the second asks anew, two
    // asks in all. The discount is 15 either way.
    for (int i = 0; i < 2; ++i) {
        const std::optional<Item> added = apply(line(), 0);
        QVERIFY(added);
        QCOMPARE(added->discount, 15.0);
    }
    QCOMPARE(g_asked, asked);
}

void TestPromotionUtils::aLineWaitsForTheAnswerOnItsWay_data()
{
    QTest::addColumn<bool>("fails");
    QTest::addColumn<double>("discount");
    QTest::newRow("answered") << false << 15.0;
    // A failed request counts as no promotion, as when the line asks itself.
    QTest::newRow("failed") << true << 0.0;
}

void TestPromotionUtils::aLineWaitsForTheAnswerOnItsWay()
{
    QFETCH(bool, fails);
    QFETCH(double, discount);
    g_offered = {promotion("A", 15, 150)};
    g_fail = fails;
    Gate gate;
    gate.open = false;
    g_gate = &gate;
    promotion_utils::askAhead(QStringLiteral("a-1"), 1000);
    // The outer optional tells whether the decision has finished, the inner one whether the line
    // is added. A single one could not tell a pending decision from a dropped line.
    std::optional<std::optional<Item>> result;
    // The target is passed as a parameter, which is copied into the coroutine frame; a capture
    // would live in the lambda object instead.
    auto applying = [](std::optional<std::optional<Item>> *out) -> QCoro::Task<> {
        QCoro::Task<std::optional<Item>> deciding = promotion_utils::applyPromotion(line(), 0);
        *out = co_await std::move(deciding);
    };
    // apply() would block here, before the gate is opened below. The task starts at once and runs
    // to its first wait.
    QCoro::Task<> task = applying(&result);
    // Lets queued events run, so that an unset result means a real wait.
    QCoreApplication::processEvents();
    QVERIFY(!result);
    gate.open = true;
    Q_EMIT gate.opened();
    QTRY_VERIFY(result.has_value());
    g_gate = nullptr;
    QVERIFY(result->has_value());
    QCOMPARE((*result)->discount, discount);
    // One entry only: the line joined the ask under way and made none of its own, even when that
    // ask failed.
    QCOMPARE(g_asked, QStringList{"a-1@1000"});
}

QTEST_GUILESS_MAIN(TestPromotionUtils)
#include "tst_promotion_utils.moc"
