// The client's own issuing request against the stand-in that holds it for the card terminal
// or the gateway: the receipt comes when the payment went through, the middleware's refusal
// when it did not, and the client waits long enough for either.
#include "pos_mw_test_support.h"
#include "support/test_support.h"
#include "core/prefs/preferences.h"
#include "core/middleware/pos_mw_gateway.h"
#include "core/middleware/pos_mw_utils.h"
#include "standin_gateway.h"

#include <QTest>
#include <QTimer>

using namespace pos_mw_testing;
namespace mw = PosMwUtils;

namespace {

// Three pieces at 25 make 75, the same amount as the single payment, so the bill is fully paid by
// one payment type. The instant payment tests start their gateway payment with the same 75.
Invoice bill(PaymentType paidBy)
{
    Invoice out = Invoice::newBill();
    out.cashier = QStringLiteral("Марко");
    out.items = {testing_support::billLine(QStringLiteral("Кифла"), 3, 25, QStringLiteral("Ђ"))};
    out.payment = {Payment{75, paidBy}};
    return out;
}

} // namespace

class TstPosMwPaymentHolds : public QObject
{
    Q_OBJECT

    std::unique_ptr<StandinSession> m_session;
    MemoryPreferences m_prefs;

    // Each call builds a new issuing state, while m_prefs is shared by the calls of the fixture. A
    // card sale leaves zelp empty; an instant payment passes the id of its gateway transaction,
    // which ties the receipt to that payment.
    mw::OrError<InvoiceResult> issue(const Invoice &invoice, std::optional<QString> zelp = std::nullopt)
    {
        mw::IssuingState state;
        state.prefs = &m_prefs;
        state.deviceSettings = Json{{"eftPosDeviceName", "Terminal 1"}};
        return valueOf(mw::printInvoice(invoice, state, std::nullopt, std::nullopt, true, std::nullopt,
                                        std::move(zelp)));
    }

    void setTerminal(const QByteArray &json)
    {
        Json &terminal = standin_gateway::gateway(m_session->standin.state())["terminal"];
        const Json changes = Json::parse(json);
        for (const auto &entry : changes.items())
            terminal[entry.key()] = entry.value();
    }

private Q_SLOTS:
    // Qt Test runs this before each test and each data row, so the journal and the payment counter
    // start afresh and can be compared with exact numbers.
    void init()
    {
        m_session = std::make_unique<StandinSession>();
        mw::forgetIpsStatusForTests();
    }
    void cleanup() { m_session.reset(); }

    void aCardSaleIsIssuedOnceTheTerminalApproves_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("issued");
        QTest::newRow("approved") << "approve" << true;
        QTest::newRow("declined") << "decline" << false;
    }

    void aCardSaleIsIssuedOnceTheTerminalApproves()
    {
        QFETCH(QString, mode);
        QFETCH(bool, issued);
        // Longer than the plain receipt's time-out (70 s scaled to 1.4 s): the card's own
        // time-out covers it.
        setTerminal(R"({"enabled": true, "afterMs": 1600})");
        setTerminal(QStringLiteral(R"({"mode": "%1"})").arg(mode).toUtf8());
        const mw::OrError<InvoiceResult> result = issue(bill(PaymentType::Card));
        QCOMPARE(std::holds_alternative<InvoiceResult>(result), issued);
        QCOMPARE(m_session->standin.state().journal.size(), issued ? 1 : 0);
        if (!issued) {
            const ErrorResponse &error = std::get<ErrorResponse>(result);
            QVERIFY2(error.message.contains(QStringLiteral("declined")), qPrintable(error.message));
        }
        const Json &terminal = standin_gateway::gateway(m_session->standin.state())["terminal"];
        // One payment is expected in both rows: a decline must not make the client ask the
        // terminal again.
        QCOMPARE(terminal["payments"], 1);
    }

    void anInstantPaymentSaleIsIssuedOnceTheGatewayPaid()
    {
        StandinState &state = m_session->standin.state();
        QCOMPARE(standin_gateway::configure(state, controlBody(R"({"payAfterPolls": 3, "pollMs": 20})")).status, 200);
        const IpsGatewayResult started = valueOf(mw::ipsGatewayPayment(std::nullopt, 75));
        // The id below is dereferenced without a test of its own, so a payment that did not start
        // has to stop the test here.
        QVERIFY(started.started());
        const QString id = *started.transactionPublic->id;
        const mw::OrError<InvoiceResult> result = issue(bill(PaymentType::MobileMoney), id);
        QVERIFY(std::holds_alternative<InvoiceResult>(result));
        QCOMPARE(state.journal.size(), 1);
        QCOMPARE(state.journal.first()["invoiceRequest"]["payment"][0]["paymentType"], "MobileMoney");
        QCOMPARE(standin_gateway::transaction(state, id)->at("status"), "Paid");
    }

    void aCancelledInstantPaymentIssuesNothing()
    {
        StandinState &state = m_session->standin.state();
        QCOMPARE(standin_gateway::configure(state, controlBody(R"({"pollMs": 20})")).status, 200);
        const QString id = *valueOf(mw::ipsGatewayPayment(std::nullopt, 75)).transactionPublic->id;
        // The cashier cancels while the receipt request waits.
        QTimer::singleShot(100, this, [this, id] {
            // The cancel runs from the event loop while issue() is still waiting. Its own result
            // is ignored, because the checks after issue() show the effect on both the receipt and
            // the transaction.
            QCoro::connect(mw::ipsGatewayCancel(id), this, [](const IpsGatewayResult &) {});
        });
        const mw::OrError<InvoiceResult> result = issue(bill(PaymentType::MobileMoney), id);
        QVERIFY(std::holds_alternative<ErrorResponse>(result));
        QVERIFY(state.journal.isEmpty());
        QCOMPARE(standin_gateway::transaction(state, id)->at("status"), "Cancelled");
    }
};

QTEST_GUILESS_MAIN(TstPosMwPaymentHolds)
#include "tst_pos_mw_payment_holds.moc"
