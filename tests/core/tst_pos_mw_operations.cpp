// Positions, work orders, promotions, the cash summary and reports, the e-mail log, the
// device actions, e-invoice status changes and log messages, against the stand-in.
#include "core/models/internal/summary_status.h"
#include "pos_mw_test_support.h"
#include "core/middleware/pos_mw_utils.h"

#include <QBuffer>
#include <QImage>
#include <QTest>
#include <QTimer>

using namespace pos_mw_testing;
namespace mw = PosMwUtils;

namespace {

const QString kBread = QStringLiteral("ed4612b4-a1b3-55eb-ac15-6fbd6ed82de8");
const QString kCroissant = QStringLiteral("641b2f6b-6a87-54fe-9a88-437b6c3ca3db");

// Sends a fresh request on each call, so a test sees the effect of whatever it did just before. It
// also replaces what s.last() reports, so check the previous request before calling it.
SummaryStatus summary()
{
    return SummaryStatus::fromJson(valueOf(mw::getSummary()));
}

ArticlesForOrder orderLine(const QString &name, double quantity)
{
    return ArticlesForOrder{name, quantity, std::nullopt, std::nullopt};
}

// Builds the picture in memory, so the test needs no image file on disk.
QString pngBase64()
{
    QImage image(4, 4, QImage::Format_RGB32);
    // A new QImage has uninitialised pixels; filling it makes the encoded bytes the same on each
    // run.
    image.fill(Qt::black);
    QByteArray png;
    QBuffer buffer(&png);
    // The buffer writes straight into png, but only once it is open for writing; otherwise save()
    // fails and the result is an empty string.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(png.toBase64());
}

using FaultSetup = std::function<void(StandinSession &)>;

} // namespace

// QTest::addColumn and QFETCH carry values through QVariant, so the function type must be
// registered as a metatype. The macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(FaultSetup)

class TstPosMwOperations : public QObject
{
    Q_OBJECT

    std::unique_ptr<StandinSession> m_session;

private Q_SLOTS:
    // Qt Test runs this before each test function and again for each data row, so deposits, added
    // positions and faults start over with a new session.
    void init() { m_session = std::make_unique<StandinSession>(); }
    // Runs even when a failed check has returned early from the test, so the old session is gone
    // before the next one is made.
    void cleanup() { m_session.reset(); }

    void positions()
    {
        StandinSession &s = *m_session;
        const QList<Position> all = valueOf(mw::getPositions());
        QCOMPARE(all.size(), 4);
        QCOMPARE(valueOf(mw::getPosition(2))->name, QStringLiteral("Сто 2"));
        // An unknown id is an ordinary empty answer, not an error: valueOf still succeeds and
        // yields an empty optional.
        QVERIFY(!valueOf(mw::getPosition(99)));

        Position terrace;
        terrace.position = 7;
        terrace.name = QStringLiteral("Башта");
        terrace.color = QStringLiteral("ff264653");
        const std::optional<Position> added = valueOf(mw::addPosition(terrace));
        // The position was sent without an id, so the one in the reply is the only handle for the
        // updates and deletes below.
        QVERIFY(added && added->id);
        QCOMPARE(valueOf(mw::getPositions()).size(), 5);

        // Storing the open bill changes only the bill text.
        Position withBill = *added;
        // The changed name is bait: it travels with the object, and the checks below prove that a
        // write limited to the invoice property leaves the stored name alone.
        withBill.name = QStringLiteral("не треба");
        withBill.invoice = QString::fromUtf8(invoiceToJson(Invoice::newBill()));
        const std::optional<Position> stored
            = valueOf(mw::updatePosition(withBill, {QStringLiteral("invoice")}));
        QCOMPARE(s.last().query.queryItemValue(QStringLiteral("properties")),
                 QStringLiteral("invoice"));
        QVERIFY(stored);
        QCOMPARE(stored->name, QStringLiteral("Башта"));
        QCOMPARE(stored->invoice, withBill.invoice);
        // Written whole.
        QCOMPARE(valueOf(mw::updatePosition(withBill))->name, QStringLiteral("не треба"));
        // Without a property list the query is empty, and that is what makes the same object
        // overwrite the name this time.
        QVERIFY(s.last().query.isEmpty());

        QCOMPARE(valueOf(mw::deletePosition(*added->id)), true);
        // Deleting twice is harmless to the caller: the second call returns false instead of
        // raising an error.
        QCOMPARE(valueOf(mw::deletePosition(*added->id)), false);
    }

