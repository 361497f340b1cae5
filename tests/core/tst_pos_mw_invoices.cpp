// The issuing request and the fiscal journal against the stand-in.
#include "pos_mw_test_support.h"
#include "core/services/data_service.h"
#include "core/prefs/preferences.h"
#include "core/text/money.h"
#include "core/middleware/pos_mw_utils.h"
#include "core/rules/receipt_match.h"

#include <QSignalSpy>
#include <functional>
#include <QTest>

using namespace pos_mw_testing;
using namespace std::chrono_literals;
namespace mw = PosMwUtils;

namespace {

// Builds an item as the bill holds it: unitPrice is the price before the discount, and totalAmount
// has the discount taken off, rounded to two decimals. For 99.99 at 15 % that is 99.99 × 0.85 =
// 84.9915, so 84.99. With a quantity of 1 the total equals the folded unit price that the tests
// expect in the request.
Item line(const QString &name, double unitPrice, double discount,
          QString label = QStringLiteral("Ђ"))
{
    Item item;
    item.name = name;
    item.quantity = 1;
    item.unitPrice = unitPrice;
    item.discount = discount;
    item.labels = {std::move(label)};
    item.totalAmount = bringToDecimals(unitPrice * (1 - discount / 100), 2);
    return item;
}

// 99.99 at 15 % off and 65.00 without a discount, paid in cash.
Invoice discountedBill()
{
    Invoice bill = Invoice::newBill();
    bill.cashier = QStringLiteral("Марко");
    bill.items = {line(QStringLiteral("Кајмак 250 г"), 99.99, 15),
                  line(QStringLiteral("Хлеб бели 500 г"), 65, 0, QStringLiteral("Е"))};
    // The goods come to 84.99 + 65 = 149.99, so 200 is more than is due. The search test relies on
    // the difference: the journal has to show 149.99.
    bill.payment = {Payment{200, PaymentType::Cash}};
    return bill;
}

// Reads the prices on the register's side. Comparing them before and after a call shows whether
// the bill was changed by it.
QList<double> unitPrices(const QList<Item> &items)
{
    QList<double> prices;
    for (const Item &item : items)
        prices.append(item.unitPrice);
    return prices;
}

// The counterpart for a request body. It throws if an item lacks its unitPrice, which ends the
// test instead of hiding the gap.
QList<double> sentUnitPrices(const Json &items)
{
    QList<double> prices;
    for (const Json &item : items)
        prices.append(item.at("unitPrice").get<double>());
    return prices;
}

// Lists the keys in the order in which the object holds them, so a comparison with the lists below
// checks the order as well as the names.
QStringList keysOf(const Json &object)
{
    QStringList keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.append(QString::fromStdString(it.key()));
    return keys;
}

// The keys a request to "invoices" starts with, in this order and also when their values are null.
// Keys that depend on the bill, such as the advance ones, follow after them.
const QStringList kNormalKeys = {"language",
                                 "invoiceRequest",
                                 "invoiceResponse",
                                 "print",
                                 "renderReceiptImage",
                                 "receiptImageFormat",
                                 "email",
                                 "receiptLayout",
                                 "invoiceLayout",
                                 "invoiceOrientation",
                                 "zelpTransactionId",
                                 "note"};
// The final receipt has no nested invoiceRequest: payment, items and cashier stand at the top
// level. The tests therefore look for the items in a different place depending on the variant.
const QStringList kFinalKeys = {"print",
                                "renderReceiptImage",
                                "receiptImageFormat",
                                "email",
                                "advanceLastInvoiceNumber",
                                "payment",
                                "items",
                                "cashier",
                                "receiptLayout",
                                "invoiceLayout",
                                "invoiceOrientation",
                                "zelpTransactionId",
                                "note"};

// Issues with the optional arguments left empty. A refusal, a time-out or an unreachable
// middleware comes back as the ErrorResponse alternative, so callers have to look at which one
// they hold.
mw::OrError<InvoiceResult> issue(const Invoice &bill, const mw::IssuingState &state,
                                 bool noPrint = false)
{
    return valueOf(mw::printInvoice(bill, state, std::nullopt, std::nullopt, noPrint,
                                    std::nullopt, std::nullopt));
}

// A refused bill gives an empty string, after its message and details have gone to the log. A test
// can then simply check for a non-empty number and still show the reason when it fails.
QString issuedNumber(const mw::OrError<InvoiceResult> &result)
{
    if (const auto *ok = std::get_if<InvoiceResult>(&result))
        return ok->invoiceNumber.value_or(QString());
    qWarning() << "refused:" << std::get<ErrorResponse>(result).message
               << std::get<ErrorResponse>(result).details.value_or(QString());
    return {};
}

// What a row of the issuing-body table arranges: the bill, the preferences, the state and
// the arguments of the call.
struct BodyCase
{
    // The first three are references: what a row's setup changes is the test's own bill,
    // preferences and state, not a copy.
    Invoice &bill;
    MemoryPreferences &prefs;
    mw::IssuingState &state;
    // These three are arguments of the call and not part of any object. The test reads them back
    // from here once the setup has run.
    bool noPrint = false;
    std::optional<QString> format;
    std::optional<mw::AdvancePaidMap> advanceMap;
};
using BodySetup = std::function<void(BodyCase &)>;

// Joins two setups into one. Both are captured by value, so the result stays valid when a table
// row keeps it after the arguments are gone. They run in the given order, and where both set the
// same thing the second one wins.
BodySetup steps(BodySetup first, BodySetup second)
{
    return [first, second](BodyCase &c) {
        first(c);
        second(c);
    };
}

// The preference is a text and not a boolean: "enabled" is what makes the body ask for printing.
void printPref(BodyCase &c)
{
    c.prefs.setString(QStringLiteral("prefPrintEnabled"), QStringLiteral("enabled"));
}
void noPrint(BodyCase &c) { c.noPrint = true; }
void email(BodyCase &c)
{
    c.bill.email = QStringLiteral("a@b.rs");
    c.prefs.setString(QStringLiteral("receiptLayoutEmail"), QStringLiteral("A4"));
}
// An e-mail that is set but empty is a case between the other two. It still selects the A4 layout
// and is sent as "", but it does not switch printing off as a real address does.
void emptyEmail(BodyCase &c)
{
    c.bill.email = QString();
    c.prefs.setString(QStringLiteral("receiptLayoutEmail"), QStringLiteral("A4"));
}
void preview(BodyCase &c)
{
    c.prefs.setInt(QStringLiteral("invoiceLayoutPreview"), 3);
    c.prefs.setString(QStringLiteral("orientationPreview"), QStringLiteral("landscape"));
}
void pngFormat(BodyCase &c) { c.format = QStringLiteral("Png"); }
// The blanks and the line break around the note are there to be trimmed.
void note(BodyCase &c) { c.state.invoiceNote = QStringLiteral("  за сто 4 \n"); }
void blankNote(BodyCase &c) { c.state.invoiceNote = QStringLiteral("   "); }
// The map names advancePaid and nothing else, which is why the rows that use this setup expect
// advanceTax to be null.
void advance(BodyCase &c)
{
    c.advanceMap = mw::AdvancePaidMap{{QStringLiteral("advancePaid"), 100.0}};
    c.state.advanceLastInvoiceNumber = QStringLiteral("A-1");
    c.state.advanceLastInvoiceDateTime = Timestamp::parseIso(u"2024-03-01T10:00:00.000");
    c.state.advancePayments = QList<AdvancePayment>{{QStringLiteral("Ђ"), 100}};
}
// Set but empty, which has to count the same as not naming an advance at all.
void emptyAdvanceNumber(BodyCase &c) { c.state.advanceLastInvoiceNumber = QString(); }
void proforma(BodyCase &c) { c.bill.invoiceType = InvoiceType::Proforma; }
// The account number has 18 digits, too many for a 32-bit integer and beyond what a double holds
// exactly, so it has to pass into the JSON as a 64-bit integer. The fields not set here are
// expected as null.
void instantPayment(BodyCase &c)
{
    NbsIpsQrCodeData qr;
    qr.accountNumber = 160000000012345678;
    qr.businessName = QStringLiteral("Мика");
    qr.paymentCode = QStringLiteral("221");
    c.bill.nbsIpsQrCodeData = qr;
}

// The ways in which an issuing can fail: the middleware answers with an error, its answer comes
// too late, or nothing listens at all. Only the middle one leaves open whether the bill was
// signed.
enum class Failure { Refused, Timeout, Down };

} // namespace

