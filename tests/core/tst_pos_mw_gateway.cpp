// The instant-payment gateway, the card terminal's cancel, backup and restore, the support
// report that the cashier may stop waiting for, the certificate and the receipts looked up
// elsewhere, against the stand-in.
#include "pos_mw_test_support.h"
#include "support/test_support.h"
#include "core/models/internal/ips_gateway_result.h"
#include "core/prefs/preferences.h"
#include "core/text/money.h"
#include "core/middleware/pos_mw_backup.h"
#include "core/middleware/pos_mw_gateway.h"
#include "core/middleware/pos_mw_utils.h"
#include "standin_gateway.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

using namespace pos_mw_testing;
namespace mw = PosMwUtils;

// Test tables store their values by metatype. This makes HttpOutcome known there, for the
// expectedOutcome column of the failed-result table.
Q_DECLARE_METATYPE(HttpOutcome)

namespace {

// One bread line of 65, paid with exactly 65 in cash. The receipt look-up test issues it first, so
// that there is a number and a verification link to search for.
Invoice cashBill()
{
    Invoice bill = Invoice::newBill();
    bill.cashier = QStringLiteral("Марко");
    bill.items = {testing_support::billLine(QStringLiteral("Хлеб бели 500 г"), 1, 65, QStringLiteral("Е"))};
    bill.payment = {Payment{65, PaymentType::Cash}};
    return bill;
}

} // namespace

class TstPosMwGateway : public QObject
{
    Q_OBJECT

    std::unique_ptr<StandinSession> m_session;

    qsizetype requestsTo(const QString &path) const
    {
        qsizetype n = 0;
        for (const StandinRequest &r : m_session->standin.receivedRequests())
            n += r.path == path;
        return n;
    }

private Q_SLOTS:
    void init()
    {
        // The IPS status is kept for the whole process, outside the session. A new session alone
        // would leave the answer of an earlier test in force, and the request counts of the IPS
        // mode test would not hold.
        m_session = std::make_unique<StandinSession>();
        mw::forgetIpsStatusForTests();
    }
    // Qt Test calls this after a failed check as well, so a session does not outlive its row.
    void cleanup() { m_session.reset(); }

    // ---- the reply record ----