    void storingABillAnswersWithTheStatus()
    {
        StandinSession &s = *m_session;
        const QString bill = QString::fromUtf8(invoiceToJson(Invoice::newBill()));
        // The result is the bare HTTP status, so a caller can tell success from the different
        // kinds of failure without catching anything.
        QCOMPARE(valueOf(mw::storePositionInvoice(2, bill)), 200);
        QCOMPARE(s.last().method, QByteArray("POST"));
        QCOMPARE(s.last().path, QStringLiteral("positions/2"));
        QCOMPARE(s.last().query.queryItemValue(QStringLiteral("properties")),
                 QStringLiteral("invoice"));
        const std::optional<Position> stored = valueOf(mw::getPosition(2));
        QCOMPARE(stored->invoice, std::optional(bill));
        QCOMPARE(stored->name, QStringLiteral("Сто 2"));

        // A missing position is told apart from an unreachable middleware.
        QCOMPARE(valueOf(mw::storePositionInvoice(99, bill)), 404);
        s.pointAtNothing();
        const int unreachable = valueOf(mw::storePositionInvoice(2, bill));
        // The exact number for an unreachable middleware is left open. It only must not look like
        // a missing position (404) or a success (200 to 299).
        QVERIFY(unreachable != 404 && (unreachable < 200 || unreachable >= 300));
    }

    void refusedPositionsGiveNothing()
    {
        Position bad;
        bad.name = QStringLiteral("Сто");
        bad.invoice = QStringLiteral("not a bill");
        QVERIFY(!valueOf(mw::addPosition(bad)));
        m_session->pointAtNothing();
        // The list call swallows the failure, so an empty list can mean either no positions or no
        // connection.
        QVERIFY(valueOf(mw::getPositions()).isEmpty());
    }

    void workOrdersAreRenderedPerPrinter()
    {
        OrderRequest order;
        // With printing off, the rendered pages come back in the response, which is what the
        // checks below read.
        order.print = false;
        order.cashier = QStringLiteral("Марко");
        order.position = QStringLiteral("Сто 1");
        order.articlesForKitchen = QList<ArticlesForOrder>{orderLine(QStringLiteral("Бурек"), 2)};
        order.articlesForBar = QList<ArticlesForOrder>{orderLine(QStringLiteral("Кафа"), 1),
                                                       orderLine(QStringLiteral("Кисела вода"), 3)};
        const std::optional<OrderResponse> rendered = valueOf(mw::printOrder(order));
        QVERIFY(rendered && rendered->imagesPngBase64);
        QCOMPARE(rendered->imagesPngBase64->size(), 2);
        // The kitchen page comes first and the bar page second. The height comparison depends on
        // this order: one line for the kitchen against two for the bar.
        const QImage kitchen = QImage::fromData(
            QByteArray::fromBase64(rendered->imagesPngBase64->at(0).toLatin1()), "PNG");
        const QImage bar = QImage::fromData(
            QByteArray::fromBase64(rendered->imagesPngBase64->at(1).toLatin1()), "PNG");
        QVERIFY(!kitchen.isNull() && !bar.isNull());
        QVERIFY(bar.height() > kitchen.height()); // one more line

        order.receiptImageFormat = QStringLiteral("Pdf");
        // Dropping the bar list leaves one destination, so one document is expected. The PDF
        // format also moves the result to imagesPdfBase64, away from the PNG field.
        order.articlesForBar.reset();
        const std::optional<OrderResponse> pdf = valueOf(mw::printOrder(order));
        QCOMPARE(pdf->imagesPdfBase64->size(), 1);
        QVERIFY(QByteArray::fromBase64(pdf->imagesPdfBase64->at(0).toLatin1()).startsWith("%PDF"));

        // A list that is present but empty counts the same as an unset one: with no lines for
        // either destination the result is an empty optional.
        order.articlesForKitchen = QList<ArticlesForOrder>{};
        QVERIFY(!valueOf(mw::printOrder(order))); // nothing to order
    }

    void promotionsFollowTheArticleAndPrice()
    {
        StandinSession &s = *m_session;
        timeouts::setScaleForTests(1); // 5 s is short enough to wait for
        const QList<ArticlePromotion> bread = valueOf(mw::getPromotionsForArticle(kBread, 65));
        QCOMPARE(s.lastBody(),
                 Json::parse(
                     R"({"articleUuid":"ed4612b4-a1b3-55eb-ac15-6fbd6ed82de8","unitPrice":65.0})"));
        QCOMPARE(bread.size(), 1);
        // The discount is worked out from the price that was sent: 65 less 6.5, a tenth of it,
        // gives 58.5.
        QCOMPARE(bread[0].discountAmount, 6.5);
        QCOMPARE(bread[0].targetPrice, 58.5);
        QVERIFY(bread[0].valid);

        const QList<ArticlePromotion> croissant
            = valueOf(mw::getPromotionsForArticle(kCroissant, 110));
        QCOMPARE(croissant.size(), 2);
        QVERIFY(croissant[0].isAmount());
        // The first offer takes a fixed sum off: 110 less 20 gives 90.
        QCOMPARE(croissant[0].targetPrice, 90.0);
        QVERIFY(
            valueOf(mw::getPromotionsForArticle(QStringLiteral("no-such-article"), 10)).isEmpty());
    }

