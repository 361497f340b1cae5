// The fiscal processor's calls, the device sign-in with its retries, a bill from a new bill
// to a fiscal receipt, and the customer-display feed, all against the stand-in.
#include "pos_mw_test_support.h"
#include "support/test_support.h"
#include "core/services/data_service.h"
#include "core/services/position_store.h"
#include "core/prefs/preferences.h"
#include "core/middleware/lpfr_utils.h"
#include "core/middleware/pos_mw_utils.h"

#include <QElapsedTimer>
#include <QTest>

using namespace pos_mw_testing;


class TstLifecycleStandin : public QObject
{
    Q_OBJECT

    std::unique_ptr<StandinSession> m_session;
    // Owned here, while the service gets only a raw pointer, so the preferences must stay alive
    // for as long as the service is used.
    std::unique_ptr<MemoryPreferences> m_prefs;
    DataService *ds = nullptr;
    // When each request arrived, by path, in milliseconds since the test began.
    QElapsedTimer m_clock;
    QList<QPair<QString, qint64>> m_arrivals;

    MwStandin &standin() { return m_session->standin; }

    void failNext(const QString &path, int status, int times)
    {
        StandinFault fault;
        fault.path = path;
        fault.method = "GET";
        fault.status = status;
        fault.times = times;
        standin().addFault(fault);
    }

    // Keeps the order of arrival, so the difference between neighbours is the gap between two
    // tries. The list is empty when the path was never asked for.
    QList<qint64> arrivalsAt(const QString &path) const
    {
        QList<qint64> times;
        for (const auto &[arrivedPath, at] : m_arrivals) {
            if (arrivedPath == path)
                times.append(at);
        }
        return times;
    }

    // Compares the whole path, so "device" does not also count "device/token". The query is held
    // apart from the path and plays no part in the match.
    QList<StandinRequest> requestsTo(const QString &path) const
    {
        QList<StandinRequest> found;
        // Goes through m_session because standin() is not const and cannot be called from here.
        for (const StandinRequest &r : m_session->standin.receivedRequests()) {
            if (r.path == path)
                found.append(r);
        }
        return found;
    }

private Q_SLOTS:
    void init()
    {
        m_session = std::make_unique<StandinSession>();
        m_prefs = std::make_unique<MemoryPreferences>();
        // The installed service is kept elsewhere; ds only points to it and is set anew for each
        // test.
        ds = DataService::install(std::make_unique<DataService>(m_prefs.get()));
        ds->initInvoice();
        m_arrivals.clear();
        m_clock.start();
        connect(&standin(), &MwStandin::requestReceived, this, [this] {
            const QList<StandinRequest> all = standin().receivedRequests();
            if (!all.isEmpty())
                m_arrivals.append({all.last().path, m_clock.elapsed()});
        });
    }
    void cleanup()
    {
        m_session.reset();
        // Qt Test runs cleanup() after a failed test too, so a scale lowered inside a test cannot
        // leak into the next one.
        timeouts::setScaleForTests(1);
    }

    // ---- fiscal processor ----

    void statusCarriesTaxRatesAndPinState()
    {
        const Status status = valueOf(LpfrUtils::getStatus());
        QCOMPARE(status.uid, std::optional(QStringLiteral("K7MQ2X9D")));
        QVERIFY(!status.hasGeneralCode(QStringLiteral("1500")));
        QVERIFY(status.currentTaxRates);
        QCOMPARE(status.currentTaxRates->taxCategories.first().taxRates.first().label,
                 QStringLiteral("Ђ"));

        // lpfrState() gives a reference to the live state, so this assignment changes the very
        // next status answer.
        standin().lpfrState()["pinRequired"] = true;
        const Status locked = valueOf(LpfrUtils::getStatus());
        QVERIFY(locked.hasGeneralCode(QStringLiteral("1500")));
        QCOMPARE(locked.isPinRequired, std::optional(true));

        const std::optional<InternalStatus> internal = valueOf(LpfrUtils::getInternalStatus());
        QVERIFY(internal);
        QCOMPARE(internal->pinAttemptsLeft, std::optional<qint64>(5));
        QCOMPARE(internal->tin, std::optional(QStringLiteral("108592775")));
    }