// Both types are columns in the tables below. The macro specialises a Qt template and has to stand
// outside the unnamed namespace that holds the types.
Q_DECLARE_METATYPE(BodySetup)
Q_DECLARE_METATYPE(Failure)

class TstPosMwInvoices : public QObject
{
    Q_OBJECT

    std::unique_ptr<StandinSession> m_session;
    // These preferences live as long as the test object, unlike the session, and m_state points to
    // them.
    MemoryPreferences m_prefs;
    // The state that most of the tests pass along; they change it freely, because it is made anew
    // before each one.
    mw::IssuingState m_state;

private Q_SLOTS:
    void init()
    {
        m_session = std::make_unique<StandinSession>();
        // Without this the preferences set by one row would reach the next. A print preference
        // left behind, for example, would turn the expected "print": false into true.
        for (const QString &key : m_prefs.keys())
            m_prefs.remove(key);
        // Drops the final flag, the advance and the note of the previous test. The pointer has to
        // be set after this, because assigning a fresh state overwrites it.
        m_state = mw::IssuingState{};
        m_state.prefs = &m_prefs;
    }
    void cleanup() { m_session.reset(); }

    void issuingFoldsDiscountsIntoUnitPrices()
    {
        StandinSession &s = *m_session;
        Invoice bill = discountedBill();
        const auto result = issue(bill, m_state);
        QVERIFY(!issuedNumber(result).isEmpty());
        QCOMPARE(s.last().path, QStringLiteral("invoices"));
        const Json body = s.lastBody();
        QCOMPARE(keysOf(body), kNormalKeys);
        // The preferences are empty at this point, so this is the language used when none has been
        // chosen.
        QCOMPARE(rec::text(body, "language"), QStringLiteral("sr-Cyrl-RS"));
        const Json &items = body.at("invoiceRequest").at("items");
        // 99.99 less 15 % is sent as 84.99, while the bread without a discount stays at 65.
        QCOMPARE(sentUnitPrices(items), (QList<double>{84.99, 65}));
        QCOMPARE(items[0].at("discount").get<double>(), 15.0); // the percentage goes along
        // The request was built from a copy: the caller's bill keeps its prices.
        QCOMPARE(unitPrices(bill.items), (QList<double>{99.99, 65}));
    }

