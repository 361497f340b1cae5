// An invoice request built with our records goes to the stand-in over real HTTP; the fiscal
// result and the journal entry come back through the same records.
#include "mw_standin.h"
#include "support/test_standin.h"
#include "support/test_support.h"

#include "core/models/invoice/invoice.h"
#include "core/models/invoice/invoice_result.h"
#include "core/models/json_rules.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>


// Both tests share one server and one network manager. Qt Test runs initTestCase first and runs
// neither test if it fails, so send() can count on a listening server.
class TstInvoiceOverHttp : public QObject
{
    Q_OBJECT

    TestShopStandin m_standin;
    QNetworkAccessManager m_manager;

    // Sends one request and blocks until its reply finishes. The default body is a null QByteArray
    // and means GET; any other body, even an empty one that is not null, means POST. After a
    // timeout there is no status attribute, so toInt() gives 0 and the status check in the calling
    // test fails.
    QPair<int, QByteArray> send(const QString &path, const QByteArray &body = {})
    {
        QNetworkRequest request(m_standin.baseUrl().resolved(QUrl(path)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        QNetworkReply *reply = body.isNull() ? m_manager.get(request) : m_manager.post(request, body);
        // The spy is connected before the finished check: a reply that is already done does not
        // signal again, and waiting for it would take the full 10 seconds.
        QSignalSpy finished(reply, &QNetworkReply::finished);
        if (!reply->isFinished())
            finished.wait(10000);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray answer = reply->readAll();
        // The reply belongs to the caller of get() or post(), so it is released here, once status
        // and body are copied out.
        reply->deleteLater();
        return {status, answer};
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_standin.listen(0)); }

    void fiscalisedResultReadsBackThroughTheRecords()
    {
        Invoice bill = Invoice::newBill();
        bill.cashier = QStringLiteral("Јелена Јовановић");
        // 2 × 190 + 1 × 139.99 = 519.99, the total checked below; the 600 in cash is more than the
        // bill.
        bill.items = {testing_support::billLine(QStringLiteral("Кафа еспресо /ком"), 2, 190, QStringLiteral("Ђ")),
                      testing_support::billLine(QStringLiteral("Хлеб бели /ком"), 1, 139.99, QStringLiteral("Е"))};
        bill.payment = {Payment{600, PaymentType::Cash}};

        Json body = Json::object();
        body["language"] = "sr-Cyrl-RS";
        body["invoiceRequest"] = bill.toJson();
        body["invoiceResponse"] = nullptr;
        body["print"] = false;
        const auto [status, text] = send(QStringLiteral("invoices"), rec::dumpBytes(body));
        QCOMPARE(status, 200);

        const InvoiceResult result = invoiceResultFromJson(text);
        QVERIFY(result.invoiceNumber.has_value());
        QCOMPARE(result.invoiceNumber->split(u'-').size(), 3);
        QCOMPARE(result.totalAmount, 519.99);
        QCOMPARE(result.taxItems.size(), 2);
        for (const TaxItem &tax : result.taxItems) {
            // Tax = amount − amount × 100 / (100 + rate), the base brought to 2 decimals.
            if (tax.label == u"Ђ") {
                QCOMPARE(tax.rate, 20.0);
                // 380 × 100 / 120 is 316.67 after rounding, and 380 − 316.67 = 63.33.
                QCOMPARE(tax.amount, 63.33);
            } else {
                QCOMPARE(tax.label, std::optional(QStringLiteral("Е")));
                QCOMPARE(tax.rate, 10.0);
                // 139.99 × 100 / 110 is 127.26 after rounding, which leaves 12.73.
                QCOMPARE(tax.amount, 12.73);
            }
        }
        QVERIFY(result.verificationUrl->startsWith(u"https://"));
        QVERIFY(result.journal->contains(u"Кафа еспресо"));

        // The journal keeps the request as sent; the entry reads with the same records.
        const auto [entryStatus, entryText] =
            send(QStringLiteral("invoices/") + QString::fromUtf8(QUrl::toPercentEncoding(*result.invoiceNumber)));
        QCOMPARE(entryStatus, 200);
        const TransactionResponse entry = transactionResponseFromJson(entryText);
        QCOMPARE(entry.invoiceResponse.invoiceNumber, result.invoiceNumber);
        QCOMPARE(rec::dump(entry.invoiceRequest.toJson()), rec::dump(bill.toJson()));
    }

    void badRequestAnswersWithTheErrorShape()
    {
        Invoice bill = Invoice::newBill(); // no lines
        bill.payment = {Payment{0, PaymentType::Cash}};
        Json body = Json::object();
        body["invoiceRequest"] = bill.toJson();
        const auto [status, text] = send(QStringLiteral("invoices"), rec::dumpBytes(body));
        QCOMPARE(status, 400);
        const Json error = rec::parseObject(text);
        // Either key is accepted, so the test does not depend on which of the two error forms is
        // sent.
        QVERIFY(error.contains("message") || error.contains("errors"));
    }
};

QTEST_GUILESS_MAIN(TstInvoiceOverHttp)
#include "tst_invoice_over_http.moc"
