// The stand-in's card terminal and instant-payment gateway holding a fiscal request until the
// payment has ended, the gateway's QR code, and the date-time alert pushed over the WebSocket.
#define ZX_USE_UTF8 1 // the decoded text as UTF-8
#include "mw_standin.h"
#include "support/test_standin.h"

#include "core/models/json_rules.h"

#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>
#include <QWebSocket>

#include <ZXing/ReadBarcode.h>

#include <memory>

namespace {

// Carries a finished reply's result without the QNetworkReply itself. The status stays 0 when no
// HTTP status came back, for instance after a refused connection or a timeout, so a comparison
// with 200 or 400 then fails.
struct Answer
{
    int status = 0;
    QByteArray body;
    Json json() const { return rec::parse(body); }
};

// Builds a sale whose sums agree: 2 × 25.00 gives the item total of 50.00, and the one payment
// covers it. A test that changes an amount has to keep the rest consistent itself.
Json invoice(const char *paymentType, const char *invoiceType = "Normal")
{
    Json item = Json::object();
    item["name"] = "Кифла";
    item["quantity"] = 2;
    item["unitPrice"] = 25.0;
    item["labels"] = Json::array({"Ђ"});
    item["totalAmount"] = 50.0;
    Json out = Json::object();
    out["dateAndTimeOfIssue"] = nullptr;
    out["cashier"] = "Марко Петровић";
    out["buyerId"] = nullptr;
    out["invoiceType"] = invoiceType;
    out["transactionType"] = "Sale";
    // Json::array keeps the outer braces a list. The inner braces hold pairs that begin with a
    // string, so they become one object, not nested arrays.
    out["payment"] = Json::array({Json{{"amount", 50.0}, {"paymentType", paymentType}}});
    out["referentDocumentNumber"] = nullptr;
    out["referentDocumentDT"] = nullptr;
    out["options"] = Json{{"omitQRCodeGen", 1}, {"omitTextualRepresentation", 0}};
    out["items"] = Json::array({item});
    return out;
}

// Wraps an invoice in the envelope that the "invoices" path takes. The transaction id is null by
// default, which is how the card and cash tests send it; the gateway tests pass the id of the
// payment to wait for.
QByteArray issuing(const Json &invoiceRequest, const Json &zelpTransactionId = Json(nullptr))
{
    Json body = Json::object();
    body["language"] = "sr-Cyrl-RS";
    body["invoiceRequest"] = invoiceRequest;
    body["invoiceResponse"] = nullptr;
    body["print"] = false;
    body["zelpTransactionId"] = zelpTransactionId;
    body["note"] = nullptr;
    return rec::dumpBytes(body);
}

} // namespace

class TstStandinTerminal : public QObject
{
    Q_OBJECT

    QNetworkAccessManager m_nam;
    std::unique_ptr<MwStandin> m_standin;