    // The three kinds are crossed with the plain and the final receipt, which makes six rows. The
    // suffix keeps their names apart.
    void failureLeavesTheBillAsItWas_data()
    {
        QTest::addColumn<Failure>("kind");
        QTest::addColumn<bool>("finalVariant");
        const std::pair<const char *, Failure> kinds[]
            = {{"refused", Failure::Refused}, {"timeout", Failure::Timeout}, {"down", Failure::Down}};
        for (const bool final : {false, true}) {
            for (const auto &[name, kind] : kinds)
                QTest::addRow("%s%s", name, final ? ", final" : "") << kind << final;
        }
    }
    void failureLeavesTheBillAsItWas()
    {
        QFETCH(Failure, kind);
        QFETCH(bool, finalVariant);
        StandinSession &s = *m_session;
        m_state.finalInvoice = finalVariant;
        // A plain sale naming an advance would close it; only the final receipt names one.
        if (finalVariant)
            m_state.advanceLastInvoiceNumber = QStringLiteral("none");
        // The fault has to be planted on the path that the variant really uses; on the other one
        // it would never take effect.
        const QString path
            = finalVariant ? QStringLiteral("invoices/final") : QStringLiteral("invoices");
        if (kind == Failure::Refused)
            s.fault(path, "POST", 500, R"({"message":"printer on fire","statusCode":null})");
        else if (kind == Failure::Timeout) {
            // 70 s (60 s for the final receipt) become 280 ms (240 ms); the answer comes after 1 s.
            timeouts::setScaleForTests(0.004);
            s.fault(path, "POST", std::nullopt, std::nullopt, 1000);
        } else {
            s.pointAtNothing();
        }

        Invoice bill = discountedBill();
        const auto result = issue(bill, m_state);
        QVERIFY(std::holds_alternative<ErrorResponse>(result));
        const ErrorResponse &error = std::get<ErrorResponse>(result);
        // Each kind leaves its own mark. A refusal carries the middleware's message; a time-out is
        // given the status 408, although no answer arrived that could have held one; without a
        // connection there is a text beginning with "Error: " and no status.
        if (kind == Failure::Refused)
            QCOMPARE(error.message, QStringLiteral("printer on fire"));
        else if (kind == Failure::Timeout)
            QCOMPARE(error.statusCode, std::optional<qint64>(408));
        else
            QVERIFY(error.message.startsWith(QStringLiteral("Error: ")) && !error.statusCode);
        QCOMPARE(unitPrices(bill.items), (QList<double>{99.99, 65}));

        // (The late final receipt closes no advance, so the stand-in signed nothing there.)
        if (kind == Failure::Timeout && !finalVariant) {
            // No answer is no proof that nothing was signed: the stand-in fiscalised it all
            // the same, and the journal's last receipt is this bill. Sending it again would
            // sign it twice; the issuing asks the journal instead (tst_bill_issuing).
            QCOMPARE(s.standin.state().journal.size(), 1);
            // The scale of 0.004 was meant for the lost answer. The question to the journal gets
            // five times as long, so that it does not time out itself.
            timeouts::setScaleForTests(0.02);
            const auto last = valueOf(mw::getLastTransaction());
            QVERIFY(last);
            // The time of sending is taken as five seconds ago, which reaches back past the few
            // hundred milliseconds that this row has spent waiting.
            const SentReceipt sent = receipt_match::sentReceiptOf(
                bill, QDateTime::currentDateTime().addSecs(-5));
            QVERIFY(receipt_match::isReceiptOf(*last, sent));
            return;
        }

        // Refused or never arrived: a second attempt folds once, as the first did.
        timeouts::setScaleForTests(0.02);
        // The order of preparation matters less than its completeness: the address is set back for
        // the "down" rows, the planted fault goes, and the received list is emptied so that
        // lastBody() is the second attempt's.
        s.pointAtStandin();
        s.standin.clearFaults();
        s.standin.clearReceived();
        // The result is not examined: this part is about the body that was sent, and the final
        // variant names an advance that does not exist.
        issue(bill, m_state);
        const Json body = s.lastBody();
        const Json &items = finalVariant ? body.at("items") : body.at("invoiceRequest").at("items");
        // Had the first attempt changed the bill itself, the discount would now be taken off
        // twice: 84.99 × 0.85 gives 72.24 in place of 84.99.
        QCOMPARE(sentUnitPrices(items), (QList<double>{84.99, 65}));
    }

