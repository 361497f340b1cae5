// Sending e-invoices to the stand-in: the bodies of an ordinary, a prepayment and a final
// invoice as the middleware receives them, its refusal, and the look-up after a time-out
// before the same invoice may be sent again.
#include "core/localization/localization.h"
#include "core/rules/e_invoice_request.h"
#include "core/middleware/e_invoice_send.h"
#include "core/middleware/pos_mw_e_invoice_send.h"
#include "pos_mw_test_support.h"

#include <QtTest>

using namespace pos_mw_testing;
using namespace e_invoice_request;
using e_invoice_send::Result;

namespace {

// The name ends in " /kom", yet the body is expected to carry plain "Juice", so building the
// record drops that ending. The label must be one of the rates in sources(), which supply the
// percent: "Е" gives 10.
Item line(const QString &name, double price, double quantity, const QString &label)
{
    Item item;
    item.name = name + QStringLiteral(" /kom");
    item.unitPrice = price;
    item.quantity = quantity;
    item.totalAmount = price * quantity;
    item.labels = QStringList{label};
    item.uom = QStringLiteral("kom");
    item.taxCategory = QStringLiteral("S");
    return item;
}

// The delivery date is filled in whatever the type, which lets the prepayment test show that its
// body leaves it null.
Form form(const QString &type, const QString &number)
{
    Form f;
    f.documentType = type;
    f.periodCode = QStringLiteral("3");
    f.number = number;
    f.deliveryDate = QStringLiteral("01.03.2026");
    f.dueDate = QStringLiteral("15.03.2026");
    f.buyerName = QStringLiteral("Kupac");
    f.buyerTaxId = QStringLiteral("100000002");
    f.buyerCity = QStringLiteral("Beograd");
    return f;
}

} // namespace

// QTest::addColumn and QFETCH carry Result through a QVariant. The macro must stand at global
// scope, outside any namespace.
Q_DECLARE_METATYPE(e_invoice_send::Result)

class TstEInvoiceSend : public QObject
{
    Q_OBJECT

    std::unique_ptr<StandinSession> m_session;

    // Needs a live session, as the units come from the middleware; they turn "kom" into the "H87"
    // expected in the bodies.
    Sources sources()
    {
        Sources s;
        s.lines = {line("Juice", 99.99, 3, QStringLiteral("Ђ")), line("Bread", 11, 10, QStringLiteral("Е"))};
        s.settings = Json{{"eFakturaCompanyName", "Prodavnica"}, {"eFakturaCompanyTaxId", "100000001"}};
        s.units = valueOf(PosMwUtils::getUnitMeasures());
        s.taxRates = QList<TaxRate>{{20, QStringLiteral("Ђ")}, {10, QStringLiteral("Е")}};
        return s;
    }

    // QVERIFY cannot be used here, since on failure it returns without a value. qFatal ends the
    // whole run instead, before an unbuilt record is dereferenced.
    EInvoice record(const Form &f)
    {
        const Build b = build(f, sources());
        if (!b.sendable)
            qFatal("the e-invoice does not build");
        return *b.record;
    }

    e_invoice_send::Outcome send(const EInvoice &invoice)
    {
        return valueOf(e_invoice_send::send(invoice));
    }

private Q_SLOTS:
    // The time-out test compares with the English text "Timeout", so the locale is set before any
    // test runs.
    void initTestCase() { Localization::instance()->setLocale(QStringLiteral("en-US")); }
    void init() { m_session = std::make_unique<StandinSession>(); }
    void cleanup() { m_session.reset(); }

    void ordinaryInvoiceArrivesAsBuilt()
    {
        const EInvoice invoice = record(form(QString::fromLatin1(kInvoice), QStringLiteral("F-1")));
        QCOMPARE(send(invoice).result, Result::sent);
        const Json body = m_session->lastBody();
        QCOMPARE(m_session->last().path, QStringLiteral("efaktura/sales-invoice"));
        // Comparing the dumped texts covers the whole body; the checks below then pin single
        // values, so a mistake shared by both sides still shows.
        QCOMPARE(body.dump(), invoice.toJson().dump());
        QCOMPARE(body["items"][0]["name"], "Juice");
        QCOMPARE(body["items"][0]["unitCode"], "H87");
        QCOMPARE(body["items"][1]["taxPercent"], 10.0);
        QVERIFY(!body.contains("prepayments"));
        // The middleware's last sales e-invoice is the one just sent.
        const std::optional<EInvoice> last = valueOf(PosMwUtils::getLastEInvoice());
        QVERIFY(last);
        QCOMPARE(last->invoiceNumber, QStringLiteral("F-1"));
    }

    // The items come from the advance amounts, not from Juice and Bread: 100,00 under "S-20.00"
    // becomes one item of 100.0 at 20 %, and the zero amount under "S-10.00" yields none.
    void prepaymentInvoiceCarriesAdvanceLinesOnly()
    {
        Form f = form(QString::fromLatin1(kPrepaymentInvoice), QStringLiteral("AV-1"));
        f.prepaymentBasis = QStringLiteral("Ugovor 5");
        f.advanceAmounts = {{"S-20.00", "100,00"}, {"S-10.00", "0"}};
        QCOMPARE(send(record(f)).result, Result::sent);
        const Json body = m_session->lastBody();
        QCOMPARE(body["documentType"], "PrepaymentInvoice");
        QVERIFY(body["actualDeliveryDate"].is_null());
        QCOMPARE(body["items"].size(), 1u);
        QCOMPARE(body["items"][0]["totalAmount"], 100.0);
        QCOMPARE(body["items"][0]["taxPercent"], 20.0);
        QCOMPARE(body["items"][0]["unitCode"], "H87");
    }