    // Each row pairs a function that breaks the session in one way with a flag for whether a log
    // line is expected. The functions run later, in the test itself, so they capture the path by
    // value.
    void promotionsNeverFail_data()
    {
        QTest::addColumn<FaultSetup>("kind");
        QTest::addColumn<bool>("logged"); // the unreadable reply is logged with the routine's name
        const QString path = QStringLiteral("promotions/for-article");
        QTest::newRow("no answer within 5 s") << FaultSetup([path](StandinSession &s) {
            s.fault(path, "POST", std::nullopt, std::nullopt, 500); // beyond the scaled 100 ms
        }) << false;
        QTest::newRow("refused") << FaultSetup([path](StandinSession &s) { s.fault(path, "POST", 500); })
                                 << false;
        QTest::newRow("unreadable reply") << FaultSetup([path](StandinSession &s) {
            // The body is valid JSON but an object instead of a list, so the failure comes from
            // reading the promotions and not from the transport.
            s.fault(path, "POST", std::nullopt, R"({"not":"a list"})");
        }) << true;
        QTest::newRow("down") << FaultSetup([](StandinSession &s) { s.pointAtNothing(); }) << false;
    }
    // Whatever goes wrong, the caller gets an empty list, so a sale can go on without promotions.
    void promotionsNeverFail()
    {
        QFETCH(FaultSetup, kind);
        QFETCH(bool, logged);
        StandinSession &s = *m_session;
        // Shrinks the 5 s limit to 100 ms (5000 × 0.02), so the row delayed by 500 ms times out
        // quickly. It has to be set before the call starts.
        timeouts::setScaleForTests(0.02);
        kind(s);
        LogCapture log;
        QVERIFY(valueOf(mw::getPromotionsForArticle(kBread, 65)).isEmpty());
        if (logged)
            QVERIFY(log.lines.last().startsWith(QStringLiteral("getPromotionsForArticle: ")));
    }

    void cashSummaryFollowsDepositsAndWithdrawals()
    {
        StandinSession &s = *m_session;
        const SummaryStatus start = summary();
        QCOMPARE(start.totalCash, 5000.0);
        QCOMPARE(start.total, 0.0);

        QCOMPARE(valueOf(mw::postDeposit(Json{{"cashier", "Марко"}, {"amount", 500.0}})), true);
        QCOMPARE(valueOf(mw::postWithdraw(Json{{"amount", 200.0}})), true);
        // 5000 + 500 − 200 = 5300.
        QCOMPARE(summary().totalCash, 5300.0);
        // More than the register holds is refused with false, as is the negative deposit below.
        // The later 5300 shows that neither touched the cash.
        QCOMPARE(valueOf(mw::postWithdraw(Json{{"amount", 99999.0}})), false);
        QCOMPARE(valueOf(mw::postDeposit(Json{{"amount", -1}})), false);

        // A new period keeps the cash; resetting the cash empties the register.
        QCOMPARE(valueOf(mw::deleteSummary()), true);
        QCOMPARE(s.last().method, QByteArray("DELETE"));
        // The plain call sends no resetCash at all, so emptying the register takes an explicit
        // true.
        QVERIFY(s.last().query.isEmpty());
        QCOMPARE(summary().totalCash, 5300.0);
        QCOMPARE(valueOf(mw::deleteSummary(true)), true);
        QCOMPARE(s.last().query.queryItemValue(QStringLiteral("resetCash")),
                 QStringLiteral("true"));
        QCOMPARE(summary().totalCash, 0.0);
    }

    // Unlike the position list, the summary reports a failure as an error, so an unreachable
    // middleware can't be mistaken for a register with no cash.
    void summaryFailureSaysWhy()
    {
        m_session->pointAtNothing();
        const auto r = outcome(mw::getSummary());
        QVERIFY(r.errorAs<ErrorException>());
        QVERIFY(r.errorAs<ErrorException>()->errorResponse().message.startsWith(
            QStringLiteral("Error: ")));
    }