    void unreadableSuccessReplyLeavesTheBillAsItWas()
    {
        m_session->fault(QStringLiteral("invoices"), "POST", std::nullopt, "{}");
        Invoice bill = discountedBill();
        const auto r = outcome(mw::printInvoice(bill, m_state, std::nullopt, std::nullopt, false,
                                                std::nullopt, std::nullopt));
        // An unreadable success is thrown and not returned as an ErrorResponse. It therefore
        // cannot be mistaken for a refusal, after which the bill could simply be sent again.
        QVERIFY(r.errorAs<JsonReadError>());
        QCOMPARE(unitPrices(bill.items), (QList<double>{99.99, 65}));
    }

    // A row names the keys it is about and leaves the others unchecked. "absent" lists keys that
    // must not be in the body at all, which is stricter than being null.
    void issuingBody_data()
    {
        QTest::addColumn<BodySetup>("setup");
        QTest::addColumn<Json>("expected"); // the keys that must hold these values
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("print preference")
            << BodySetup(printPref) << Json{{"print", true}, {"invoiceLayout", 1}}
            << QStringList{"advancePaid", "advancePayment"};
        // The preference asks for printing and the argument of the call forbids it; the argument
        // decides.
        QTest::newRow("no-print flag wins")
            << steps(printPref, noPrint) << Json{{"print", false}} << QStringList();
        // A bill that goes out by e-mail is not printed, even with the preference on, and its
        // layout comes from the e-mail preference.
        QTest::newRow("e-mail wins, takes its layout")
            << steps(printPref, email)
            << Json{{"print", false}, {"email", "a@b.rs"}, {"receiptLayout", "A4"}}
            << QStringList();
        QTest::newRow("empty e-mail still takes the layout")
            << steps(printPref, emptyEmail)
            << Json{{"print", true}, {"email", ""}, {"receiptLayout", "A4"}} << QStringList();
        // print is false here because the preferences were emptied before the row. receiptLayout
        // is null because no e-mail is set, and naming an image format is what turns
        // renderReceiptImage on.
        QTest::newRow("preview preferences and image format")
            << steps(preview, pngFormat)
            << Json{{"invoiceLayout", 3},         {"invoiceOrientation", "landscape"},
                    {"renderReceiptImage", true}, {"receiptImageFormat", "Png"},
                    {"receiptLayout", nullptr},   {"print", false}}
            << QStringList();
        QTest::newRow("note trimmed") << BodySetup(note) << Json{{"note", "за сто 4"}} << QStringList();
        // A note that is empty after trimming is sent as null, but its key stays in the body.
        QTest::newRow("blank note is null")
            << BodySetup(blankNote) << Json{{"note", nullptr}} << QStringList();
        // Once an advance is involved its keys all appear. advanceTax has no value in the map and
        // is sent as null.
        QTest::newRow("advance keys on a normal bill")
            << BodySetup(advance)
            << Json{{"advancePaid", 100.0},
                    {"advanceTax", nullptr},
                    {"advanceLastInvoiceNumber", "A-1"},
                    {"advanceLastInvoiceDateTime", "2024-03-01T10:00:00.000"},
                    {"advancePayment", Json::array({{{"label", "Ђ"}, {"amount", 100.0}}})}}
            << QStringList();
        // The proforma setup runs second and changes only the invoice type. The state still holds
        // the advance's number and time, yet they are left out of the body.
        QTest::newRow("proforma: only the advance payments")
            << steps(advance, proforma)
            << Json{{"advancePayment", Json::array({{{"label", "Ђ"}, {"amount", 100.0}}})}}
            << QStringList{"advancePaid", "advanceTax", "advanceLastInvoiceNumber",
                           "advanceLastInvoiceDateTime"};
        QTest::newRow("empty advance number is left out")
            << BodySetup(emptyAdvanceNumber) << Json::object() << QStringList{"advanceLastInvoiceNumber"};
        QTest::newRow("instant-payment data") << BodySetup(instantPayment)
                                              << Json{{"nbsIpsQrCodeData",
                                                       {{"accountNumber", 160000000012345678},
                                                        {"businessName", "Мика"},
                                                        {"address", nullptr},
                                                        {"city", nullptr},
                                                        {"paymentCode", "221"},
                                                        {"paymentPurpose", nullptr},
                                                        {"referenceNumber", nullptr}}}}
                                              << QStringList();
    }
    void issuingBody()
    {
        QFETCH(BodySetup, setup);
        QFETCH(Json, expected);
        QFETCH(QStringList, absent);
        Invoice bill = discountedBill();
        // The remaining members keep their defaults: no flag, no image format and no advance map,
        // unless the setup fills them in.
        BodyCase c{bill, m_prefs, m_state};
        setup(c);
        const bool noPrint = c.noPrint;
        const std::optional<QString> format = c.format;
        const std::optional<mw::AdvancePaidMap> advanceMap = c.advanceMap;

        const Json body = mw::issuingBody(bill, m_state, std::nullopt, advanceMap,
                                          noPrint, format, std::nullopt);
        // Only the first twelve keys are compared, because a row may add more. This also checks
        // that additional keys come after the common ones and not between them.
        QCOMPARE(keysOf(body).mid(0, kNormalKeys.size()), kNormalKeys);
        // The text "<absent>" is a value that no row expects. A missing key therefore fails even
        // where the row expects null.
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QCOMPARE(body.value(it.key(), Json("<absent>")), it.value());
        for (const QString &key : absent)
            QVERIFY2(!body.contains(key.toStdString()), qPrintable(key));
    }