    QNetworkReply *start(const QByteArray &method, const QString &path, const QByteArray &body = {})
    {
        QNetworkRequest request(m_standin->baseUrl().resolved(QUrl(path)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        QNetworkReply *reply = m_nam.sendCustomRequest(request, method, body);
        reply->setParent(this);
        return reply;
    }

    // Waits up to 10 seconds for the reply, then copies out the status and body. After a timeout
    // it returns whatever has arrived. The reply is scheduled for deletion, so the caller must not
    // use the pointer afterwards.
    static Answer finish(QNetworkReply *reply)
    {
        // A reply that is already finished does not emit the signal again, so waiting for it would
        // use up the full 10 seconds.
        if (!reply->isFinished()) {
            QSignalSpy finished(reply, &QNetworkReply::finished);
            finished.wait(10000);
        }
        Answer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
        reply->deleteLater();
        return answer;
    }

    // Sends and waits in one step. It suits requests that end without further help; one held for a
    // manual approval would block here until the timeout, so those go through start() and
    // finish().
    Answer send(const QByteArray &method, const QString &path, const QByteArray &body = {})
    {
        return finish(start(method, path, body));
    }

    Answer control(const QString &path, const Json &body)
    {
        return send("POST", path, rec::dumpBytes(body));
    }

    qsizetype journalSize() { return qsizetype(send("GET", QStringLiteral("__control/journal")).json()["journal"].size()); }

    Json terminal() { return send("GET", QStringLiteral("__control/terminal")).json(); }

    // Waits until the stand-in holds `count` fiscal requests, as the control endpoint tells.
    bool holding(qint64 card, qint64 gateway = 0)
    {
        for (int i = 0; i < 200; ++i) {
            const Json t = terminal();
            if (t["held"] == card && t["heldGateway"] == gateway)
                return true;
            QTest::qWait(10);
        }
        return false;
    }

    QString startGatewayPayment(double amount, QByteArray *qr = nullptr)
    {
        const Answer started = send("POST", QStringLiteral("zelp/payment"),
                                    rec::dumpBytes(Json{{"amount", amount}, {"ipsPokaziData", nullptr}}));
        if (started.status != 200)
            return {};
        const Json reply = started.json();
        if (qr && reply["ipsQrCodeBase64"].is_string())
            *qr = QByteArray::fromBase64(QByteArray::fromStdString(reply["ipsQrCodeBase64"].get<std::string>()));
        return QString::fromStdString(reply["transactionPublic"]["id"].get<std::string>());
    }

private Q_SLOTS:
    void init()
    {
        m_standin = std::make_unique<TestShopStandin>();
        QVERIFY(m_standin->listen(0));
    }

    void cleanup()
    {
        m_standin.reset();
        m_nam.clearConnectionCache();
    }

    // A card payment waits on the terminal: nothing is fiscalised until it has been approved;
    // a decline or a cancel from the register answers with the error body and leaves the
    // journal as it was.
    void cardPaymentWaitsForTheTerminal_data()
    {
        // The columns are the path that ends the payment, the HTTP status the held receipt then
        // gets, a text its error must contain, and the terminal counter that must rise to 1. The
        // approved row has no text because a 200 carries no error to search.
        QTest::addColumn<QString>("ending");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("counter");
        QTest::newRow("approved") << "__control/terminal/approve" << 200 << QString() << "approved";
        QTest::newRow("declined") << "__control/terminal/decline" << 400 << "Insufficient funds" << "declined";
        QTest::newRow("cancelled") << "eftpos/cancel" << 400 << "cancelled on the terminal" << "cancelled";
    }

    void cardPaymentWaitsForTheTerminal()
    {
        QFETCH(QString, ending);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(QString, counter);
        // In manual mode the payment stays open until the test ends it, which gives time to
        // observe the held state.
        QCOMPARE(control(QStringLiteral("__control/terminal"), Json{{"enabled", true}, {"mode", "manual"}}).status, 200);

        // Uses start(), since send() would wait for an answer that cannot come before the payment
        // is ended below.
        QNetworkReply *fiscal = start("POST", QStringLiteral("invoices"), issuing(invoice("Card")));
        // This has to come before the isFinished() check. Until the request is known to have
        // arrived, an unfinished reply would prove nothing.
        QVERIFY(holding(1));
        QVERIFY(!fiscal->isFinished());
        QCOMPARE(journalSize(), 0);

        const Answer ended = ending.startsWith(u"eftpos")
                                 ? send("GET", ending)
                                 : control(ending, Json{{"message", message.toStdString()}});
        QCOMPARE(ended.status, 200);
        const Answer answer = finish(fiscal);
        QCOMPARE(answer.status, status);
        const Json t = terminal();
        QCOMPARE(t["payments"], 1);
        QCOMPARE(t[counter.toStdString()], 1);
        QCOMPARE(t["held"], 0);
        if (status == 200) {
            QCOMPARE(journalSize(), 1);
            QCOMPARE(answer.json()["totalAmount"].get<double>(), 50.0);
        } else {
            QCOMPARE(journalSize(), 0);
            QVERIFY2(QString::fromStdString(answer.json()["message"].get<std::string>()).contains(message),
                     answer.body.constData());
        }
        // Nothing more is waiting.
        QCOMPARE(control(QStringLiteral("__control/terminal/approve"), Json::object()).status, 409);
    }

    // Only a card payment with the terminal switched on waits.
    void onlyACardPaymentOnASwitchedOnTerminalWaits_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("paymentType");
        QTest::newRow("terminal off, card") << false << "Card";
        QTest::newRow("terminal on, cash") << true << "Cash";
    }

    void onlyACardPaymentOnASwitchedOnTerminalWaits()
    {
        QFETCH(bool, enabled);
        QFETCH(QString, paymentType);
        // No mode is given because the payment should not reach the terminal at all. Were the
        // receipt held without an ending, send() would return status 0 after its timeout and the
        // comparison would fail.
        control(QStringLiteral("__control/terminal"), Json{{"enabled", enabled}});
        const Answer answer = send("POST", QStringLiteral("invoices"),
                                   issuing(invoice(paymentType.toUtf8().constData())));
        QCOMPARE(answer.status, 200);
        QCOMPARE(journalSize(), 1);
        // A 200 alone could also come from a quickly approved payment; the zero count shows that
        // the terminal was not involved.
        QCOMPARE(terminal()["payments"], 0);
    }

    void timedModesEndThePaymentByThemselves_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("journal");
        QTest::newRow("approve") << "approve" << 200 << 1;
        QTest::newRow("decline") << "decline" << 400 << 0;
    }