    void finalInvoiceCarriesLinesAndPrepayments()
    {
        Form f = form(QString::fromLatin1(kFinalInvoice), QStringLiteral("F-2"));
        EInvoicePrepaymentEntry used;
        used.invoiceNumber = QStringLiteral("AV-1");
        used.issueDate = QDate(2026, 2, 1).startOfDay();
        // The amount includes tax: 120,00 at 20 % splits into 100.0 taxable and 20.0 tax. It stays
        // below the 299.97 of the Juice line, so no cap applies.
        used.amounts = {{"S-20.00", "120,00"}};
        f.prepayments = {used};
        QCOMPARE(send(record(f)).result, Result::sent);
        const Json body = m_session->lastBody();
        QCOMPARE(body["items"].size(), 2u);
        QCOMPARE(body["prepayments"].dump(),
                 Json::parse(R"([{"invoiceNumber":"AV-1","issueDate":"2026-02-01","issuedOutsideSef":false,
                     "taxSubtotals":[{"taxCategory":"S","taxPercent":20.0,"taxableAmount":100.0,"taxAmount":20.0}]}])")
                     .dump());
    }

    // The failure is used up by one send: F-3 goes through the second time without the test
    // clearing anything.
    void validationFailureIsARefusal()
    {
        QNetworkAccessManager *nam = HttpUtils::networkManager();
        QNetworkRequest control(m_session->standin.baseUrl().resolved(
            QUrl(QStringLiteral("__control/e-invoice/validation-failure"))));
        control.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        control.setRawHeader("Authorization", "Bearer " + kApiKey.toUtf8());
        QNetworkReply *reply = nam->post(control, R"({"message":"Invalid buyer","details":"PIB 100000002"})");
        // The spy can be made after post() because finished is emitted from the event loop, which
        // first runs in wait(). Sending before the reply is in could overtake the set-up.
        QSignalSpy done(reply, &QNetworkReply::finished);
        QVERIFY(done.wait());
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        reply->deleteLater();

        const e_invoice_send::Outcome outcome =
            send(record(form(QString::fromLatin1(kInvoice), QStringLiteral("F-3"))));
        QCOMPARE(outcome.result, Result::refused);
        QCOMPARE(outcome.error->message, QStringLiteral("Invalid buyer"));
        QCOMPARE(outcome.error->details, QStringLiteral("PIB 100000002"));
        // Nothing was issued, and no look-up was needed.
        QCOMPARE(m_session->last().path, QStringLiteral("efaktura/sales-invoice"));
        // This read is a request of its own, so the check of the last path has to come before it.
        // An empty answer is fine too, as the session starts afresh.
        const std::optional<EInvoice> last = valueOf(PosMwUtils::getLastEInvoice());
        QVERIFY(!last || last->invoiceNumber != QStringLiteral("F-3"));
        // The same invoice goes through once the failure is gone.
        QCOMPARE(send(record(form(QString::fromLatin1(kInvoice), QStringLiteral("F-3")))).result,
                 Result::sent);
    }

    // The look-up decides the result: F-9 as the last invoice means issued, F-0 means not issued,
    // and a failed look-up leaves it unknown.
    void timedOutSendIsLookedUpBeforeAResend_data()
    {
        QTest::addColumn<bool>("handled");
        QTest::addColumn<bool>("lookUpFails");
        QTest::addColumn<Result>("result");
        QTest::newRow("issued all the same") << true << false << Result::issuedAfterTimeout;
        QTest::newRow("not issued") << false << false << Result::notIssued;
        QTest::newRow("cannot tell") << false << true << Result::unknown;
    }

    void timedOutSendIsLookedUpBeforeAResend()
    {
        QFETCH(bool, handled);
        QFETCH(bool, lookUpFails);
        QFETCH(Result, result);
        // An earlier invoice, so that "last" has something else to show.
        QCOMPARE(send(record(form(QString::fromLatin1(kInvoice), QStringLiteral("F-0")))).result,
                 Result::sent);
        // Set after F-0 has gone out, so that send keeps its normal limit. The fault's delay of
        // 5000 is far longer than 0.9 s, so F-9 times out in all three rows.
        timeouts::setScaleForTests(0.005); // the 180 s send waits 0.9 s
        // Handled at once but answered late, or not handled and answered late.
        m_session->fault(QStringLiteral("efaktura/sales-invoice"), "POST",
                         handled ? std::nullopt : std::optional<int>(503),
                         handled ? std::optional<QByteArray>("{}") : std::nullopt, 5000);
        if (lookUpFails)
            m_session->fault(QStringLiteral("efaktura/sales-invoice/last"), "GET", 500);
        const e_invoice_send::Outcome outcome =
            send(record(form(QString::fromLatin1(kInvoice), QStringLiteral("F-9"))));
        QCOMPARE(outcome.result, result);
        // The error still reports the time-out even when the look-up finds the invoice issued, so
        // callers have to go by result, not by the presence of an error.
        QCOMPARE(outcome.error->outcome, HttpOutcome::timedOut);
        QCOMPARE(outcome.error->message, QStringLiteral("Timeout"));
        // The look-up being the last request also shows that send() does not post the invoice
        // again by itself.
        QCOMPARE(m_session->last().path, QStringLiteral("efaktura/sales-invoice/last"));
        if (result == Result::notIssued)
            QCOMPARE(outcome.last->invoiceNumber, QStringLiteral("F-0"));
    }
};


// Supplies main() with an event loop but no GUI. The moc include below is needed because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TstEInvoiceSend)
#include "tst_e_invoice_send.moc"