    // The live bill goes on while the request waits: a line added meanwhile stays, and no
    // screen ever sees the folded prices.
    void theLiveBillIsNeverFolded()
    {
        StandinSession &s = *m_session;
        // The service is given the same preferences as the test, which init() has emptied.
        DataService *data = DataService::install(std::make_unique<DataService>(&m_prefs));
        data->bill()->replace(discountedBill());
        s.fault(QStringLiteral("invoices"), "POST", std::nullopt, std::nullopt, 300);
        QList<double> seenPrices;
        // Plays the part of a screen: it records the prices that a listener finds at the moment a
        // line is inserted.
        connect(data->bill(), &CurrentBill::lineInserted, this,
                [&] { seenPrices = unitPrices(data->bill()->lines()); });

        // The spy is set up before the call starts, so the signal cannot be missed. Waiting for it
        // leaves the test at the point where the request has arrived and the answer is still due.
        QSignalSpy received(&s.standin, &MwStandin::requestReceived);
        auto pending = mw::printInvoice(data->currentInvoice(), data->issuingState(), std::nullopt,
                                        std::nullopt, true, std::nullopt, std::nullopt);
        QVERIFY(received.wait());
        // This is the critical moment: the folded prices are on their way, and the live bill must
        // still show 99.99.
        QCOMPARE(unitPrices(data->bill()->lines()), (QList<double>{99.99, 65}));
        data->bill()->appendLine(line(QStringLiteral("Јогурт"), 80, 0));
        // The listener saw all three prices unfolded, with the new line included.
        QCOMPARE(seenPrices, (QList<double>{99.99, 65, 80}));

        const auto result = valueOf(std::move(pending));
        QVERIFY(!issuedNumber(result).isEmpty());
        // The body holds two items. The yoghurt added while the request was waiting belongs to the
        // live bill and not to the receipt being issued.
        QCOMPARE(sentUnitPrices(s.lastBody().at("invoiceRequest").at("items")),
                 (QList<double>{84.99, 65}));
        QCOMPARE(unitPrices(data->bill()->lines()), (QList<double>{99.99, 65, 80}));
    }