    void reportCarriesItsProgressIdInACopy()
    {
        StandinSession &s = *m_session;
        const Json parameters{{"format", "Png"}, {"print", false}};
        Json caller = parameters;
        HttpClient client;
        const Json report = valueOf(
            mw::getReport(QStringLiteral("daily"), caller, &client, QStringLiteral("p-42")));
        // The progress id is added to the request body only. The caller's object stays unchanged
        // and can be reused for another report without carrying the old id along.
        QCOMPARE(caller, parameters);
        QCOMPARE(s.last().path, QStringLiteral("financial/report/daily"));
        QCOMPARE(s.lastBody(),
                 Json::parse(R"({"format":"Png","print":false,"progressId":"p-42"})"));
        // The bytes open with the PNG signature. The hex escape ends at 89 because P is not a hex
        // digit.
        QVERIFY(QByteArray::fromBase64(
                    QByteArray::fromStdString(report.at("reportImagePngBase64").get<std::string>()))
                    .startsWith("\x89PNG"));

        // Without a progress id the body goes out exactly as given, with no empty or null key
        // added.
        valueOf(mw::getReport(QStringLiteral("daily"), parameters));
        QCOMPARE(s.lastBody(), parameters);
    }

    void reportHasNoTimeOutButCanBeAbandoned()
    {
        StandinSession &s = *m_session;
        const QString path = QStringLiteral("financial/report/periodic");
        // Longer than the scaled default of 1.2 s.
        s.fault(path, "POST", std::nullopt, std::nullopt, 1800);
        QVERIFY(valueOf(mw::getReport(QStringLiteral("periodic"), Json::object()))
                    .contains("reportText"));

        s.fault(path, "POST", std::nullopt, std::nullopt, 5000);
        HttpClient client;
        // The timer fires while the call below is still waiting on its 5 s reply. Using the client
        // as context cancels the timer if the client is destroyed first.
        QTimer::singleShot(100, &client, &HttpClient::close);
        const auto r = outcome(mw::getReport(QStringLiteral("periodic"), Json::object(), &client));
        QVERIFY(r.errorAs<ErrorException>());
        // Closing the client ends the waiting call with an error that carries status 500, so an
        // abandoned report looks like a failed one to the caller.
        QCOMPARE(r.errorAs<ErrorException>()->errorResponse().statusCode,
                 std::optional<qint64>(500));

        const auto unknown = outcome(mw::getReport(QStringLiteral("a/b"), Json::object()));
        QVERIFY(unknown.errorAs<ErrorException>());
        // The slash in the name is escaped, so it stays inside one path segment; unescaped, it
        // would address a different, deeper path.
        QCOMPARE(s.last().segments.last(), QStringLiteral("a/b"));
    }

    void emailLogFilters()
    {
        StandinSession &s = *m_session;
        const QList<EmailLogEntry> all = valueOf(mw::getEmailLog());
        QCOMPARE(all.size(), 2);
        QCOMPARE(all[0].type, QStringLiteral("EINVOICE")); // newest first
        QVERIFY(all[0].failed());
        // Filters that are not set are left out of the query; only the default order is sent.
        QCOMPARE(s.last().query.toString(QUrl::FullyEncoded), QStringLiteral("order=desc"));

        // Asking for a report by e-mail adds a log entry for that recipient, which gives the next
        // query something to find.
        valueOf(mw::getReport(QStringLiteral("daily"), Json{{"email", "a+b@primer.rs"}}));
        const QList<EmailLogEntry> plus
            = valueOf(mw::getEmailLog({.email = QStringLiteral("a+b@primer.rs")}));
        QCOMPARE(plus.size(), 1);
        QCOMPARE(plus[0].recipient, QStringLiteral("a+b@primer.rs"));
        // The plus sign must go out as %2B, because servers commonly read a bare + in a query as a
        // space and would then search for another address.
        QVERIFY(s.last()
                    .query.toString(QUrl::FullyEncoded)
                    .contains(QLatin1String("email=a%2Bb%40primer.rs")));

        // Both bounds name the same day and an entry is still found, so the range includes both
        // ends.
        const QList<EmailLogEntry> dated
            = valueOf(mw::getEmailLog({.order = QStringLiteral("asc"),
                                       .fromDate = QStringLiteral("2024-03-01"),
                                       .toDate = QStringLiteral("2024-03-01"),
                                       .documentNumber = QStringLiteral("K7MQ")}));
        QCOMPARE(dated.size(), 1);
        QCOMPARE(dated[0].type, QStringLiteral("INVOICE"));
        QCOMPARE(
            s.last().query.toString(QUrl::FullyEncoded),
            QStringLiteral("order=asc&fromDate=2024-03-01&toDate=2024-03-01&documentNumber=K7MQ"));

        // Dates must be in year-month-day form; this one is refused with an error, not answered
        // with an empty list.
        const auto bad = outcome(mw::getEmailLog({.fromDate = QStringLiteral("1.3.2024")}));
        QVERIFY(bad.errorAs<ErrorException>());
    }