    // The two status calls report trouble differently. getStatus() raises an error, with the HTTP
    // status inside when there was an error reply, while getInternalStatus() gives an empty
    // optional.
    void statusFailures()
    {
        m_session->fault(QStringLiteral("status"), "GET", 500, QByteArray("Error: the fiscal processor is away"));
        auto failed = outcome(LpfrUtils::getStatus());
        QVERIFY(failed.errorAs<ErrorException>());
        QCOMPARE(failed.errorAs<ErrorException>()->errorResponse().statusCode, std::optional<qint64>(500));

        // Status 200 alone is not enough: the body is valid JSON, but an array where an object is
        // needed, and that raises a read error rather than giving an empty status.
        m_session->fault(QStringLiteral("status"), "GET", 200, QByteArray("[1]"));
        QVERIFY(outcome(LpfrUtils::getStatus()).errorAs<JsonReadError>());

        m_session->fault(QStringLiteral("status/internal"), "GET", 200, QByteArray("\"text\""));
        QVERIFY(!valueOf(LpfrUtils::getInternalStatus()));
        m_session->fault(QStringLiteral("status/internal"), "GET", 503);
        QVERIFY(!valueOf(LpfrUtils::getInternalStatus()));
    }

    void pinUnlocksAndWrongPinsRunOut()
    {
        Json &lpfr = standin().lpfrState();
        lpfr["pinRequired"] = true;
        const QString pin = QString::fromStdString(lpfr.at("pin").get<std::string>());

        VerifyPinResponse wrong = valueOf(LpfrUtils::verifyPin(QStringLiteral("0000")));
        QCOMPARE(wrong.statusCode, std::optional(QStringLiteral("2100")));
        // The count begins at 5, so one wrong PIN leaves 4.
        QCOMPARE(wrong.attemptsLeft, std::optional<qint64>(4));
        QCOMPARE(m_session->lastBody().at("pin").get<std::string>(), std::string("0000"));

        VerifyPinResponse right = valueOf(LpfrUtils::verifyPin(pin));
        QCOMPARE(right.statusCode, std::optional(QStringLiteral("0100")));
        QVERIFY(!valueOf(LpfrUtils::getStatus()).hasGeneralCode(QStringLiteral("1500")));

        // Five wrong tries use up the attempts whether or not the right PIN has restored the
        // count: from 5 the last try reaches 0, from 4 the one before it does. Only the last
        // answer is kept.
        for (int i = 0; i < 5; ++i)
            wrong = valueOf(LpfrUtils::verifyPin(QStringLiteral("9999")));
        QCOMPARE(wrong.statusCode, std::optional(QStringLiteral("2110")));
        QCOMPARE(wrong.attemptsLeft, std::optional<qint64>(0));
        // Locked: the right PIN no longer helps.
        QCOMPARE(valueOf(LpfrUtils::verifyPin(pin)).statusCode, std::optional(QStringLiteral("2110")));
        QVERIFY(valueOf(LpfrUtils::getStatus()).hasGeneralCode(QStringLiteral("2110")));
    }