    // What the issuing request takes of the state besides the bill.
    void issuingStateGathersTheBillsExtras()
    {
        // The extras are set through the bill and the service, as they would be in use, and then
        // collected in one call.
        DataService *data = DataService::install(std::make_unique<DataService>(&m_prefs));
        data->bill()->setFinalInvoice(true);
        data->bill()->setNote(QStringLiteral("сто 4"));
        data->bill()->setAdvanceLastInvoice(QStringLiteral("A-9"), std::nullopt);
        data->setDeviceSettings(Json{{"eftPosDeviceName", "T1"}});
        const mw::IssuingState state = data->issuingState();
        QVERIFY(state.finalInvoice);
        QCOMPARE(state.invoiceNote, QStringLiteral("сто 4"));
        QCOMPARE(state.advanceLastInvoiceNumber, QStringLiteral("A-9"));
        QCOMPARE(state.deviceSettings, data->deviceSettings());
        // The state refers to the very same preferences object and not to a copy, so later changes
        // to it are seen.
        QCOMPARE(state.prefs, &m_prefs);
    }

    // The wait depends on who else has to act. It is 70 s by default, 190 s when a card is used
    // and a terminal is named, and 480 s when a gateway transaction is given, whatever the
    // payment.
    void receiptTimeout_data()
    {
        QTest::addColumn<bool>("card");
        QTest::addColumn<std::optional<Json>>("settings");
        QTest::addColumn<bool>("gateway");
        QTest::addColumn<int>("seconds");
        const Json terminal{{"eftPosDeviceName", "Ingenico"}};
        // The settings are loaded but the name is empty, which counts as having no terminal.
        const Json noTerminal{{"eftPosDeviceName", ""}};
        // A terminal is named here, but a bill without a card payment does not wait for it.
        QTest::newRow("cash") << false << std::optional<Json>(terminal) << false << 70;
        QTest::newRow("card with terminal")
            << true << std::optional<Json>(terminal) << false << 190;
        QTest::newRow("card, empty terminal")
            << true << std::optional<Json>(noTerminal) << false << 70;
        // Settings that have not been loaded are treated like a missing terminal, so the short
        // wait applies.
        QTest::newRow("card, settings not loaded") << true << std::optional<Json>() << false << 70;
        QTest::newRow("gateway wins over card")
            << true << std::optional<Json>(terminal) << true << 480;
    }
    void receiptTimeout()
    {
        QFETCH(bool, card);
        QFETCH(std::optional<Json>, settings);
        QFETCH(bool, gateway);
        QFETCH(int, seconds);
        Invoice bill = discountedBill();
        // The card payment is added to the 200 in cash. One card part among the payments is enough
        // for the longer wait.
        if (card)
            bill.payment.append(Payment{10, PaymentType::Card});
        const auto zelp = gateway ? std::optional<QString>(QStringLiteral("tx-1")) : std::nullopt;
        QCOMPARE(mw::receiptTimeout(bill, settings, zelp),
                 std::chrono::milliseconds(seconds * 1000));
        // A final receipt waits for the terminal and the gateway as long as any other.
        for (const bool final : {false, true}) {
            mw::IssuingState state;
            state.finalInvoice = final;
            state.deviceSettings = settings;
            // issuingRequest() builds the path, the body and the time-out without sending
            // anything, so waits of up to 480 s can be checked at once.
            const mw::IssuingRequest request
                = mw::issuingRequest(bill, state, std::nullopt, std::nullopt, false, std::nullopt, zelp);
            QCOMPARE(request.path, final ? QStringLiteral("invoices/final") : QStringLiteral("invoices"));
            QCOMPARE(request.timeout, std::chrono::milliseconds(seconds * 1000));
        }
    }

    void finalReceiptClosesTheAdvance()
    {
        StandinSession &s = *m_session;
        Invoice advance = discountedBill();
        advance.invoiceType = InvoiceType::Advance;
        // Only 50 of the 149.99 is paid, which leaves something for the final receipt to close.
        advance.payment = {Payment{50, PaymentType::Cash}};
        // The advance has to be issued first, while m_state is still plain. Its number is what the
        // final receipt names.
        const QString advanceNumber = issuedNumber(issue(advance, m_state));
        QVERIFY(!advanceNumber.isEmpty());
        // An advance is fetched from a path of its own; the option selects it, and the last
        // request confirms it.
        QCOMPARE(valueOf(mw::getTransaction(advanceNumber, {.advanced = true}))
                     .invoiceRequest.invoiceType,
                 InvoiceType::Advance);
        QCOMPARE(s.last().path, QStringLiteral("invoices/advance/") + advanceNumber);

        // From here on m_state describes the final receipt. Set any earlier, the flag would have
        // sent the advance itself to "invoices/final".
        m_state.finalInvoice = true;
        m_state.advanceLastInvoiceNumber = advanceNumber;
        m_state.invoiceNote = QStringLiteral("коначни");
        Invoice bill = discountedBill();
        const QString finalNumber = issuedNumber(issue(bill, m_state));
        QVERIFY(!finalNumber.isEmpty());
        QCOMPARE(s.last().path, QStringLiteral("invoices/final"));
        // The body is taken before the receipt is fetched back, because each later call becomes
        // the new last request.
        const Json body = s.lastBody();
        QCOMPARE(keysOf(body), kFinalKeys);
        QCOMPARE(rec::text(body, "advanceLastInvoiceNumber"), advanceNumber);
        QCOMPARE(rec::text(body, "cashier"), QStringLiteral("Марко"));
        // The final receipt folds discounts in the same way, although its items stand at the top
        // level of the body.
        QCOMPARE(sentUnitPrices(body.at("items")), (QList<double>{84.99, 65}));

        const TransactionResponse closing = valueOf(mw::getTransaction(finalNumber));
        // The stored receipt points back to the advance, so the link reached the journal and not
        // only the request.
        QCOMPARE(closing.invoiceRequest.referentDocumentNumber, advanceNumber);
        QCOMPARE(closing.note, QStringLiteral("коначни"));
    }