    void deviceActions()
    {
        StandinSession &s = *m_session;
        QCOMPARE(valueOf(mw::getOpenDrawer()), true);

        // A missing scale is a normal answer: the call succeeds and returns a variant holding
        // either the error text or the reading, so test which one it is before using std::get.
        const auto noScale = valueOf(mw::getScale());
        QVERIFY(std::holds_alternative<ErrorResponse>(noScale));
        QCOMPARE(std::get<ErrorResponse>(noScale).message,
                 QStringLiteral("No scale is configured"));
        QCOMPARE(valueOf(mw::postDisplayEvent(Json{{"type", "total"}})), false); // display off

        // Waiting for the settings to be stored matters, since the scale and display calls below
        // succeed only once both are configured.
        valueOf(
            mw::setSettingsFromMap(Json{{"scaleDeviceName", "CAS-PD2"}, {"displayEnabled", true}}));
        const auto reading = valueOf(mw::getScale());
        QVERIFY(std::holds_alternative<Json>(reading));
        QCOMPARE(std::get<Json>(reading).at("weight").get<double>(), 0.755);
        QCOMPARE(valueOf(mw::postDisplayEvent(Json{{"type", "total"}, {"amount", 12.5}})), true);
        QCOMPARE(s.standin.state().operations.at("displayEvents").back().at("amount").get<double>(),
                 12.5);

        QCOMPARE(valueOf(mw::printImage(pngBase64())), true);
        const auto notPng = outcome(mw::printImage(QStringLiteral("aGVsbG8=")));
        // A picture that can't be used raises an error here, while a switched-off display merely
        // returned false.
        QVERIFY(notPng.errorAs<ErrorException>());
    }

    void eInvoiceStatusChanges()
    {
        StandinSession &s = *m_session;
        QCOMPARE(valueOf(mw::changeSalesInvoiceStatus(7, QStringLiteral("storno"),
                                                      QStringLiteral("Грешка"))),
                 true);
        // The invoice id and the requested status both become part of the path; the comment
        // travels in the body.
        QCOMPARE(s.last().path, QStringLiteral("efaktura/sales-invoice/7/storno"));
        // A storno without its number says so.
        QCOMPARE(s.lastBody(), Json::parse(R"({"comment":"Грешка","stornoNumber":null})"));
        QVERIFY(!outcome(mw::changePurchaseInvoiceStatus(9, QStringLiteral("accept"), QString()))
                     .error);
        QCOMPARE(s.last().path, QStringLiteral("efaktura/purchase-invoice/9/accept"));

        // No id: refused before anything is sent.
        const qsizetype sent = s.standin.receivedRequests().size();
        const auto noId = outcome(
            mw::changeSalesInvoiceStatus(std::nullopt, QStringLiteral("cancel"), QString()));
        QCOMPARE(noId.errorAs<ErrorException>()->outcome(), HttpOutcome::notSent);
        QCOMPARE(s.standin.receivedRequests().size(), sent);
        // Storno is accepted for sales invoices above but is an error for purchase invoices.
        QVERIFY(outcome(mw::changePurchaseInvoiceStatus(9, QStringLiteral("storno"), QString()))
                    .errorAs<ErrorException>());
    }

    void logMessagesGoToTheWebSocketLink()
    {
        mw::postLogMessage(QStringLiteral("Info"),
                           QStringLiteral("no link yet")); // dropped, no failure
        QStringList sent;
        // The lambda holds a reference to the local list, so it must be removed before this
        // function returns. That happens ahead of the comparison, so a failed check can't leave it
        // installed.
        mw::setWebSocketSender([&sent](const QString &text) { sent.append(text); });
        mw::postLogMessage(QStringLiteral("Debug"), QStringLiteral("Article lookup 860: 12 ms"));
        mw::setWebSocketSender({});
        // One entry shows that the message posted before the link existed was dropped and not
        // queued. The comparison is on raw text, so key order and spacing count too.
        QCOMPARE(
            sent,
            QStringList{QStringLiteral(
                R"({"type":"Log","data":{"level":"Debug","message":"Article lookup 860: 12 ms"}})")});
    }
};

// The guiless main supplies the event loop that network replies and timers need without requiring
// a display; QImage works without one.
QTEST_GUILESS_MAIN(TstPosMwOperations)
#include "tst_pos_mw_operations.moc"