    // The 204 row matters most: it is a success status, but without a body there is no PIN result
    // to read, so it must count as a failure like the 400 and the 500.
    void pinCallFailuresBecome9999_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("204 is no answer") << 204;
        QTest::newRow("middleware error") << 500;
        QTest::newRow("bad request") << 400;
    }
    void pinCallFailuresBecome9999()
    {
        QFETCH(int, status);
        StandinFault fault;
        fault.path = QStringLiteral("pin/internal");
        fault.status = status;
        fault.body = QByteArray();
        standin().addFault(fault);
        const VerifyPinResponse answer = valueOf(LpfrUtils::verifyPin(QStringLiteral("1")));
        QCOMPARE(answer.statusCode, std::optional(QStringLiteral("9999")));
        // The HTTP status travels on as text in this field, so a 204 becomes "204". This keeps the
        // cause visible although the three rows share the code 9999.
        QCOMPARE(answer.secureElementStatusCode, std::optional(QString::number(status)));
        // No count came back, so the field must stay empty; a 0 here would read as a locked PIN.
        QVERIFY(!answer.attemptsLeft);
    }

    // Only a 200 counts as a yes. Another success status, such as the 201 here, and a call that
    // gets no answer both give false, and neither raises an error.
    void attentionOnlyOn200()
    {
        QVERIFY(valueOf(LpfrUtils::getAttention()));
        m_session->fault(QStringLiteral("attention"), "GET", 201, QByteArray("{}"));
        QVERIFY(!valueOf(LpfrUtils::getAttention()));
        m_session->pointAtNothing();
        QVERIFY(!valueOf(LpfrUtils::getAttention()));
    }

    // ---- device sign-in ----

    void signInSurvivesALateMiddleware()
    {
        failNext(QStringLiteral("device"), 503, 10);
        // Counts the signals over the whole sign-in: ten failed tries and the final success must
        // add up to one change, not one for each try.
        QSignalSpy changed(ds, &DataService::changed);
        QVERIFY(!outcome(ds->getAuthData(false)).error);
        QCOMPARE(ds->device()->deviceRegistered(), std::optional(true));
        QVERIFY(!ds->device()->deviceRegisteredError());
        QVERIFY(ds->authData());
        QCOMPARE(ds->device()->serialNumber(), std::optional(QStringLiteral("DEMO0001")));
        QCOMPARE(changed.count(), 1);

        const QList<qint64> tries = arrivalsAt(QStringLiteral("device"));
        // Ten queued failures and the one try that succeeds.
        QCOMPARE(tries.size(), 11);
        // 1 s apart, scaled by 0.02.
        const qint64 wanted = timeouts::scaled(timeouts::kDeviceDataRetryDelay).count();
        for (int i = 1; i < tries.size(); ++i)
            QVERIFY2(tries[i] - tries[i - 1] >= wanted - 2, qPrintable(QString::number(tries[i] - tries[i - 1])));
    }

    void deviceDataGivesUpAfter150Tries()
    {
        // At full length, the 149 waits between 150 tries would take about two and a half minutes.
        // At 0.002 each wait is 2 ms.
        timeouts::setScaleForTests(0.002);
        // Far more failures than there are tries, so the sign-in can end only by giving up.
        failNext(QStringLiteral("device"), 503, 1000);
        // Giving up is not an error of the call: it finishes normally, and the failure is left in
        // the device object for the caller to look up.
        QVERIFY(!outcome(ds->getAuthData(false)).error);
        QCOMPARE(ds->device()->deviceRegistered(), std::optional(false));
        QCOMPARE(ds->device()->deviceRegisteredError(), std::optional(QStringLiteral("deviceRegisteredErrorOther")));
        QCOMPARE(requestsTo(QStringLiteral("device")).size(), 150);
        // Without device data the sign-in stops, and the token is not asked for.
        QVERIFY(requestsTo(QStringLiteral("device/token")).isEmpty());
    }

    // 401 and 403 share one key, 409 has its own, and the 500 stands for the remaining failures.
    void tokenFailuresChooseTheKey_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("key");
        QTest::newRow("401") << 401 << "deviceRegisteredErrorAuthFailed";
        QTest::newRow("403") << 403 << "deviceRegisteredErrorAuthFailed";
        QTest::newRow("409") << 409 << "deviceRegisteredErrorConflict";
        QTest::newRow("500") << 500 << "deviceRegisteredErrorOther";
    }
    void tokenFailuresChooseTheKey()
    {
        QFETCH(int, status);
        QFETCH(QString, key);
        // Puts sign-in data in place first, so that the check for its absence below proves the
        // failure removed it.
        ds->setAuthData(AuthData{});
        // As many failures as there are tries. Were there a fourth try, it would succeed and the
        // device would end up registered.
        failNext(QStringLiteral("device/token"), status, 3);
        QVERIFY(!outcome(ds->getAuthData(true)).error);
        QCOMPARE(ds->device()->deviceRegistered(), std::optional(false));
        QCOMPARE(ds->device()->deviceRegisteredError(), std::optional(key));
        QVERIFY(!ds->authData());
        QVERIFY(ds->device()->serialNumber()); // the device data stays
        const QList<qint64> tries = arrivalsAt(QStringLiteral("device/token"));
        QCOMPARE(tries.size(), 3);
        const qint64 wanted = timeouts::scaled(timeouts::kDeviceTokenRetryDelay).count();
        QVERIFY(tries[2] - tries[1] >= wanted - 2);
    }

    void tokenForcesOnlyOnTheFirstTry()
    {
        // Two failures leave the third and last try to succeed, so all three requests can be
        // compared.
        failNext(QStringLiteral("device/token"), 500, 2);
        QVERIFY(!outcome(ds->getAuthData(true)).error);
        QCOMPARE(ds->device()->deviceRegistered(), std::optional(true));
        const QList<StandinRequest> tries = requestsTo(QStringLiteral("device/token"));
        QCOMPARE(tries.size(), 3);
        QCOMPARE(tries[0].query.queryItemValue(QStringLiteral("forceFetch")), QStringLiteral("true"));
        // On the later tries the parameter is left out altogether, not sent as "false".
        QVERIFY(!tries[1].query.hasQueryItem(QStringLiteral("forceFetch")));
        QVERIFY(!tries[2].query.hasQueryItem(QStringLiteral("forceFetch")));
    }

    void deviceGettersAndSettings()
    {
        QVERIFY(!outcome(ds->getDeviceData()).error);
        QCOMPARE(ds->device()->model(), QStringLiteral("ESIR-PC"));
        QCOMPARE(ds->device()->esirNr(), std::optional(QStringLiteral("1234/1.0")));
        QCOMPARE(ds->device()->versionCode(), qint64(100));
        QCOMPARE(ds->device()->applicationLanguage(), std::optional(QStringLiteral("sr-Cyrl-RS")));

        QVERIFY(!outcome(ds->loadDeviceSettings()).error);
        QVERIFY(ds->deviceSettings());
        QCOMPARE(ds->device()->getAvailablePrinters(), (QStringList{"POS-80", "PDF"}));
        QVERIFY(!ds->device()->hasEfakturaAndApi()); // an empty key
        // A copy by value, so the comparison after the failed reload is not made against the same
        // object.
        const Json before = *ds->deviceSettings();
        m_session->fault(QStringLiteral("settings"), "GET", 500);
        QVERIFY(!outcome(ds->loadDeviceSettings()).error);
        QCOMPARE(*ds->deviceSettings(), before); // an error reply keeps them
    }

    // ---- a bill from start to fiscal receipt ----

    void billFromNewToFiscalReceipt()
    {
        ds->clearInvoice();
        ds->bill()->setCashierName(QStringLiteral("Јелена Јовановић"));
        ds->bill()->appendLine(testing_support::billLine(QStringLiteral("Кафа /ком"), 3, 0.35, QStringLiteral("Ђ")));
        ds->bill()->appendLine(testing_support::billLine(QStringLiteral("Хлеб /ком"), 1, 139.99, QStringLiteral("Е")));
        ds->bill()->appendLine(testing_support::billLine(QStringLiteral("Со /kg"), 0.333, 10, QStringLiteral("Ђ")));
        // Must follow the lines: it brings the payment up to the new sum, which the checks below
        // and the printed request rely on.
        ds->updatePaymentAmount();
        // 1.05 + 139.99 + 3.33 (0.333 × 10 unrounded)
        QCOMPARE(ds->currentSum(), 144.37);
        QCOMPARE(ds->currentInvoice().payment.first().amount, 144.37);
        const std::optional<QString> problem = ds->validateInvoice();
        QVERIFY2(!problem, qPrintable(problem.value_or(QString())));

        auto reply = valueOf(PosMwUtils::printInvoice(ds->currentInvoice(), ds->issuingState(),
                                                      std::nullopt, std::nullopt, true,
                                                      std::nullopt, std::nullopt));
        // The reply can hold more than one type, and std::get throws on the wrong one, so the type
        // is checked first.
        QVERIFY(std::holds_alternative<InvoiceResult>(reply));
        const InvoiceResult result = std::get<InvoiceResult>(reply);
        QCOMPARE(result.totalAmount, 144.37);
        // The number starts with the fiscal processor's own uid, the same one the status test
        // reads.
        QVERIFY(result.invoiceNumber && result.invoiceNumber->startsWith(u"K7MQ2X9D-"));
        const Json sent = m_session->lastBody().at("invoiceRequest");
        // Looks at the request as it was sent, to show that the sum of 144.37 did not drift on its
        // way into JSON.
        QCOMPARE(sent.at("payment").at(0).at("amount").get<double>(), 144.37);
    }

    // validateInvoice() gives a text when a rule is broken and an empty optional when the bill may
    // go out, as in the test above.
    void billThatBreaksARuleIsNotSent()
    {
        ds->clearInvoice();
        ds->bill()->appendLine(testing_support::billLine(QStringLiteral("Кафа /ком"), 1, 100, QStringLiteral("Ђ")));
        ds->updatePaymentAmount();
        ds->bill()->setTransactionType(TransactionType::Refund); // no reference, no buyer
        QVERIFY(ds->validateInvoice());
    }

    void newBillEmptiesTheHorecaPosition()
    {
        m_prefs->setString(QStringLiteral("openAccounts"), QStringLiteral("enabled"));
        Position table;
        table.id = 2;
        // The position, its saved bill and the printed order are all filled first, so the checks
        // after clearInvoice() show each of them being emptied.
        ds->setCurrentPosition(table, 2, QStringLiteral("{}"));
        ds->saveLastPrintedOrder(2, {{QStringLiteral("k"), 1}});
        ds->clearInvoice();
        QVERIFY(!ds->savedPositionId());
        QVERIFY(!ds->savedPositionInvoice());
        QVERIFY(!ds->getLastPrintedOrder(2));
        // The request goes out on its own after clearInvoice() has returned, so the test has to
        // wait for it.
        QTRY_COMPARE(requestsTo(QStringLiteral("positions/2")).size(), 1);
        // The empty bill is not stored back once the bill has come to rest.
        QTRY_VERIFY(!ds->positionStore()->pending());
        QCoro::waitFor(PosMwUtils::getPositions());
        const QList<StandinRequest> sent = requestsTo(QStringLiteral("positions/2"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].method, QByteArray("POST"));
        QCOMPARE(sent[0].query.queryItemValue(QStringLiteral("properties")), QStringLiteral("invoice"));
        ds->forgetPosition();
    }

    // ---- customer display ----

    void displayFollowsTheBill()
    {
        standin().state().settings["displayEnabled"] = true;
        ds->setDeviceSettings(Json{{"displayEnabled", true}});
        ds->clearInvoice();
        const Item juice = testing_support::billLine(QStringLiteral("Juice /l"), 2, 100, QStringLiteral("Ђ"));
        ds->bill()->appendLine(juice);
        // Sent after the line is on the bill, because the event's totalAmount comes from the bill.
        ds->sendToExternal(juice);
        QTRY_COMPARE(requestsTo(QStringLiteral("display/event")).size(), 1);
        const Json added = rec::parse(requestsTo(QStringLiteral("display/event")).last().body);
        // The name is split at the slash: "Juice " keeps its trailing space and "l" becomes the
        // unit. The amount is 2 × 100 = 200. Parsed JSON is compared, so the order of the keys
        // does not matter.
        QCOMPARE(added, Json::parse(R"({"event":"ReceiptUpdated","itemName":"Juice ","itemUnit":"l",
                                       "itemQuantity":2.0,"itemAmount":200.0,"totalAmount":200.0})"));

        // Merged into the line: the line's quantity, undiscounted amount, discounted total.
        Item more = ds->currentInvoice().items.at(0);
        more.quantity = 3;
        more.totalAmount = 270;
        ds->bill()->setLine(0, more);
        // The item passed in still says 2 pieces, yet the event must say 3, since the values come
        // from the matching line on the bill: 3 × 100 = 300 before discount and 270 after.
        const Json merged = ds->receiptUpdatedEvent(juice);
        QCOMPARE(merged.at("itemQuantity").get<double>(), 3.0);
        QCOMPARE(merged.at("itemAmount").get<double>(), 300.0);
        QCOMPARE(merged.at("totalAmount").get<double>(), 270.0);

        // The line leaves the bill before the removal is announced, which is why quantity, amount
        // and total are expected to be 0.
        ds->bill()->setLines({});
        ds->sendRemoveExternal(juice);
        ds->cleanExternal();
        // Three in all, counting the event already sent for the added line.
        QTRY_COMPARE(requestsTo(QStringLiteral("display/event")).size(), 3);
        // Each event is a request of its own that nobody waits for: the middleware may take
        // the last two in either order.
        const QList<StandinRequest> events = requestsTo(QStringLiteral("display/event"));
        Json removed = rec::parse(events[1].body);
        Json welcome = rec::parse(events[2].body);
        if (removed.value("event", "") == "Welcome")
            std::swap(removed, welcome);
        QCOMPARE(removed.value("event", ""), "ReceiptUpdated");
        QCOMPARE(removed.value("itemQuantity", Json()), Json(0.0));
        QCOMPARE(removed.value("itemAmount", Json()), Json(0));
        // The fallback of -1 makes a missing key fail; a fallback of 0 would let it pass.
        QCOMPARE(removed.value("totalAmount", -1.0), 0.0);
        QCOMPARE(welcome, Json::parse(R"({"event":"Welcome"})"));
    }

    // Only an explicit true turns the display on: false, null, a missing key and no settings at
    // all must each keep it silent.
    void displayOffSendsNothing_data()
    {
        QTest::addColumn<std::optional<Json>>("settings");
        QTest::newRow("false") << std::optional<Json>(Json{{"displayEnabled", false}});
        QTest::newRow("null") << std::optional<Json>(Json{{"displayEnabled", nullptr}});
        QTest::newRow("absent") << std::optional<Json>(Json::object());
        QTest::newRow("no settings") << std::optional<Json>();
    }
    void displayOffSendsNothing()
    {
        QFETCH(std::optional<Json>, settings);
        ds->setDeviceSettings(settings);
        const Item line = testing_support::billLine(QStringLiteral("Juice /l"), 1, 1, QStringLiteral("Ђ"));
        ds->sendToExternal(line);
        ds->sendRemoveExternal(line);
        ds->cleanExternal();
        // There is no event to wait for when nothing should be sent, so a short fixed wait gives a
        // wrong request the chance to show up.
        QTest::qWait(50);
        QVERIFY(requestsTo(QStringLiteral("display/event")).isEmpty());
    }
};

// Runs with an event loop but without a GUI application, so no display is needed.
QTEST_GUILESS_MAIN(TstLifecycleStandin)
#include "tst_lifecycle_standin.moc"