    void transactionQuery_data()
    {
        QTest::addColumn<mw::TransactionQuery>("query");
        QTest::addColumn<QString>("expected");
        // Orientation and layout have no default and are left out of the query while they are not
        // given.
        QTest::newRow("defaults")
            << mw::TransactionQuery{}
            << "includeHeaderAndFooter=false&receiptLayout=Slip&imageFormat=Png";
        QTest::newRow("all given")
            << mw::TransactionQuery{false,
                                    true,
                                    QStringLiteral("Invoice"),
                                    QStringLiteral("Pdf"),
                                    QStringLiteral("landscape"),
                                    2}
            << "includeHeaderAndFooter=true&receiptLayout=Invoice&imageFormat=Pdf"
               "&orientation=landscape&layout=2";
    }
    void transactionQuery()
    {
        QFETCH(mw::TransactionQuery, query);
        QFETCH(QString, expected);
        // Each row issues a bill of its own, because the session is new and its journal is empty.
        Invoice bill = discountedBill();
        const QString number = issuedNumber(issue(bill, m_state));
        const TransactionResponse entry = valueOf(mw::getTransaction(number, query));
        QCOMPARE(entry.invoiceResponse.invoiceNumber, number);
        // The query is compared as one encoded text, which fixes the order of the parameters too.
        QCOMPARE(m_session->last().query.toString(QUrl::FullyEncoded), expected);
    }

    void unknownTransactionThrows()
    {
        // Asking for a given number that is not in the journal is an error and throws with 404.
        const auto r = outcome(mw::getTransaction(QStringLiteral("K7MQ2X9D-K7MQ2X9D-999")));
        QVERIFY(r.errorAs<ErrorException>());
        QCOMPARE(r.errorAs<ErrorException>()->errorResponse().statusCode,
                 std::optional<qint64>(404));
    }

    void lastTransaction()
    {
        // The journal of a new session is empty, and this is an ordinary answer: the result is
        // empty and nothing is thrown.
        QVERIFY(!valueOf(mw::getLastTransaction()));
        Invoice bill = discountedBill();
        const QString number = issuedNumber(issue(bill, m_state));
        const auto last = valueOf(mw::getLastTransaction());
        QVERIFY(last);
        QCOMPARE(last->invoiceResponse.invoiceNumber, number);
    }

    void searchFiltersAndOrders()
    {
        // Two bills with the same lines and amount are issued one after the other. They differ in
        // type and time, which is what the filter and the order are tested on.
        Invoice sale = discountedBill();
        const QString first = issuedNumber(issue(sale, m_state));
        Invoice training = discountedBill();
        training.invoiceType = InvoiceType::Training;
        const QString second = issuedNumber(issue(training, m_state));

        const QStringList all = valueOf(mw::searchTransactions(Json::object()));
        QCOMPARE(all.size(), 2);
        // The comma is part of the comparison so that a number ending in 1 does not also match one
        // ending in 10.
        QVERIFY(all[0].startsWith(second + u',')); // newest first
        // The second line is the older bill, the sale. A line has five fields: the number first,
        // the time in ISO form fourth and the amount last.
        const QStringList fields = all[1].split(u',');
        QCOMPARE(fields.size(), 5);
        QCOMPARE(fields[0], first);
        QCOMPARE(fields[1], QStringLiteral("0"));
        QCOMPARE(fields[2], QStringLiteral("0"));
        QVERIFY(Timestamp::parseIso(fields[3]));
        // The amount is the discounted total, 84.99 + 65, and not the 200 that was handed over.
        QCOMPARE(fields[4], QStringLiteral("149.99"));
        QCOMPARE(m_session->last().query.queryItemValue(QStringLiteral("order")),
                 QStringLiteral("desc"));

        QCOMPARE(valueOf(mw::searchTransactions(Json::object(), QStringLiteral("asc"))).first(),
                 all[1]);
        // Both bills lie above 100, so it is the type that leaves the training bill out. A null
        // limit sets no bound.
        const QStringList normal = valueOf(mw::searchTransactions(
            Json{{"invoiceTypes", {"Normal"}}, {"amountFrom", 100}, {"amountTo", nullptr}}));
        QCOMPARE(normal, QStringList{all[1]});
        // With tomorrow as the lower limit neither bill fits, and the result is an empty list, not
        // an error.
        const QString tomorrow = QDate::currentDate().addDays(1).toString(Qt::ISODate);
        QVERIFY(
            valueOf(mw::searchTransactions(Json{{"fromDate", tomorrow.toStdString()}})).isEmpty());

        // Dates have to be in ISO form. Any other is answered with an error, which is thrown and
        // not taken as an empty search.
        const auto bad = outcome(mw::searchTransactions(Json{{"fromDate", "1.3.2024"}}));
        QVERIFY(bad.errorAs<ErrorException>());
    }