    void timedModesEndThePaymentByThemselves()
    {
        QFETCH(QString, mode);
        QFETCH(int, status);
        QFETCH(int, journal);
        // With afterMs the terminal decides without a control call, so one blocking request is
        // enough. Approve gives 200 and one journal entry, decline gives 400 and none.
        control(QStringLiteral("__control/terminal"),
                Json{{"enabled", true}, {"mode", mode.toStdString()}, {"afterMs", 50}});
        QCOMPARE(finish(start("POST", QStringLiteral("invoices"), issuing(invoice("Card")))).status, status);
        QCOMPARE(journalSize(), journal);
    }

    void badTerminalSettingsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("body");
        // Each body has a single bad field: an unknown mode, a string where a boolean belongs, and
        // a negative delay. A 400 can therefore be traced to that field.
        QTest::newRow("mode") << QByteArray(R"({"mode": "later"})");
        QTest::newRow("enabled") << QByteArray(R"({"enabled": "yes"})");
        QTest::newRow("afterMs") << QByteArray(R"({"afterMs": -1})");
    }

    void badTerminalSettingsAreRefused()
    {
        QFETCH(QByteArray, body);
        QCOMPARE(send("POST", QStringLiteral("__control/terminal"), body).status, 400);
        QCOMPARE(terminal()["enabled"], false);
    }

    // The final receipt of an advance carries its payments at the top; a card among them
    // waits on the terminal as well, and the approved receipt closes the advance, paying the
    // rest of the order, with the image it asked for.
    void finalReceiptWithACardWaitsAndClosesTheAdvance()
    {
        // Parsed back from the standard request so that single fields can be changed. The order
        // stays at 50.00 while 20.00 is paid in advance, which leaves 30.00 for the card: 20 + 30
        // = 50.
        Json advanceBody = rec::parse(issuing(invoice("Cash", "Advance")));
        advanceBody["invoiceRequest"]["payment"][0]["amount"] = 20.0;
        advanceBody["advancePayment"] = Json::array({Json{{"label", "Ђ"}, {"amount", 20.0}}});
        const Answer advance = send("POST", QStringLiteral("invoices"), rec::dumpBytes(advanceBody));
        QCOMPARE(advance.status, 200);
        QCOMPARE(advance.json()["totalAmount"].get<double>(), 20.0);
        // Kept as Json so that the same value goes into the final request and into the comparison
        // with the journal.
        const Json advanceNumber = advance.json()["invoiceNumber"];
        control(QStringLiteral("__control/terminal"), Json{{"enabled", true}, {"mode", "manual"}});

        Json body = Json::object();
        body["print"] = false;
        body["advanceLastInvoiceNumber"] = advanceNumber;
        body["payment"] = Json::array({Json{{"amount", 30.0}, {"paymentType", "Card"}}});
        body["items"] = invoice("Card")["items"];
        body["cashier"] = "Марко Петровић";
        body["zelpTransactionId"] = nullptr;
        body["note"] = nullptr;
        body["renderReceiptImage"] = true;
        body["receiptImageFormat"] = "Png";
        QNetworkReply *fiscal = start("POST", QStringLiteral("invoices/final"), rec::dumpBytes(body));
        QVERIFY(holding(1));
        // The one entry is the advance; the final receipt is not in the journal while its card
        // payment is open.
        QCOMPARE(journalSize(), 1);
        QCOMPARE(control(QStringLiteral("__control/terminal/approve"), Json::object()).status, 200);
        const Answer answer = finish(fiscal);
        QCOMPARE(answer.status, 200);
        // The final receipt is for the whole order of 50.00, not just the 30.00 paid by card.
        QCOMPARE(answer.json()["totalAmount"].get<double>(), 50.0);
        // The image asked for comes with it, as for every other receipt.
        const Json image = answer.json()["invoiceImagePngBase64"];
        QVERIFY(image.is_string());
        // The hex escape ends at P, which is not a hex digit, so the literal is the byte 0x89
        // followed by "PNG".
        QVERIFY(QByteArray::fromBase64(QByteArray::fromStdString(image.get<std::string>())).startsWith("\x89PNG"));
        // Entries are in order of issue: index 0 is the advance and index 1 the final receipt,
        // which must refer to the advance by number and record its 20.00 as already paid.
        const Json journal = send("GET", QStringLiteral("__control/journal")).json()["journal"];
        QCOMPARE(journal.size(), std::size_t(2));
        QCOMPARE(journal[1]["invoiceRequest"]["invoiceType"], "Normal");
        QCOMPARE(journal[1]["invoiceRequest"]["referentDocumentNumber"], advanceNumber);
        QCOMPARE(journal[1]["advancePaid"].get<double>(), 20.0);
    }

    // A sale paid through the gateway waits for its transaction: paid fiscalises it, any
    // other end answers with the error body.
    void gatewaySaleWaitsForItsTransaction_data()
    {
        QTest::addColumn<QString>("ending"); // settle status, or "cancel"
        QTest::addColumn<int>("status");
        QTest::newRow("paid") << "paid" << 200;
        QTest::newRow("refused") << "refused" << 400;
        QTest::newRow("expired") << "expired" << 400;
        QTest::newRow("cancelled by the register") << "cancel" << 400;
    }

    void gatewaySaleWaitsForItsTransaction()
    {
        QFETCH(QString, ending);
        QFETCH(int, status);
        control(QStringLiteral("__control/gateway"), Json{{"pollMs", 20}});
        const QString id = startGatewayPayment(50);
        QVERIFY(!id.isEmpty());

        // The transaction id ties the receipt to the gateway payment. The type is "Other", so the
        // card terminal stays out of it, and holding(0, 1) below checks both counts.
        QNetworkReply *fiscal = start("POST", QStringLiteral("invoices"), issuing(invoice("Other"), id.toStdString()));
        QVERIFY(holding(0, 1));
        QVERIFY(!fiscal->isFinished());
        // The register's cancel has its own path; the other endings are set through the control
        // endpoint, with the row's text as the new status.
        const Answer ended = ending == u"cancel"
                                 ? send("GET", QStringLiteral("zelp/cancel/") + id)
                                 : control(QStringLiteral("__control/gateway/transactions/") + id,
                                           Json{{"status", ending.toStdString()}});
        QCOMPARE(ended.status, 200);
        const Answer answer = finish(fiscal);
        QCOMPARE(answer.status, status);
        QCOMPARE(journalSize(), status == 200 ? 1 : 0);
        if (status != 200)
            QVERIFY(answer.json()["message"].get<std::string>().find(id.toStdString()) != std::string::npos);
        // The held request must be released on each ending, not just answered.
        QVERIFY(holding(0, 0));
    }

    void gatewayPaysAfterItsPolls()
    {
        // The gateway turns the payment to paid after three polls at 10 ms, with no control call,
        // so the blocking finish(start()) can wait it out. The status reads back as "Paid", though
        // the settling call takes "paid".
        control(QStringLiteral("__control/gateway"), Json{{"pollMs", 10}, {"payAfterPolls", 3}});
        const QString id = startGatewayPayment(50);
        QCOMPARE(finish(start("POST", QStringLiteral("invoices"), issuing(invoice("Other"), id.toStdString()))).status, 200);
        QCOMPARE(journalSize(), 1);
        QCOMPARE(send("GET", QStringLiteral("__control/gateway/transactions/") + id).json()["status"], "Paid");
    }

    void unknownGatewayTransactionIsRefusedAtOnce()
    {
        // No payment was started under this id. An answer of 400 also shows that the request was
        // not left waiting, as a timeout would give status 0.
        const Answer answer = send("POST", QStringLiteral("invoices"), issuing(invoice("Other"), "IPS-999999"));
        QCOMPARE(answer.status, 400);
        QCOMPARE(journalSize(), 0);
    }

    // The code the buyer scans is a PNG of a QR code with the IPS payment text.
    void scanCodeIsAQrCodePng()
    {
        QByteArray png;
        const QString id = startGatewayPayment(1234.5, &png);
        QVERIFY(png.startsWith("\x89PNG\r\n\x1a\n"));
        QImage image;
        QVERIFY(image.loadFromData(png, "PNG"));
        // One grey byte per pixel is the layout that ImageFormat::Lum describes.
        image = image.convertToFormat(QImage::Format_Grayscale8);
        // The view does not copy the pixels, so the image must outlive the call. The row stride is
        // passed because QImage pads rows to a multiple of 4 bytes: a width of 290 takes 292
        // bytes, and without the stride each row would be read shifted.
        const ZXing::Result code = ZXing::ReadBarcode(
            ZXing::ImageView(image.constBits(), image.width(), image.height(), ZXing::ImageFormat::Lum,
                             int(image.bytesPerLine())));
        QVERIFY(code.isValid());
        QCOMPARE(code.format(), ZXing::BarcodeFormat::QRCode);
        const QString text = QString::fromStdString(code.text());
        QVERIFY2(text.startsWith(u"K:PR|V:01|C:1|R:"), qPrintable(text));
        // The amount is written with a decimal comma and two decimals, so 1234.5 becomes
        // "1234,50".
        QVERIFY2(text.contains(u"|I:RSD1234,50|"), qPrintable(text));
        // The model first ("00": none), then the transaction's number as the reference.
        QVERIFY2(text.endsWith(QStringLiteral("|RO:00") + id.section(u'-', -1)), qPrintable(text));
        // The part after the last dash is the number: "IPS-999999" would give "999999", six
        // characters.
        QVERIFY(id.section(u'-', -1).size() >= 6);
        // The payee account is 18 digits whose control digits hold: the whole number mod 97 is 1.
        const QString account = text.section(u'|', 3, 3).mid(2);
        // Split at the bars, field 3 is the one that begins with "R:", and mid(2) drops that
        // prefix.
        QCOMPARE(account.size(), 18);
        // Takes the remainder digit by digit, because 18 digits do not fit in an int. The running
        // value stays at or below 96 × 10 + 9 = 969. For the digits 9 and 8 it goes 9, then 98 mod
        // 97 = 1.
        int rest = 0;
        for (const QChar c : account)
            rest = (rest * 10 + c.digitValue()) % 97;
        QCOMPARE(rest, 1);
    }

    void dateTimeAlertIsPushedToTheLink()
    {
        QWebSocket socket;
        // The spy is created before open() so that the signal cannot be missed.
        QSignalSpy connected(&socket, &QWebSocket::connected);
        QUrl url = m_standin->baseUrl().resolved(QUrl(QStringLiteral("messaging")));
        url.setScheme(QStringLiteral("ws"));
        socket.open(url);
        QVERIFY(connected.wait(5000));
        // Collects frames for the rest of the test, so the expected sizes below run on as 1, 2, 3,
        // one frame for each accepted control call.
        QSignalSpy frames(&socket, &QWebSocket::textMessageReceived);

        // The control call's answer may come after the frame it pushed.
        const auto lastAlerts = [&frames] { return rec::parse(frames.last().first().toString().toUtf8()); };
        QCOMPARE(control(QStringLiteral("__control/alerts/date-time"), Json{{"active", true}}).status, 200);
        QTRY_COMPARE_WITH_TIMEOUT(frames.size(), 1, 5000);
        Json message = lastAlerts();
        QCOMPARE(message["type"], "AlertsUpdate");
        // Without a "list" in the request the alert goes among the criticals.
        QCOMPARE(message["data"]["criticals"], Json::array({"DateTimeIncorrect"}));
        // The other alerts stay.
        QCOMPARE(message["data"]["informations"], Json::array({"AuditRequiredSoon"}));

        QCOMPARE(control(QStringLiteral("__control/alerts/date-time"), Json{{"active", true}, {"list", "warnings"}}).status, 200);
        QTRY_COMPARE_WITH_TIMEOUT(frames.size(), 2, 5000);
        message = lastAlerts();
        // Naming another list moves the alert: it leaves the criticals instead of standing in
        // both.
        QCOMPARE(message["data"]["criticals"], Json::array());
        QCOMPARE(message["data"]["warnings"], Json::array({"DateTimeIncorrect"}));

        QCOMPARE(control(QStringLiteral("__control/alerts/date-time"), Json{{"active", false}}).status, 200);
        QTRY_COMPARE_WITH_TIMEOUT(frames.size(), 3, 5000);
        QCOMPARE(lastAlerts()["data"]["warnings"], Json::array());
        QCOMPARE(control(QStringLiteral("__control/alerts/date-time"), Json{{"active", "yes"}}).status, 400);
    }
};

// A core application is enough here: it provides the event loop, and QImage needs no GUI
// application. The moc file is included below because the Q_OBJECT class is defined in this source
// file.
QTEST_GUILESS_MAIN(TstStandinTerminal)
#include "tst_standin_terminal.moc"
