// Whether the journal shows that a request without an answer was signed: never by the
// clocks of the till and the processor, only by an entry newer than the one noted before
// the request left that holds the same bill. And the held request survives a restart as
// it was written.
#include "support/test_support.h"

#include "core/models/internal/unconfirmed_receipt.h"
#include "core/rules/receipt_match.h"

#include <QTest>

#include <functional>

using testing_support::billLine;
namespace mw = PosMwUtils;
using receipt_match::Verdict;

namespace {

// 2 × 65.00 (10 % off: sent as 58.50) and 1 × 120.00, paid in cash.
Invoice cashBill()
{
    Invoice bill = Invoice::newBill();
    bill.cashier = QStringLiteral("Марко");
    bill.items = {billLine(QStringLiteral("Хлеб бели 500 г"), 2, 65, QStringLiteral("Е")),
                  billLine(QStringLiteral("Бурек са сиром"), 1, 120, QStringLiteral("Ђ"))};
    // 65 less 10 % is 58.50, and twice that is 117. With the 120 of the second line the bill comes
    // to 237, the sum repeated in the payment below and as the signed total in entryOf(), so a
    // changed price must be carried through to all of them.
    bill.items[0].discount = 10;
    bill.items[0].totalAmount = 117;
    bill.payment = {Payment{237, PaymentType::Cash}};
    return bill;
}

// The .700 leaves room for an entry 200 ms earlier within the same second, which the row with the
// equal bill needs.
const QDateTime kSentAt = QDateTime::fromString(QStringLiteral("2026-03-01T10:00:00.700"), Qt::ISODateWithMs);

// The journal entry of the sent bill, signed as number counter of the processor.
TransactionResponse entryOf(const SentReceipt &sent, qint64 counter, qint64 msAfterSending = 300)
{
    TransactionResponse entry;
    // The request as it was sent, not the bill it came from, so an untouched entry matches in full
    // and a test can spoil one field at a time.
    entry.invoiceRequest = sent.request;
    entry.invoiceResponse.totalAmount = 237;
    entry.invoiceResponse.invoiceNumber = QStringLiteral("AB12CD34-AB12CD34-%1").arg(counter);
    entry.invoiceResponse.totalCounter = counter;
    entry.invoiceResponse.sdcDateTime = Timestamp(kSentAt.addMSecs(msAfterSending));
    return entry;
}

mw::LastReceiptAnswer found(TransactionResponse entry)
{
    return {mw::LastReceiptAnswer::Kind::Found, std::move(entry)};
}

using Journal = std::function<mw::LastReceiptAnswer(const SentReceipt &)>;
using Mark = std::function<std::optional<JournalMark>(const SentReceipt &)>;

// Before sending, the newest entry was number 41.
std::optional<JournalMark> entry41(const SentReceipt &)
{
    // An entry is newer than this mark only with a counter above 41.
    return JournalMark{false, QStringLiteral("AB12CD34-AB12CD34-41"), 41};
}

} // namespace

// Lets QTest store these types in data columns.
Q_DECLARE_METATYPE(Journal)
Q_DECLARE_METATYPE(Mark)
Q_DECLARE_METATYPE(Verdict)