    void journalLines_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QStringList>("lines");
        const QString a = QStringLiteral("N-1,0,0,2024-03-01T10:00:00.000+01:00,100.00");
        // An empty reply must give no lines at all; splitting it plainly would give one empty
        // line.
        QTest::newRow("empty") << QString() << QStringList();
        // The line feed at the end closes the last line and does not open another, so the result
        // is the same with and without it.
        QTest::newRow("one, line feed") << a + u'\n' << QStringList{a};
        QTest::newRow("one, none") << a << QStringList{a};
        QTest::newRow("two") << a + u'\n' + a + u'\n' << QStringList{a, a};
    }
    void journalLines()
    {
        QFETCH(QString, reply);
        QFETCH(QStringList, lines);
        QCOMPARE(mw::journalLines(reply), lines);
    }

    void deliveryNote_data()
    {
        QTest::addColumn<QString>("format");
        // The first bytes of the file format, enough to show that the wanted kind of document
        // arrived as raw bytes.
        QTest::addColumn<QByteArray>("signature");
        // The escape ends before the P, which is no hexadecimal digit, so this is the byte 0x89
        // followed by "PNG".
        QTest::newRow("png") << "Png" << QByteArray("\x89PNG");
        QTest::newRow("pdf") << "Pdf" << QByteArray("%PDF");
    }
    void deliveryNote()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, signature);
        StandinSession &s = *m_session;
        Invoice bill = discountedBill();
        const QString number = issuedNumber(issue(bill, m_state));
        // Both special characters have a meaning in a query: an unescaped "&" would start another
        // parameter, and "+" is read by many servers as a blank. The address has to arrive whole.
        const QString email = QStringLiteral("kupac+racun&co@primer.rs");
        const QByteArray bytes = valueOf(mw::getDeliveryNote(number, format, QStringLiteral("Slip"),
                                                             {.email = email, .print = true}));
        QVERIFY(bytes.startsWith(signature));
        QCOMPARE(s.last().query.queryItemValue(QStringLiteral("email"), QUrl::FullyDecoded), email);
        QCOMPARE(s.last().query.queryItemValue(QStringLiteral("print")), QStringLiteral("true"));
        QCOMPARE(
            s.standin.state().operations.at("emailLog").back().at("recipient").get<std::string>(),
            email.toStdString());

        // Without the options neither email nor print is in the query; they are not sent as empty
        // or false.
        valueOf(mw::getDeliveryNote(number, format, QStringLiteral("Slip")));
        QCOMPARE(s.last().query.toString(QUrl::FullyEncoded),
                 QStringLiteral("receiptLayout=Slip&imageFormat=") + format);
    }

    void deliveryNoteOfAnUnknownInvoiceThrows()
    {
        // The document is expected as bytes, but an error still has to be read as a record. The
        // message names the number that was asked for.
        const auto r = outcome(mw::getDeliveryNote(QStringLiteral("nope"), QStringLiteral("Png"),
                                                   QStringLiteral("Slip")));
        QVERIFY(r.errorAs<ErrorException>());
        QCOMPARE(r.errorAs<ErrorException>()->errorResponse().message,
                 QStringLiteral("No invoice nope"));
    }
};

// As there is no window, a plain application object is enough. The waits on calls and signals need
// it for their event loops.
QTEST_GUILESS_MAIN(TstPosMwInvoices)
#include "tst_pos_mw_invoices.moc"