    void gatewayRecordReading_data()
    {
        // "reads" tells whether the JSON is accepted. "written" is the exact text of the record
        // written back; it stays empty in rows that are refused, where nothing is compared with
        // it.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("reads");
        QTest::addColumn<QByteArray>("written");
        // Nothing is required for reading: a missing success becomes false and each other missing
        // member becomes null. Writing puts all five keys out, nulls included.
        QTest::newRow("empty") << QByteArray("{}") << true
                               << QByteArray(R"({"success":false,"errorResponse":null,"transactionPublic":null,"ipsQrCodeBase64":null,"ipsStatus":null})");
        // The text "true" is not converted to a boolean; the whole record is refused.
        QTest::newRow("success as text") << QByteArray(R"({"success":"true"})") << false << QByteArray();
        // An integer is taken where a double is held, so 250 comes back as 250.0. The members
        // missing inside the transaction are written as null.
        QTest::newRow("integer amount")
            << QByteArray(R"({"success":true,"transactionPublic":{"id":"T1","amount":250}})") << true
            << QByteArray(R"({"success":true,"errorResponse":null,"transactionPublic":{"id":"T1","status":null,"amount":250.0,"authorized":null},"ipsQrCodeBase64":null,"ipsStatus":null})");
        // The status is an integer field: 400.5 is refused and not cut to 400.
        QTest::newRow("error status not integer")
            << QByteArray(R"({"errorResponse":{"status":400.5}})") << false << QByteArray();
        // An empty object differs from a missing one. It stays an object with two null modes,
        // while the "empty" row writes ipsStatus itself as null.
        QTest::newRow("empty IPS status")
            << QByteArray(R"({"ipsStatus":{}})") << true
            << QByteArray(R"({"success":false,"errorResponse":null,"transactionPublic":null,"ipsQrCodeBase64":null,"ipsStatus":{"allowIpsSkeniraj":null,"allowIpsPokazi":null}})");
    }
    void gatewayRecordReading()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, reads);
        QFETCH(QByteArray, written);
        // Parsing and reading both stand inside the try. A row that should be refused but reads
        // fails at QVERIFY(reads); one that should read but throws fails in the handler. An
        // exception of another type is not caught here.
        try {
            const IpsGatewayResult result = IpsGatewayResult::fromJson(rec::parse(json));
            QVERIFY(reads);
            // Comparing the dumped bytes also fixes the order of the keys and the form of the
            // numbers.
            QCOMPARE(QByteArray::fromStdString(result.toJson().dump()), written);
        } catch (const JsonReadError &) {
            QVERIFY(!reads);
        }
    }

    // ---- payments ----

    void aPaymentStartsAndIsSettledByTheGateway()
    {
        StandinSession &s = *m_session;
        // Without a code from the buyer the gateway has to supply one, so the reply carries a QR
        // image for the register to show.
        const IpsGatewayResult shown = valueOf(mw::ipsGatewayPayment(std::nullopt, 250));
        QVERIFY(shown.started());
        QCOMPARE(shown.transactionPublic->amount, std::optional<double>(250.0));
        QVERIFY(shown.ipsQrCodeBase64 && !shown.ipsQrCodeBase64->isEmpty());
        // The missing buyer's code travels as an explicit null; the key is not left out.
        QCOMPARE(s.lastBody(), Json::parse(R"({"amount":250.0,"ipsPokaziData":null})"));
        const QString id = *shown.transactionPublic->id;
        QCOMPARE(standin_gateway::settle(s.standin.state(), controlBody(R"({"status":"paid"})"), id).status, 200);
        QCOMPARE(standin_gateway::transaction(s.standin.state(), id)->at("status"), Json("Paid"));
        // A paid payment cannot be cancelled: the gateway says so inside its record.
        const IpsGatewayResult late = valueOf(mw::ipsGatewayCancel(id));
        // success is false although the outcome is answered. The two together tell a refusal by
        // the gateway from a call that got no usable reply.
        QVERIFY(!late.success);
        QCOMPARE(late.outcome, HttpOutcome::answered);
        QVERIFY(late.errorResponse && late.errorResponse->message->contains(QStringLiteral("paid")));

        // The buyer shows a code: the register shows none, and the payment pays after polls.
        QCOMPARE(standin_gateway::configure(s.standin.state(), controlBody(R"({"payAfterPolls":2})")).status, 200);
        // The poll count was configured before this start, and the third part of the test depends
        // on it. The amount 99.5 also checks that a fraction is accepted.
        const IpsGatewayResult scanned = valueOf(mw::ipsGatewayPayment(QStringLiteral("K:PR|V:01"), 99.5));
        QVERIFY(scanned.started());
        QVERIFY(!scanned.ipsQrCodeBase64);
        const QString second = *scanned.transactionPublic->id;
        // With payAfterPolls at 2 the first poll still finds the payment pending and the second
        // finds it paid. Each poll counts, so an additional one here would shift the result.
        QCOMPARE(standin_gateway::poll(s.standin.state(), second)->at("status"), Json("Pending"));
        QCOMPARE(standin_gateway::poll(s.standin.state(), second)->at("status"), Json("Paid"));
    }

    void theControlEndpointSettlesOverHttp()
    {
        const QString id = *valueOf(mw::ipsGatewayPayment(std::nullopt, 40)).transactionPublic->id;
        const QString control = mw::url(QStringLiteral("__control/gateway/transactions/") + id);
        const HttpResponse expired
            = QCoro::waitFor(HttpUtils::postFromApi(control, Json{{"status", "expired"}}));
        QCOMPARE(expired.status, 200);
        const HttpResponse seen = QCoro::waitFor(HttpUtils::getFromApi(control));
        QCOMPARE(rec::parse(seen.text().toUtf8()).at("status"), Json("Expired"));
        // An expired payment is final: settling it as paid afterwards is a conflict, answered with
        // 409.
        QCOMPARE(QCoro::waitFor(HttpUtils::postFromApi(control, Json{{"status", "paid"}})).status, 409);
        // Zero polls is not an accepted setting; the control endpoint answers 400.
        QCOMPARE(QCoro::waitFor(HttpUtils::postFromApi(mw::url(QStringLiteral("__control/gateway")),
                                                       Json{{"payAfterPolls", 0}}))
                     .status,
                 400);
    }

    // Covers three kinds of id: a pending payment, which is cancelled; one the gateway does not
    // know, which is refused with 404; and a null id, which ends before any request.
    void aCancelledPaymentAndACancelWithoutId()
    {
        StandinSession &s = *m_session;
        const QString id = *valueOf(mw::ipsGatewayPayment(std::nullopt, 10)).transactionPublic->id;
        const IpsGatewayResult cancelled = valueOf(mw::ipsGatewayCancel(id));
        QVERIFY(cancelled.success);
        QCOMPARE(cancelled.transactionPublic->status, std::optional<QString>(QStringLiteral("Cancelled")));
        QCOMPARE(s.last().path, QStringLiteral("zelp/cancel/") + id);

        // The slash tests the encoding of the id. Unescaped, it would split the path and the last
        // segment would be "b".
        const IpsGatewayResult unknown = valueOf(mw::ipsGatewayCancel(QStringLiteral("a/b")));
        QVERIFY(!unknown.success);
        QCOMPARE(unknown.errorResponse->status, std::optional<qint64>(404));
        QCOMPARE(s.last().segments.last(), QStringLiteral("a/b")); // one encoded segment

        // No transaction held: nothing is sent, and the result says why.
        s.standin.clearReceived();
        const IpsGatewayResult none = valueOf(mw::ipsGatewayCancel(QString()));
        QVERIFY(!none.success);
        QCOMPARE(none.outcome, HttpOutcome::notSent);
        // The list was cleared just before the call, so an empty list means that this cancel sent
        // nothing. Otherwise the start and the two earlier cancels would still be in it.
        QVERIFY(s.standin.receivedRequests().isEmpty());
    }

    void theGatewaysRefusalComesInsideTheRecord()
    {
        StandinSession &s = *m_session;
        // A zero amount is not stopped on the register's side. It is sent, and the gateway's own
        // 400 comes back in the record, hence the outcome answered.
        const IpsGatewayResult zero = valueOf(mw::ipsGatewayPayment(std::nullopt, 0));
        QVERIFY(!zero.success);
        QCOMPARE(zero.outcome, HttpOutcome::answered);
        QCOMPARE(zero.errorResponse->status, std::optional<qint64>(400));
        QVERIFY(zero.errorResponse->message->contains(QStringLiteral("amount")));

        // With this mode switched off, a payment that carries the buyer's code is refused with
        // 403.
        standin_gateway::configure(s.standin.state(), controlBody(R"({"allowIpsPokazi":false})"));
        const IpsGatewayResult refused = valueOf(mw::ipsGatewayPayment(QStringLiteral("K:PR"), 5));
        QVERIFY(!refused.success);
        QCOMPARE(refused.errorResponse->status, std::optional<qint64>(403));
    }

    // What is no gateway record never escapes as an exception: a failed result that says
    // how the request ended. A page or a transport text is logged and never becomes the
    // message the cashier reads; the middleware's own refusal does.
    void aReplyThatIsNoGatewayRecordGivesAFailedResult_data()
    {
        // status and body make up the planted reply and go unused when nobodyListens is set. An
        // empty "logged" means that the log is not checked for that row.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("nobodyListens");
        QTest::addColumn<HttpOutcome>("expectedOutcome");
        QTest::addColumn<QString>("message"); // empty: none
        QTest::addColumn<QString>("logged");
        // The body decides, not the status: this 502 and the 200 of the next row both end as
        // unreadableReply, and in both the page's text goes to the log.
        QTest::newRow("HTML page") << 502 << QByteArray("<html>Bad gateway</html>") << false
                                   << HttpOutcome::unreadableReply << QString() << QStringLiteral("<html>Bad gateway</html>");
        QTest::newRow("HTML page with status 200") << 200 << QByteArray("<html><body>Proxy</body></html>") << false
                                                   << HttpOutcome::unreadableReply << QString()
                                                   << QStringLiteral("<html><body>Proxy</body></html>");
        // Valid JSON is not enough. A list has no members to read, so it is reported with a text
        // of its own.
        QTest::newRow("JSON list") << 200 << QByteArray("[1]") << false << HttpOutcome::unreadableReply << QString()
                                   << QStringLiteral("The gateway reply is no JSON object");
        // An object whose success is text fails in reading the record, as in the table of record
        // readings above.
        QTest::newRow("mistyped record") << 200 << QByteArray(R"({"success":"yes"})") << false
                                         << HttpOutcome::unreadableReply << QString()
                                         << QStringLiteral("Unreadable gateway reply");
        QTest::newRow("nobody listens") << 0 << QByteArray() << true << HttpOutcome::notSent << QString()
                                        << QStringLiteral("Error: ");
        // The body has the form of the middleware's error record, not of a gateway record. It
        // counts as an answer, and its message is handed on for the cashier.
        QTest::newRow("middleware error body")
            << 400 << QByteArray(R"({"message":"Gateway terminal is not configured","statusCode":400})") << false
            << HttpOutcome::answered << QStringLiteral("Gateway terminal is not configured") << QString();
    }
    void aReplyThatIsNoGatewayRecordGivesAFailedResult()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, nobodyListens);
        QFETCH(HttpOutcome, expectedOutcome);
        QFETCH(QString, message);
        QFETCH(QString, logged);
        StandinSession &s = *m_session;
        if (nobodyListens)
            s.pointAtNothing();
        else
            s.fault(QStringLiteral("zelp/payment"), "POST", status, body, 0);
        // The capture has to exist before the call, because the lines it is searched for are
        // logged while the call runs.
        LogCapture log;
        // outcome() turns an escaping exception into a value, so the next check can show that
        // there was none.
        const auto result = outcome(mw::ipsGatewayPayment(std::nullopt, 12));
        QVERIFY(!result.error);
        QVERIFY(!result.value->success);
        QCOMPARE(result.value->outcome, expectedOutcome);
        QVERIFY(result.value->errorResponse);
        // A missing message and an empty one are treated alike here, which lets the table use an
        // empty string for "none".
        QCOMPARE(result.value->errorResponse->message.value_or(QString()), message);
        if (!logged.isEmpty())
            QVERIFY2(log.lines.join(u'\n').contains(logged), qPrintable(log.lines.join(u'\n')));
        // The HTTP status is kept in the result even when the body could not be read. Without a
        // listener there was no status to keep, so that row is left out.
        if (!nobodyListens)
            QCOMPARE(result.value->errorResponse->status, std::optional<qint64>(status));
    }

    // A start whose answer is lost is asked again under its RequestId: the payment it
    // started comes back, never a second one. Lost twice, it is a failed result that says
    // the payment may have started.
    void aLostStartIsAskedAgainUnderItsRequestId_data()
    {
        // The number of answers that come too late, which is also the number of times the delay is
        // applied.
        QTest::addColumn<int>("lostAnswers");
        QTest::newRow("lost once") << 1;
        QTest::newRow("lost twice") << 2;
    }
    void aLostStartIsAskedAgainUnderItsRequestId()
    {
        QFETCH(int, lostAnswers);
        StandinSession &s = *m_session;
        timeouts::setScaleForTests(0.005); // 60 s -> 300 ms
        StandinFault late;
        late.path = QStringLiteral("zelp/payment");
        late.method = "POST";
        late.delayMs = 1500;
        late.times = lostAnswers;
        s.standin.addFault(late);
        const IpsGatewayResult result = valueOf(mw::ipsGatewayPayment(std::nullopt, 12));
        QList<StandinRequest> starts;
        for (const StandinRequest &r : s.standin.receivedRequests())
            if (r.path == u"zelp/payment")
                starts.append(r);
        // There is one repeat and no more: after the second loss the call ends without a third
        // request.
        QCOMPARE(starts.size(), 2);
        QCOMPARE(starts[0].header("RequestId"), starts[1].header("RequestId"));
        QCOMPARE(standin_gateway::gateway(s.standin.state())["transactions"].size(), std::size_t(1));
        if (lostAnswers == 1) {
            QVERIFY(result.started());
            QCOMPARE(result.transactionPublic->id,
                     std::optional<QString>(QString::fromStdString(
                         standin_gateway::gateway(s.standin.state())["transactions"][0]["id"].get<std::string>())));
        } else {
            // No errorResponse is set, because no reply arrived that could fill it. The outcome
            // timedOut is what sets this apart from a refusal.
            QVERIFY(!result.success);
            QVERIFY(!result.errorResponse);
            QCOMPARE(result.outcome, HttpOutcome::timedOut);
        }
    }

    // Follows the kept IPS status from unknown to known. The request count shows when the terminal
    // was really asked and when the kept answer was used.
    void theIpsModesAreAskedUntilTheTerminalNamesThem()
    {
        StandinSession &s = *m_session;
        const QString statusPath = QStringLiteral("zelp/status/ips");
        // A reply without a status allows both and is asked again.
        standin_gateway::configure(s.standin.state(), controlBody(R"({"withIpsStatus":false})"));
        QVERIFY(valueOf(mw::isIpsPokaziAllowed()));
        QVERIFY(valueOf(mw::isIpsSkenirajAllowed()));
        // Two questions made two requests, so the reply without a status was not kept as an
        // answer.
        QCOMPARE(requestsTo(statusPath), 2);
        // A middleware that is down allows and keeps nothing.
        s.pointAtNothing();
        QVERIFY(valueOf(mw::isIpsPokaziAllowed()));
        // Either form is accepted: no kept record at all, or a record that has no status in it.
        QVERIFY(!mw::ipsStatusCache() || !mw::ipsStatusCache()->ipsStatus);
        s.pointAtStandin();

        standin_gateway::configure(
            s.standin.state(),
            controlBody(R"({"withIpsStatus":true,"allowIpsSkeniraj":true,"allowIpsPokazi":false})"));
        QVERIFY(!valueOf(mw::isIpsPokaziAllowed()));
        QCOMPARE(requestsTo(statusPath), 3);
        // Kept for the rest of the process, whatever the terminal says later.
        standin_gateway::configure(s.standin.state(), controlBody(R"({"allowIpsPokazi":true})"));
        QVERIFY(!valueOf(mw::isIpsPokaziAllowed()));
        // One answer settles both modes: this question is served from the reply that the other
        // mode fetched, and the count stays at three.
        QVERIFY(valueOf(mw::isIpsSkenirajAllowed()));
        QCOMPARE(requestsTo(statusPath), 3);
    }

    // A cancel at the card terminal gives a plain boolean. The 500 planted for the second call
    // becomes false, not an exception.
    void theTerminalsPaymentIsCancelled()
    {
        StandinSession &s = *m_session;
        QVERIFY(valueOf(mw::cancelInvoice()));
        QCOMPARE(s.last().path, QStringLiteral("eftpos/cancel"));
        QCOMPARE(standin_gateway::gateway(s.standin.state())["terminalCancels"], Json(1));
        s.fault(QStringLiteral("eftpos/cancel"), "GET", 500);
        QVERIFY(!valueOf(mw::cancelInvoice()));
    }

    // ---- backup and restore ----

    void aBackupToAFileIsRestored()
    {
        StandinSession &s = *m_session;
        const QDir folder(s.standin.backupFolder());
        const std::optional<QString> made = valueOf(mw::backupData(false, QStringLiteral("shop.bak")));
        QCOMPARE(made, std::optional<QString>(folder.filePath(QStringLiteral("shop.bak"))));
        // The request asks for overwriting, so a file of the same name does not stand in the way
        // of a new backup.
        QCOMPARE(s.lastBody(), Json::parse(R"({"cloud":false,"filename":"shop.bak","overwrite":true})"));
        QVERIFY(QFile::exists(*made));

        // The users are copied before they are emptied. Finding them again after the restore shows
        // that they came from the file and had not simply stayed.
        const Json users = s.standin.state().users;
        s.standin.state().users = Json::array();
        // The full path the save dialog gives is taken as well, when it is in the folder.
        QVERIFY(valueOf(mw::restoreData(false, *made)));
        QCOMPARE(s.standin.state().users, users);
        // A file that is not there gives false, not an exception.
        QVERIFY(!valueOf(mw::restoreData(false, QStringLiteral("missing.bak"))));
    }

    // Each row is tried with backup and with restore, since either could otherwise reach a file
    // elsewhere on the disk.
    void aPathOutsideTheBackupFolderIsRefused_data()
    {
        QTest::addColumn<QString>("filename");
        QTest::newRow("parent") << QStringLiteral("../escape.bak");
        QTest::newRow("elsewhere") << QDir::temp().filePath(QStringLiteral("escape.bak"));
        // Even a path below the backup folder is refused: the file has to lie directly in it.
        QTest::newRow("sub folder") << QStringLiteral("sub/escape.bak");
        // On systems where a backslash is an ordinary character this would be one odd file name.
        // It is refused there too.
        QTest::newRow("windows path") << QStringLiteral("C:\\Users\\escape.bak");
        // A backup to a file needs a name. Leaving it out is accepted for the cloud, as the cloud
        // test shows.
        QTest::newRow("none") << QString();
    }
    void aPathOutsideTheBackupFolderIsRefused()
    {
        QFETCH(QString, filename);
        QCOMPARE(valueOf(mw::backupData(false, filename)), std::optional<QString>());
        QVERIFY(!valueOf(mw::restoreData(false, filename)));
        // The middleware's answer is a 400 with its error record.
        const HttpResponse answer = QCoro::waitFor(HttpUtils::postFromApi(
            mw::url(QStringLiteral("device/backup")), mw::backupBody(false, filename)));
        // backupData() reduces a refusal to an empty result, so the same body is posted directly
        // to see the status and the error record.
        QCOMPARE(answer.status, 400);
        QVERIFY(!errorResponseFromJson(answer.text()).message.isEmpty());
        QVERIFY(errorResponseFromJson(answer.text()).statusCode);
        // This is the file that the "elsewhere" row names; a refused backup must not have created
        // it.
        QVERIFY(!QFile::exists(QDir::temp().filePath(QStringLiteral("escape.bak"))));
    }

    void aCloudBackupIsListedAndRestored()
    {
        StandinSession &s = *m_session;
        const std::optional<QString> name = valueOf(mw::backupData(true, std::nullopt));
        QVERIFY(name && name->endsWith(QStringLiteral(".zip")));
        const QList<CloudFileInfo> files = valueOf(mw::getCloudFilesList());
        QCOMPARE(files.size(), 1);
        QCOMPARE(files.first().name, name);
        // A missing size counts as 0 and fails here as well.
        QVERIFY(files.first().size.value_or(0) > 0);
        QVERIFY(valueOf(mw::restoreData(true, *name)));
        QVERIFY(!valueOf(mw::restoreData(true, QStringLiteral("unknown.zip"))));

        // Backup and restore turn a server error into an empty result or false. The listing
        // further down throws instead, so that its message can reach the caller.
        s.fault(QStringLiteral("device/backup"), "POST", 500);
        QCOMPARE(valueOf(mw::backupData(true, std::nullopt)), std::optional<QString>());
        s.fault(QStringLiteral("device/restore"), "POST", 500);
        QVERIFY(!valueOf(mw::restoreData(true, *name)));
        s.fault(QStringLiteral("device/backup/cloud"), "GET", 403,
                QByteArray(R"({"message":"No cloud","statusCode":null})"));
        const auto refused = outcome(mw::getCloudFilesList());
        QCOMPARE(refused.errorAs<ErrorException>()->errorResponse().message, QStringLiteral("No cloud"));
    }

    // ---- the support report ----

    void theSupportReportWaitsWithoutLimitUntilTheCashierStops()
    {
        StandinSession &s = *m_session;
        // Longer than the default time-out (1.2 s here): the report still comes back.
        s.fault(QStringLiteral("device/backup"), "POST", std::nullopt, std::nullopt, 2000);
        // The description is trimmed before it is sent: the blanks around the word are gone in the
        // body checked below.
        QCOMPARE(valueOf(mw::sendSupportReport(QStringLiteral("  касa  "))),
                 std::optional<QString>(QStringLiteral("support-backup.zip")));
        QCOMPARE(s.lastBody().at("problemDescription"), Json("касa"));

        // Far beyond every time-out: only the cashier ends this wait, and it fails as stopped.
        s.fault(QStringLiteral("device/backup"), "POST", std::nullopt, std::nullopt, 600'000);
        // The caller owns this client and lends it to the call, which makes it possible to end the
        // wait from outside by closing it.
        HttpClient client;
        connect(&s.standin, &MwStandin::requestReceived, &client, [&client] { client.close(); },
                Qt::QueuedConnection);
        const auto stopped = outcome(mw::sendSupportReport(QStringLiteral("  "), &client));
        const auto error = stopped.errorAs<ErrorException>();
        QVERIFY(error);
        QVERIFY(error->outcome() != HttpOutcome::answered);
        // A description of blanks alone is sent as null, not as an empty text.
        QCOMPARE(s.lastBody().at("problemDescription"), Json(nullptr));
    }

    // ---- certificate and receipts issued elsewhere ----

    void theCertificateNamesTheTaxpayer()
    {
        // The result holds either the certificate or something else, and std::get would throw on
        // the wrong one. That is why the alternative is checked first.
        const auto certificate = valueOf(mw::getCertificate());
        QVERIFY(std::holds_alternative<Json>(certificate));
        QCOMPARE(std::get<Json>(certificate).at("tin"), Json("108592775"));
        QVERIFY(std::get<Json>(certificate).contains("city"));
    }

    void aRemoteReceiptIsFoundByNumberOrByItsLink()
    {
        StandinSession &s = *m_session;
        // The state keeps a pointer to these preferences, so they have to live as long as it does.
        MemoryPreferences prefs;
        mw::IssuingState state;
        state.prefs = &prefs;
        const auto issued = valueOf(mw::printInvoice(cashBill(), state, std::nullopt, std::nullopt,
                                                     false, std::nullopt, std::nullopt));
        QVERIFY(std::holds_alternative<InvoiceResult>(issued));
        const InvoiceResult result = std::get<InvoiceResult>(issued);
        const QString number = result.invoiceNumber.value_or(QString());

        const auto found = valueOf(mw::findRemoteInvoice(number, QStringLiteral("Png")));
        QVERIFY(found);
        QCOMPARE(found->invoiceResponse.invoiceNumber, result.invoiceNumber);
        // Comparing the whole target fixes the defaults, the order of the parameters and the
        // absence of orientation and layout, which were not given.
        QCOMPARE(s.lastTarget(), QStringLiteral("invoices/remote?invoiceNumber=") + number
                                     + QStringLiteral("&includeHeaderAndFooter=false&receiptLayout=Slip&imageFormat=Png"));
        // Orientation and layout appear in the query once they are given, after the parameters
        // that are there in any case.
        QVERIFY(valueOf(mw::findRemoteInvoice(number, QStringLiteral("Pdf"), 2, QStringLiteral("Landscape"),
                                              QStringLiteral("Invoice"))));
        QVERIFY(s.lastTarget().endsWith(QStringLiteral("&receiptLayout=Invoice&imageFormat=Pdf&orientation=Landscape&layout=2")));

        // An unknown number is an ordinary answer and gives an empty result. The 400 planted next
        // is an error and throws.
        QVERIFY(!valueOf(mw::findRemoteInvoice(QStringLiteral("AAAA-BBBB-1"), QStringLiteral("Png"))));
        s.fault(QStringLiteral("invoices/remote"), "GET", 400);
        QVERIFY(outcome(mw::findRemoteInvoice(number, QStringLiteral("Png"))).errorAs<ErrorException>());

        const Json verified = valueOf(mw::getRemoteInvoiceVerification(result.verificationUrl.value_or(QString())));
        QCOMPARE(verified.at("invoiceNumber"), Json(number.toStdString()));
        // The whole link arrives as the one value of "url".
        const QString odd = QStringLiteral("https://suf.example/v/?vl=a b&c=d");
        const auto unknown = outcome(mw::getRemoteInvoiceVerification(odd));
        QCOMPARE(unknown.errorAs<ErrorException>()->errorResponse().statusCode, std::optional<qint64>(404));
        QCOMPARE(s.last().query.queryItemValue(QStringLiteral("url"), QUrl::FullyDecoded), odd);
        // Had the ampersand in the link not been escaped, "c=d" would have become a second
        // parameter and the count would be 2.
        QCOMPARE(s.last().query.queryItems().size(), 1);
        // A list with status 200 is a reply of the wrong form. It raises another type than the 404
        // above, so callers can tell the two apart.
        s.fault(QStringLiteral("invoices/remote/verification"), "GET", 200, QByteArray("[]"));
        QVERIFY(outcome(mw::getRemoteInvoiceVerification(odd)).errorAs<UnreadableReplyError>());
    }
};

// No window system is needed, but QCoro::waitFor runs an event loop and so needs the application
// object that this main creates.
QTEST_GUILESS_MAIN(TstPosMwGateway)
#include "tst_pos_mw_gateway.moc"