class TstReceiptMatch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void verdict_data()
    {
        // Mark and journal are functions because both are given the SentReceipt, which verdict()
        // builds only when the row runs.
        QTest::addColumn<Mark>("before");
        QTest::addColumn<Journal>("now");
        QTest::addColumn<Verdict>("expected");
        // Typed as Mark because QTest wants a cell of exactly the column's type; &entry41 alone is
        // a function pointer.
        const Mark mark41 = &entry41;
        // A journal whose newest entry has this counter. change runs last, so it can override what
        // entryOf() filled in, the time included; an empty one leaves the entry as sent.
        const auto signedAs = [](qint64 counter, std::function<void(TransactionResponse &)> change = {}) {
            // Captures by copy, since the function runs in verdict(), long after this scope has
            // ended.
            return Journal([=](const SentReceipt &sent) {
                TransactionResponse entry = entryOf(sent, counter);
                if (change)
                    change(entry);
                return found(entry);
            });
        };
        const auto shifted = [](qint64 ms) {
            return [ms](TransactionResponse &e) {
                e.invoiceResponse.sdcDateTime = Timestamp(kSentAt.addMSecs(ms));
            };
        };

        // Both conditions hold: 42 is above 41, and the entry holds the same bill.
        QTest::newRow("signed next") << mark41 << signedAs(42) << Verdict::Issued;
        // The processor's clock is another machine's: behind or ahead, it says nothing.
        for (const qint64 seconds : {-1, -2, -5, -30, 30}) {
            QTest::addRow("processor clock %+llds", qlonglong(seconds))
                << mark41 << signedAs(42, shifted(seconds * 1000)) << Verdict::Issued;
        }
        // The same bill signed just before, in the same second: the entry noted before the
        // request left, so not its receipt.
        QTest::newRow("an equal bill signed before, same second")
            << mark41 << signedAs(41, shifted(-200)) << Verdict::NotInJournal;
        // The entry's time is 300 ms after sending, but its counter is still 41, and the counter
        // decides.
        QTest::newRow("nothing newer") << mark41 << signedAs(41) << Verdict::NotInJournal;
        // An empty journal is an answer, unlike an unreadable one: nothing was signed.
        QTest::newRow("the journal was empty and still is")
            << Mark([](const SentReceipt &) { return JournalMark{true, {}, std::nullopt}; })
            << Journal([](const SentReceipt &) { return mw::LastReceiptAnswer{mw::LastReceiptAnswer::Kind::Empty, {}}; })
            << Verdict::NotInJournal;
        // After an empty journal there is no counter to compare with, so an entry with counter 1
        // already counts as newer.
        QTest::newRow("the journal was empty, now holds it")
            << Mark([](const SentReceipt &) { return JournalMark{true, {}, std::nullopt}; })
            << signedAs(1) << Verdict::Issued;
        // Unknown is for a journal that gave no answer. One that was read but does not settle the
        // matter gives Undecided.
        QTest::newRow("unreadable journal")
            << mark41 << Journal([](const SentReceipt &) { return mw::LastReceiptAnswer{}; }) << Verdict::Unknown;
        // The entry holds the same bill, but without a mark it could just as well be an equal bill
        // signed earlier.
        QTest::newRow("no mark before it left")
            << Mark([](const SentReceipt &) { return std::nullopt; }) << signedAs(42) << Verdict::Undecided;
        // 7 is below 41, so the counter no longer tells older from newer. The equal bill does not
        // make it Issued, nor is it taken as proof that nothing was signed.
        QTest::newRow("a counter that went back")
            << mark41 << signedAs(7) << Verdict::Undecided;
        // Newer, but another bill: something else was signed after it, or instead of it.
        QTest::newRow("newer, another quantity")
            << mark41 << signedAs(42, [](TransactionResponse &e) { e.invoiceRequest.items[0].quantity = 3; })
            << Verdict::Undecided;
        QTest::newRow("newer, one line less")
            << mark41 << signedAs(42, [](TransactionResponse &e) { e.invoiceRequest.items.removeLast(); })
            << Verdict::Undecided;
        // These lines still have 65.00 with a discount of 10, where the sent ones have 58.50. The
        // sums agree, but the lines are compared as they were sent.
        QTest::newRow("newer, lines unfolded")
            << mark41 << signedAs(42, [](TransactionResponse &e) { e.invoiceRequest.items = cashBill().items; })
            << Verdict::Undecided;
        // Still 237 in all; only the payment type differs.
        QTest::newRow("newer, another payment")
            << mark41 << signedAs(42, [](TransactionResponse &e) { e.invoiceRequest.payment = {Payment{237, PaymentType::Card}}; })
            << Verdict::Undecided;
        QTest::newRow("newer, another cashier")
            << mark41 << signedAs(42, [](TransactionResponse &e) { e.invoiceRequest.cashier = QStringLiteral("Ана"); })
            << Verdict::Undecided;
        QTest::newRow("newer, a refund")
            << mark41 << signedAs(42, [](TransactionResponse &e) { e.invoiceRequest.transactionType = TransactionType::Refund; })
            << Verdict::Undecided;
        QTest::newRow("newer, a training receipt")
            << mark41 << signedAs(42, [](TransactionResponse &e) { e.invoiceRequest.invoiceType = InvoiceType::Training; })
            << Verdict::Undecided;
        // The request is untouched here: 251 against 237 shows that the signed total is checked as
        // well.
        QTest::newRow("newer, another total")
            << mark41 << signedAs(42, [](TransactionResponse &e) { e.invoiceResponse.totalAmount = 251; })
            << Verdict::Undecided;
    }
    void verdict()
    {
        QFETCH(Mark, before);
        QFETCH(Journal, now);
        QFETCH(Verdict, expected);
        const SentReceipt sent = receipt_match::sentReceiptOf(cashBill(), kSentAt);
        QCOMPARE(receipt_match::judge(before(sent), sent, now(sent)), expected);
    }

    // A journal answer becomes the mark noted before sending.
    void markOfTheJournal()
    {
        const SentReceipt sent = receipt_match::sentReceiptOf(cashBill(), kSentAt);
        // An entry gives its number and counter, an empty journal gives a mark flagged as empty,
        // and no answer gives no mark. The last two must stay apart: taken as empty, an unread
        // journal would make an older equal bill look newer.
        const std::optional<JournalMark> mark = receipt_match::markOf(found(entryOf(sent, 42)));
        QVERIFY(mark && !mark->empty);
        QCOMPARE(mark->invoiceNumber, QStringLiteral("AB12CD34-AB12CD34-42"));
        QCOMPARE(mark->totalCounter, std::optional<qint64>(42));
        const std::optional<JournalMark> empty
            = receipt_match::markOf({mw::LastReceiptAnswer::Kind::Empty, std::nullopt});
        QVERIFY(empty && empty->empty);
        QVERIFY(!receipt_match::markOf({}));
    }

    // What the store keeps reads back as it was, so a restart sends the very same request.
    void heldRequestSurvivesTheStore()
    {
        UnconfirmedReceipt held;
        held.requestId = QStringLiteral("0123456789abcdef0123456789abcdef");
        held.path = QStringLiteral("invoices");
        // The body has the bill with its discount still separate, while sent has it folded into
        // the price. Both forms must survive.
        held.body = Json{{"invoiceRequest", cashBill().toJson()}, {"print", true}};
        held.timeoutMs = 190000;
        held.sent = receipt_match::sentReceiptOf(cashBill(), kSentAt);
        held.journalBefore = JournalMark{false, QStringLiteral("AB12CD34-AB12CD34-41"), 41};
        held.positionId = 7;
        held.hold = UnconfirmedReceipt::Hold::Gateway;
        held.gatewayTransactionId = QStringLiteral("IPS-000001");
        held.holdSettled = true;
        // Writing, reading and writing again must give the same text. A field that toJson() left
        // out would be missing from both texts unnoticed, so some values are also compared
        // directly below.
        const QString written = rec::dumpText(held.toJson());
        const UnconfirmedReceipt read = UnconfirmedReceipt::fromJson(rec::parse(written.toUtf8()));
        QCOMPARE(rec::dumpText(read.toJson()), written);
        // Equal to the millisecond, .700 included.
        QCOMPARE(read.sent.sentAt, kSentAt);
        QCOMPARE(read.sent.request.items[0].unitPrice, 58.5);
        QCOMPARE(rec::dumpText(read.body), rec::dumpText(held.body));
        // A record that lacks the other fields is refused, not filled up with defaults.
        QVERIFY_THROWS_EXCEPTION(JsonReadError, UnconfirmedReceipt::fromJson(Json{{"path", "invoices"}}));
    }
};

QTEST_GUILESS_MAIN(TstReceiptMatch)
#include "tst_receipt_match.moc"
