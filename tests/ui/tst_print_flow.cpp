// The print flow against the stand-in, with its dialogs scripted: the checks in their order,
// the card and instant-payment steps, every outcome of the fiscal call, and the overlay
// that never stays behind.
#include "core/pos_mw_test_support.h"
#include "support/test_support.h"
#include "support/scripted_ui_bridge.h"

#include "core/localization/localization.h"
#include "core/services/bill_issuing.h"
#include "core/services/data_service.h"
#include "core/prefs/preferences.h"
#include "core/text/money.h"
#include "core/middleware/pos_mw_gateway.h"
#include "core/middleware/pos_mw_utils.h"
#include "core/middleware/ws_utils.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/screens/bill/print_flow.h"
#include "ui/screens/bill/print_flow_dialogs.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

using namespace pos_mw_testing;
using testing_support::billLine;
namespace mw = PosMwUtils;

namespace {

// The rows of outcomes_data call this while the table is being built. Qt Test builds it after
// initTestCase, so the texts come out in the locale set there.
QString trKey(const char *key)
{
    return l10n::tr(QLatin1String(key));
}

// What the flow opened or where it went, in order, as short texts.
class ScriptedDialogs : public PrintFlowDialogs
{
public:
    // One list for questions, dialogs and navigation alike, so that a single comparison checks
    // both what happened and in which order.
    QStringList events;
    // The defaults below let the flow through every step, so a test row sets just the answer it is
    // about.
    bool gate = true;
    bool dateTime = true;
    bool advanceContinues = true;
    IpsMethod method = IpsMethod::Skeniraj;
    // When set, openScanner reports this text as the reason and delivers no code.
    std::optional<QString> scannerFailure;
    QString scanned = QStringLiteral("PHONE-QR-1");
    std::optional<QString> emailAddress; // none: no e-mail question installed
    bool large = false;
    bool narrow = false;
    // Runs as a waiting dialog opens (the fiscal call has not started yet).
    std::function<void()> onWaiting;
    IpsGatewayResult lastReply;
    // The position in this list is the number that closeWaiting writes down. The handles belong to
    // the panel, so after its deletion these pointers may be compared but not dereferenced.
    QList<QObject *> waitings;

    QCoro::Task<bool> passesVersionGate(QWidget *) override
    {
        events << QStringLiteral("gate");
        // Returns without suspending. The scripted answers are ready at once, so the flow spends
        // its waiting time on its real requests and not on the dialogs.
        co_return gate;
    }
    QCoro::Task<bool> confirmDateTimeMismatch(QWidget *) override
    {
        events << QStringLiteral("dateTime");
        co_return dateTime;
    }
    // Continuing is reported through the callback, from inside this call. Leaving it uncalled
    // plays a dialog that was closed without a split.
    void openAdvanceDialog(QWidget *, std::function<void()> onContinue) override
    {
        events << QStringLiteral("advance");
        if (advanceContinues)
            onContinue();
    }
    void openPaymentDialog(QWidget *, double billTotal) override
    {
        // QString::number writes 250.0 as "250", which is why the rows expect "payment:250"
        // without decimals.
        events << QStringLiteral("payment:") + QString::number(billTotal);
    }
    QCoro::Task<IpsMethod> chooseIpsMethod(QWidget *) override
    {
        events << QStringLiteral("ipsMethod");
        co_return method;
    }
    // An empty return value means that the scanner opened. On success the code is delivered before
    // the call returns, so the flow has to accept it that early.
    std::optional<QString> openScanner(QWidget *, QString title, std::function<void(QString)> onCode) override
    {
        events << QStringLiteral("scanner:") + title;
        if (scannerFailure)
            return scannerFailure;
        onCode(scanned);
        return std::nullopt;
    }
    QObject *openCardWaiting(QWidget *context) override
    {
        events << QStringLiteral("cardWaiting");
        return waiting(context);
    }
    QObject *openIpsWaiting(QWidget *context, IpsGatewayResult reply, bool pokazi) override
    {
        events << (pokazi ? QStringLiteral("ipsWaiting:pokazi") : QStringLiteral("ipsWaiting:scan"));
        lastReply = reply;
        return waiting(context);
    }
    // Records which waiting dialog was closed: "closeWaiting:0" is the first one opened, and a
    // handle that did not come from here would show as -1. The handle itself is not deleted; it
    // stays with its parent.
    void closeWaiting(QObject *handle) override
    {
        events << QStringLiteral("closeWaiting:%1").arg(waitings.indexOf(handle));
    }
    EmailQuestion askEmail(QWidget *context, std::function<void(QString)> onConfirm) override
    {
        events << QStringLiteral("email");
        // A default-constructed answer tells the flow that no e-mail question is installed;
        // emailWithoutQuestionInstalled relies on it.
        if (!emailAddress)
            return {};
        auto *dialog = new QWidget(context);
        dialog->setObjectName(QStringLiteral("emailDialog"));
        // The address is confirmed before the dialog pointer has been handed back, so the flow may
        // start running before it knows which dialog it will have to close.
        onConfirm(*emailAddress);
        return {true, dialog};
    }
    void closeDialog(QWidget *dialog) override
    {
        events << QStringLiteral("close:") + (dialog ? dialog->objectName() : QStringLiteral("none"));
    }
    QCoro::Task<> showGatewayError(QWidget *, QString text) override
    {
        events << QStringLiteral("gatewayError:") + text;
        co_return;
    }
    void showIssueErrorNotice(QWidget *, QString text) override { events << QStringLiteral("notice:") + text; }
    void printPdf(QWidget *, QByteArray pdf) override
    {
        // Five bytes are enough to recognise a PDF, whose data begins with "%PDF-", and they keep
        // the event text short.
        events << QStringLiteral("printPdf:") + QString::fromLatin1(pdf.left(5));
    }
    void closePanelSheet(QWidget *) override { events << QStringLiteral("closeSheet"); }
    void showLogin() override { events << QStringLiteral("login"); }
    void showCardPin() override { events << QStringLiteral("cardPin"); }
    bool isLargeLayout() const override { return large; }
    bool isNarrow(QWidget *) const override { return narrow; }

private:
    QObject *waiting(QWidget *context)
    {
        // Parented to the panel, so the handle disappears with it, like a real dialog bound to
        // that panel.
        auto *handle = new QObject(context);
        waitings << handle;
        if (onWaiting)
            onWaiting();
        return handle;
    }
};

// 2 × 65.00 and 1 × 120.00: 250.00.
Invoice bill(QList<Payment> payments)
{
    Invoice invoice = Invoice::newBill();
    invoice.cashier = QStringLiteral("Марко");
    invoice.items = {billLine(QStringLiteral("Хлеб бели 500 г"), 2, 65, QStringLiteral("Е")),
                     billLine(QStringLiteral("Бурек са сиром"), 1, 120, QStringLiteral("Ђ"))};
    invoice.payment = std::move(payments);
    return invoice;
}

Payment pay(PaymentType type, double amount)
{
    // Payment takes the amount first and the type second, the reverse of this helper's parameters.
    return Payment{amount, type};
}

// Holds references only. A hook that captures the fixture, such as onWaiting in one row, needs it
// to live until the flow has ended; outcomes() keeps it as a local and waits for the flow before
// returning.
struct Fixture
{
    TestShopStandin &standin;
    DataService &data;
    MemoryPreferences &prefs;
    ScriptedDialogs &dialogs;
};

using Arrange = std::function<void(Fixture &)>;

void setScenario(Json scenario)
{
    const HttpResponse reply = QCoro::waitFor(
        HttpUtils::postFromApi(mw::url(QStringLiteral("__control/invoices")), std::move(scenario)));
    // Ends the whole program on purpose: a QVERIFY in a helper would return from the helper alone
    // and let the test go on with the wrong setup.
    if (reply.status != 200)
        qFatal("scenario refused: %s", qPrintable(reply.text()));
}

// Also called from inside table rows, where it runs as part of arrange, after init has made its
// own gateway settings.
void setGateway(Json settings)
{
    const HttpResponse reply = QCoro::waitFor(
        HttpUtils::postFromApi(mw::url(QStringLiteral("__control/gateway")), std::move(settings)));
    if (reply.status != 200)
        qFatal("gateway setting refused: %s", qPrintable(reply.text()));
}

void addFault(TestShopStandin &standin, const QString &path, const QByteArray &method, int status,
              QByteArray body)
{
    StandinFault fault;
    fault.path = path;
    fault.method = method;
    fault.status = status;
    fault.body = std::move(body);
    standin.addFault(fault);
}

// An instant payment of the whole bill through a configured gateway.
void instantPayment(Fixture &f, bool camera)
{
    // Paid in full with one instant payment, so neither the short-payment rule nor the change rule
    // can stop the flow before it reaches the gateway.
    f.data.bill()->replace(bill({pay(PaymentType::MobileMoney, 250)}));
    f.data.setDeviceSettings(Json{{"zelpUrl", "https://zelp.example"},
                                  {"zelpTerminalId", "T-1"},
                                  {"zelpTerminalApiKey", "terminal-key"}});
    // The camera decides whether Pokaži is on offer: without one the flow goes to Skeniraj without
    // asking, with one it asks or opens the scanner.
    f.standin.state().deviceStatus["hasCamera"] = camera;
}

// Hands the text to the same entry point that takes the pushed messages, so no socket is needed.
// The data is inserted as it stands and has to be a complete JSON object.
void alertsMessage(const char *data)
{
    WsUtils::instance()->processMessage(QStringLiteral(R"({"type":"AlertsUpdate","data":%1})")
                                            .arg(QLatin1String(data)));
}

struct Expected
{
    QStringList events;   // what the flow opened, in order
    QStringList toasts;   // toast texts
    // A single "*" stands for exactly one alert with any text, used where the wording comes from
    // the validation.
    QStringList alerts;   // alert messages (the issuing routine's and the flow's)
    int receipts = 0;     // fiscal receipts in the journal afterwards
    // Measured by whether the bill has lines afterwards. That is why the row without lines expects
    // true although no new bill was started there.
    bool cleared = false; // a new bill was started
    // Has a default so that rows without a gateway can leave it out. The empty list is still
    // compared, so such a row also proves that no payment or cancel request was sent.
    QStringList gateway = {}; // the gateway and terminal requests, "METHOD path"
};

const QString kPaymentRequest = QStringLiteral("POST zelp/payment");
const QString kCancelFirst = QStringLiteral("GET zelp/cancel/IPS-000001");

} // namespace

// Needed for addColumn and QFETCH with these types. Arrange holds a function, so every row can
// carry its own setup code.
Q_DECLARE_METATYPE(Arrange)
Q_DECLARE_METATYPE(Expected)
Q_DECLARE_METATYPE(InvoiceType)
Q_DECLARE_METATYPE(TransactionType)

class TstPrintFlow : public QObject
{
    Q_OBJECT

    std::unique_ptr<StandinSession> m_session;
    std::unique_ptr<ScriptedUiBridge> m_ui;
    // Lives as long as the test class, since each DataService gets its address; init empties it
    // key by key.
    MemoryPreferences m_prefs;
    // Not owned here: install takes the unique_ptr and hands back the pointer, which init replaces
    // for the next test.
    DataService *m_data = nullptr;
    std::unique_ptr<BillIssuing> m_issuing;
    std::shared_ptr<ScriptedDialogs> m_dialogs;
    QWidget *m_window = nullptr;
    QPointer<QWidget> m_panel;

    // The panel owns the flow, so no test deletes it. The flow borrows the issuing object and
    // shares the dialogs, and both have to be in place before this is called.
    PrintFlow *flow(bool embedded)
    {
        return new PrintFlow(m_panel, embedded, {m_issuing.get(), nullptr, m_dialogs});
    }
    qsizetype receipts() const { return m_session->standin.state().journal.size(); }
    // Counts both the ordinary and the advance-closing endpoint, by exact path and for POST alone.
    // It tells how often the register tried, which can differ from the number of receipts in the
    // journal.
    qsizetype issuingRequests() const
    {
        qsizetype count = 0;
        for (const StandinRequest &r : m_session->standin.receivedRequests())
            count += r.method == "POST" && (r.path == u"invoices" || r.path == u"invoices/final");
        return count;
    }
    // Keeps the starts and cancels of payments and the terminal calls, and leaves out other zelp/
    // requests, whose number would depend on timing.
    QStringList gatewayRequests() const
    {
        QStringList out;
        for (const StandinRequest &r : m_session->standin.receivedRequests())
            if (r.path.startsWith(u"zelp/payment") || r.path.startsWith(u"zelp/cancel")
                || r.path.startsWith(u"eftpos/"))
                out << QString::fromLatin1(r.method) + u' ' + r.path;
        return out;
    }
    // Layers still open on the window: the overlay (or anything else) left behind.
    int openLayers() const
    {
        int open = 0;
        for (ModalLayer *layer : ModalLayer::layersOf(m_window))
            open += !layer->isClosed();
        return open;
    }
    // Alerts go through the UI bridge and not through the scripted dialogs, so they are missing
    // from the event list and are compared separately.
    QStringList alerts() const
    {
        QStringList out;
        for (const auto &r : m_ui->requests(ScriptedUiBridge::Kind::Alert))
            out << r.alert.message;
        return out;
    }
    // Presses and waits until the flow has ended.
    bool run(PrintFlow *f, bool printMode = true)
    {
        f->printPressed(printMode);
        return QTest::qWaitFor([f] { return !f->isRunning(); }, 20000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Row texts such as "Amount: 250,00 RSD" are written out in English and depend on this
        // locale.
        Localization::instance()->setLocale(QStringLiteral("en-US"));
        m_window = new QWidget;
        m_window->resize(900, 700);
        m_window->show();
        ModalLayer::setRootWindow(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }
    void cleanupTestCase() { delete m_window; }

    void init()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_session = std::make_unique<StandinSession>();
        // A fiscal request with a gateway transaction waits for it; here it is paid at the
        // first look.
        setGateway({{"payAfterPolls", 1}, {"pollMs", 10}});
        // What the gateway allows is remembered between calls. Rows change it, so a status kept
        // from an earlier row would lead the flow into the wrong method.
        mw::forgetIpsStatusForTests();
        m_ui = std::make_unique<ScriptedUiBridge>();
        // Emptied before the DataService is built on it, so that a limit, a default payment type
        // or a terminal setting from one row does not reach the next.
        for (const QString &key : m_prefs.keys())
            m_prefs.remove(key);
        m_data = DataService::install(std::make_unique<DataService>(&m_prefs));
        // Replaced for each test, so a date-time alert fed in by one row is not still standing in
        // another.
        WsUtils::install(std::make_unique<WsUtils>());
        // The starting point for all rows: 250.00 paid exactly in cash, which passes every check
        // if nothing is changed.
        m_data->bill()->replace(bill({pay(PaymentType::Cash, 250)}));
        m_issuing = std::make_unique<BillIssuing>(m_data, m_ui.get());
        m_dialogs = std::make_shared<ScriptedDialogs>();
        m_panel = new QWidget(m_window);
    }
    void cleanup()
    {
        // Order matters: the flows die with the panel and borrow m_issuing, which in turn borrows
        // m_ui. Each is destroyed before the object it points to.
        delete m_panel;
        m_issuing.reset();
        m_ui.reset();
        m_session.reset();
    }

    // Each row changes the paid cash bill from init and then lists, in order, events, toasts,
    // alerts, receipts, whether the bill was cleared, and gateway requests. Rows use an embedded
    // panel unless closing the sheet is part of what they check.
    void outcomes_data()
    {
        QTest::addColumn<bool>("embedded");
        QTest::addColumn<Arrange>("arrange");
        QTest::addColumn<Expected>("expected");
        const QStringList gate{"gate"};
        const QString post = QStringLiteral("POST");

        // ---- the checks before payment ----
        QTest::newRow("issued, modal panel closes") << false << Arrange([](Fixture &) {})
                                                    << Expected{{"gate", "closeSheet"}, {}, {}, 1, true};
        QTest::newRow("issued, embedded panel stays") << true << Arrange([](Fixture &) {})
                                                      << Expected{gate, {}, {}, 1, true};
        // Empty before and after.
        QTest::newRow("no lines") << true << Arrange([](Fixture &f) { f.data.bill()->setLines({}); })
                                  << Expected{{}, {trKey("emptyInvoice")}, {}, 0, true};
        // The limit is inclusive: a total of 250 against a limit of 250 is issued. The next row
        // sets 249.99, and the same bill is refused before the version gate is asked.
        QTest::newRow("total equal to the limit is issued")
            << true << Arrange([](Fixture &f) { f.prefs.setDouble(QStringLiteral("maxInvoiceAmount"), 250); })
            << Expected{gate, {}, {}, 1, true};
        QTest::newRow("a hundredth above the limit")
            << true << Arrange([](Fixture &f) { f.prefs.setDouble(QStringLiteral("maxInvoiceAmount"), 249.99); })
            << Expected{{}, {trKey("maxInvoiceAmountOverLimit")}, {}, 0, false};
        // Line and payment are both 1000000.01, one hundredth over the built-in limit. They match
        // each other, so no payment rule can be the reason for the refusal.
        QTest::newRow("without a stored limit, a million") << true << Arrange([](Fixture &f) {
            f.data.bill()->replace(bill({pay(PaymentType::Cash, 1000000.01)}));
            f.data.bill()->setLines({billLine(QStringLiteral("Машина"), 1, 1000000.01, QStringLiteral("Ђ"))});
        }) << Expected{{}, {trKey("maxInvoiceAmountOverLimit")}, {}, 0, false};
        QTest::newRow("version gate stops") << true << Arrange([](Fixture &f) { f.dialogs.gate = false; })
                                            << Expected{gate, {}, {}, 0, false};
        QTest::newRow("date-time warning, back")
            << true << Arrange([](Fixture &f) {
                   alertsMessage(R"({"criticals":[],"warnings":["DateTimeIncorrect"],"informations":[]})");
                   f.dialogs.dateTime = false;
               })
            << Expected{{"gate", "dateTime"}, {}, {}, 0, false};
        // The same alert arrives under "criticals" here and under "warnings" in the row before;
        // either list has to bring up the question.
        QTest::newRow("date-time warning, confirmed")
            << true << Arrange([](Fixture &) {
                   alertsMessage(R"({"criticals":["DateTimeIncorrect"],"warnings":[],"informations":[]})");
               })
            << Expected{{"gate", "dateTime"}, {}, {}, 1, true};
        QTest::newRow("advance dialog closed without a split")
            << true << Arrange([](Fixture &f) {
                   f.data.bill()->setInvoiceType(InvoiceType::Advance);
                   f.dialogs.advanceContinues = false;
               })
            << Expected{{"gate", "advance"}, {}, {}, 0, false};
        // A card payment of 300 for 250 would need 50 in change without cash, which the row
        // "change without cash" sees refused. As an advance the same payment goes through.
        QTest::newRow("advance skips the change rule")
            << true << Arrange([](Fixture &f) {
                   f.data.bill()->replace(bill({pay(PaymentType::Card, 300)}));
                   f.data.bill()->setInvoiceType(InvoiceType::Advance);
               })
            << Expected{{"gate", "advance"}, {}, {}, 1, true};
        QTest::newRow("change without cash")
            << true << Arrange([](Fixture &f) { f.data.bill()->replace(bill({pay(PaymentType::Card, 300)})); })
            << Expected{gate, {trKey("strictChangeControlError")}, {}, 0, false};
        // Paid are 20 + 300 = 320 for 250, so 70 would have to be returned. The 20 in cash does
        // not cover that, and the bill is refused although some cash is present.
        QTest::newRow("cash below the change")
            << true << Arrange([](Fixture &f) {
                   f.data.bill()->replace(bill({pay(PaymentType::Cash, 20), pay(PaymentType::Card, 300)}));
               })
            << Expected{gate, {trKey("strictChangeControlError")}, {}, 0, false};

        // ---- paying less than the total ----
        QTest::newRow("normal sale short") << true << Arrange([](Fixture &f) {
            f.data.bill()->replace(bill({pay(PaymentType::Cash, 100)}));
        }) << Expected{{"gate", "payment:250"}, {trKey("paymentLtSum")}, {}, 0, false};
        QTest::newRow("training sale short") << true << Arrange([](Fixture &f) {
            f.data.bill()->replace(bill({pay(PaymentType::Cash, 100)}));
            f.data.bill()->setInvoiceType(InvoiceType::Training);
        }) << Expected{{"gate", "payment:250"}, {trKey("paymentLtSum")}, {}, 0, false};
        // A proforma is issued with the same 100 of 250; it skips the short-payment check that
        // stops the two sales above.
        QTest::newRow("proforma short goes to the fiscal call") << true << Arrange([](Fixture &f) {
            f.data.bill()->replace(bill({pay(PaymentType::Cash, 100)}));
            f.data.bill()->setInvoiceType(InvoiceType::Proforma);
        }) << Expected{gate, {}, {}, 1, true};
        QTest::newRow("bill without payments gets the default") << true << Arrange([](Fixture &f) {
            f.data.bill()->replace(bill({}));
        }) << Expected{gate, {}, {}, 1, true};

        // ---- the card terminal ----
        QTest::newRow("card with the terminal on") << true << Arrange([](Fixture &f) {
            f.data.bill()->replace(bill({pay(PaymentType::Card, 250)}));
            f.prefs.setString(QStringLiteral("prefPtEnabled"), QStringLiteral("enabled"));
        }) << Expected{{"gate", "cardWaiting", "closeWaiting:0"}, {}, {}, 1, true};
        QTest::newRow("card with the terminal off") << true << Arrange([](Fixture &f) {
            f.data.bill()->replace(bill({pay(PaymentType::Card, 250)}));
            f.prefs.setString(QStringLiteral("prefPtEnabled"), QStringLiteral("disabled"));
        }) << Expected{gate, {}, {}, 1, true};
        // The bill names no payment, so the stored default type decides. It has to be resolved
        // before the terminal check, or the waiting dialog would be missing.
        QTest::newRow("no payments, default type card") << true << Arrange([](Fixture &f) {
            f.data.bill()->replace(bill({}));
            f.prefs.setString(QStringLiteral("prefPtEnabled"), QStringLiteral("enabled"));
            f.prefs.setInt(QStringLiteral("defaultPaymentType"), 2);
        }) << Expected{{"gate", "cardWaiting", "closeWaiting:0"}, {}, {}, 1, true};

        // ---- instant payments ----
        QTest::newRow("IPS, both methods, Skeniraj") << true << Arrange([](Fixture &f) {
            instantPayment(f, true);
        }) << Expected{{"gate", "ipsMethod", "ipsWaiting:scan", "closeWaiting:0"}, {}, {}, 1, true, {kPaymentRequest}};
        // The buyer's code is scanned before the payment request, and the title shows the amount.
        // The waiting dialog then opens in its other form, without a code to show.
        QTest::newRow("IPS, both methods, Pokaži") << true << Arrange([](Fixture &f) {
            instantPayment(f, true);
            f.dialogs.method = IpsMethod::Pokazi;
        }) << Expected{{"gate", "ipsMethod", "scanner:Amount: 250,00 RSD", "ipsWaiting:pokazi", "closeWaiting:0"},
                       {}, {}, 1, true, {kPaymentRequest}};
        // The choice comes before any request, so cancelling leaves the gateway list empty and
        // there is no transaction to undo.
        QTest::newRow("IPS, method choice cancelled") << true << Arrange([](Fixture &f) {
            instantPayment(f, true);
            f.dialogs.method = IpsMethod::Cancelled;
        }) << Expected{{"gate", "ipsMethod"}, {}, {}, 0, false};
        QTest::newRow("IPS, no camera: Skeniraj without asking") << true << Arrange([](Fixture &f) {
            instantPayment(f, false);
        }) << Expected{{"gate", "ipsWaiting:scan", "closeWaiting:0"}, {}, {}, 1, true, {kPaymentRequest}};
        QTest::newRow("IPS, only Pokaži: the scanner at once") << true << Arrange([](Fixture &f) {
            instantPayment(f, true);
            setGateway({{"allowIpsSkeniraj", false}});
        }) << Expected{{"gate", "scanner:Amount: 250,00 RSD", "ipsWaiting:pokazi", "closeWaiting:0"},
                       {}, {}, 1, true, {kPaymentRequest}};
        // The reason given by the scanner is appended to the translated text. No code was read, so
        // no payment is started.
        QTest::newRow("IPS, scanner cannot open") << true << Arrange([](Fixture &f) {
            instantPayment(f, true);
            setGateway({{"allowIpsSkeniraj", false}});
            f.dialogs.scannerFailure = QStringLiteral("camera busy");
        }) << Expected{{"gate", "scanner:Amount: 250,00 RSD"}, {trKey("errorBarcode") + " camera busy"}, {}, 0, false};
        // The missing camera rules out Pokaži and the gateway rules out Skeniraj. With no method
        // left, the flow ends with an alert and sends no payment request.
        QTest::newRow("IPS, no camera and only Pokaži") << true << Arrange([](Fixture &f) {
            instantPayment(f, false);
            setGateway({{"allowIpsSkeniraj", false}});
        }) << Expected{gate, {}, {trKey("ipsNoPaymentMethodAllowed")}, 0, false};
        // The refusal comes with HTTP status 502, yet its body is still read: the gateway's own
        // message appears below the "Error:" heading.
        QTest::newRow("IPS, gateway refuses with a message") << true << Arrange([](Fixture &f) {
            instantPayment(f, false);
            addFault(f.standin, QStringLiteral("zelp/payment"), "POST", 502,
                     R"({"success":false,"errorResponse":{"status":502,"message":"Terminal offline"}})");
        }) << Expected{{"gate", "gatewayError:Error:\n\nTerminal offline"}, {}, {}, 0, false, {kPaymentRequest}};
        // Here the HTTP status is 200 and success is false, so the status alone does not mean that
        // a payment began. Without a message the general error text is used.
        QTest::newRow("IPS, gateway refuses without a message") << true << Arrange([](Fixture &f) {
            instantPayment(f, false);
            addFault(f.standin, QStringLiteral("zelp/payment"), "POST", 200,
                     R"({"success":false,"transactionPublic":null})");
        }) << Expected{{"gate", "gatewayError:Error:\n\n" + trKey("genericError")}, {}, {}, 0, false, {kPaymentRequest}};
        // The printer is checked before the gateway is called. The empty request list is the
        // point: the buyer is not asked to pay for a receipt that cannot be issued.
        QTest::newRow("IPS, printer not ready: no payment starts") << true << Arrange([](Fixture &f) {
            instantPayment(f, false);
            setScenario({{"scenario", "printerStatus"}, {"status", 2}, {"description", "No paper"}});
        }) << Expected{gate, {}, {l10n::tr(QStringLiteral("printError"), {{QStringLiteral("p"), QStringLiteral("No paper")}})},
                       0, false};
        QTest::newRow("IPS, receipt not sent: the payment is cancelled") << true << Arrange([](Fixture &f) {
            instantPayment(f, false);
            // The printer goes off while the buyer pays.
            f.dialogs.onWaiting = [&f] {
                f.standin.state().deviceStatus["printerStatus"] = Json{{"status", 2}, {"description", "No paper"}};
            };
        }) << Expected{{"gate", "ipsWaiting:scan", "closeWaiting:0"}, {},
                       {l10n::tr(QStringLiteral("printError"), {{QStringLiteral("p"), QStringLiteral("No paper")}})},
                       0, false, {kPaymentRequest, kCancelFirst}};

        // ---- the outcome codes ----
        QTest::newRow("1 with sign-out after each receipt") << false << Arrange([](Fixture &f) {
            f.data.setPostPrintLogout(true);
        }) << Expected{{"gate", "closeSheet", "login"}, {}, {}, 1, true};
        // The receipt exists although its completion failed: it is in the journal and the bill is
        // cleared, so the same goods are not issued twice. The cashier sees an alert first and
        // then a notice.
        QTest::newRow("0, printed receipt") << true << Arrange([](Fixture &) {
            setScenario({{"scenario", "fiscalisedButFailed"}, {"statusCode", 2400}, {"message", "No paper"}});
        }) << Expected{{"gate", "notice:" + trKey("printErrorDialog")}, {}, {l10n::tr(QStringLiteral("printErr2400"), {{QStringLiteral("p"), QStringLiteral("No paper")}})}, 1, true};
        QTest::newRow("0 on a narrow window closes the sheet first") << false << Arrange([](Fixture &f) {
            f.dialogs.narrow = true;
            setScenario({{"scenario", "fiscalisedButFailed"}, {"statusCode", 2400}, {"message", "No paper"}});
        }) << Expected{{"gate", "closeSheet", "notice:" + trKey("printErrorDialog")}, {}, {l10n::tr(QStringLiteral("printErr2400"), {{QStringLiteral("p"), QStringLiteral("No paper")}})}, 1, true};
        // With the PIN missing nothing was issued, so the bill keeps its lines and the flow leads
        // to the PIN entry.
        QTest::newRow("-1 opens the PIN entry") << true << Arrange([](Fixture &) {
            setScenario({{"scenario", "pinRequired"}});
        }) << Expected{{"gate", "cardPin"}, {}, {trKey("requiredPinAlert")}, 0, false};
        QTest::newRow("-1 from a modal panel: the sheet goes first") << false << Arrange([](Fixture &) {
            setScenario({{"scenario", "pinRequired"}});
        }) << Expected{{"gate", "closeSheet", "cardPin"}, {}, {trKey("requiredPinAlert")}, 0, false};
        // Taking the tax labels off the first line makes the validation refuse the bill, and its
        // wording is not fixed here, hence the "*".
        QTest::newRow("-2 leaves the bill") << true << Arrange([](Fixture &f) {
            Invoice refused = bill({pay(PaymentType::Cash, 250)});
            refused.items[0].labels = {};
            f.data.bill()->replace(refused);
        }) << Expected{gate, {}, {QStringLiteral("*")}, 0, false};
        QTest::newRow("-3 leaves the bill") << true << Arrange([=](Fixture &f) {
            addFault(f.standin, QStringLiteral("invoices"), "POST", 500, R"({"message":"x","statusCode":null})");
        }) << Expected{gate, {}, {trKey("errorLpfr")}, 0, false};
    }
    void outcomes()
    {
        QFETCH(bool, embedded);
        QFETCH(Arrange, arrange);
        QFETCH(Expected, expected);
        Fixture fixture{m_session->standin, *m_data, m_prefs, *m_dialogs};
        arrange(fixture);
        // Counted after arrange, because a row may have replaced the lines; a bill that is not
        // cleared must keep exactly this number.
        const qsizetype linesBefore = m_data->currentInvoice().items.size();
        PrintFlow *f = flow(embedded);
        QVERIFY(run(f));

        QCOMPARE(m_dialogs->events, expected.events);
        QStringList toasts = m_ui->texts(ScriptedUiBridge::Kind::Toast);
        QCOMPARE(toasts, expected.toasts);
        const QStringList shown = alerts();
        if (expected.alerts == QStringList{QStringLiteral("*")})
            QCOMPARE(shown.size(), 1); // the validation's own text
        else
            QCOMPARE(shown, expected.alerts);
        QCOMPARE(receipts(), qsizetype(expected.receipts));
        QCOMPARE(m_data->currentInvoice().items.isEmpty(), expected.cleared);
        if (!expected.cleared)
            QCOMPARE(m_data->currentInvoice().items.size(), linesBefore);
        // Waits, because a cancel request may still be on its way when the flow reports that it
        // has ended.
        QTRY_COMPARE(gatewayRequests(), expected.gateway);
        QCOMPARE(openLayers(), 0);
        QVERIFY(!m_issuing->isRunning());
    }

    // The terminal declines while its waiting dialog shows: the dialog goes as soon as the
    // answer is in, so the issuing's alert about the refusal is not hidden under it.
    void declinedCardClosesTheWaitingDialogBeforeItsAlert()
    {
        m_session->standin.state().settings["eftPosDeviceName"] = "Terminal 1";
        const HttpResponse terminal = QCoro::waitFor(HttpUtils::postFromApi(
            mw::url(QStringLiteral("__control/terminal")),
            Json{{"enabled", true}, {"mode", "decline"}, {"afterMs", 0}}));
        QCOMPARE(terminal.status, 200);
        m_data->bill()->replace(bill({pay(PaymentType::Card, 250)}));
        m_prefs.setString(QStringLiteral("prefPtEnabled"), QStringLiteral("enabled"));
        const qsizetype lines = m_data->currentInvoice().items.size();
        // Writes the alert into the same list as the dialog events, which makes their order
        // comparable: closeWaiting has to come before alert. The connection ends with the bridge
        // in cleanup.
        connect(m_ui.get(), &ScriptedUiBridge::requested, this, [this](ScriptedUiBridge::Kind kind) {
            if (kind == ScriptedUiBridge::Kind::Alert)
                m_dialogs->events << QStringLiteral("alert");
        });

        QVERIFY(run(flow(true)));
        QCOMPARE(m_dialogs->events, (QStringList{"gate", "cardWaiting", "closeWaiting:0", "alert"}));
        QCOMPARE(receipts(), qsizetype(0));
        QCOMPARE(m_data->currentInvoice().items.size(), lines);
        QCOMPARE(openLayers(), 0);
    }

    // Paying too little stops a training sale but not the bills that are not paid for.
    void shortPaymentByType_data()
    {
        QTest::addColumn<InvoiceType>("type");
        QTest::addColumn<TransactionType>("transaction");
        QTest::addColumn<bool>("reachesFiscalCall");
        QTest::newRow("normal sale") << InvoiceType::Normal << TransactionType::Sale << false;
        QTest::newRow("training sale") << InvoiceType::Training << TransactionType::Sale << false;
        QTest::newRow("proforma sale") << InvoiceType::Proforma << TransactionType::Sale << true;
        QTest::newRow("copy sale") << InvoiceType::Copy << TransactionType::Sale << true;
        QTest::newRow("normal refund") << InvoiceType::Normal << TransactionType::Refund << true;
    }
    void shortPaymentByType()
    {
        QFETCH(InvoiceType, type);
        QFETCH(TransactionType, transaction);
        QFETCH(bool, reachesFiscalCall);
        Invoice shortPaid = bill({pay(PaymentType::Cash, 100)});
        shortPaid.invoiceType = type;
        shortPaid.transactionType = transaction;
        // Set for every row, so that a missing reference cannot be what stops the copy or the
        // refund.
        shortPaid.referentDocumentNumber = QStringLiteral("AB12CD34-AB12CD34-1057");
        shortPaid.referentDocumentDT = Timestamp::currentLocal();
        m_data->bill()->replace(shortPaid);
        QVERIFY(run(flow(true)));
        QCOMPARE(m_ui->texts(ScriptedUiBridge::Kind::Toast).contains(trKey("paymentLtSum")), !reachesFiscalCall);
        // Counts requests and not receipts, so the row is about reaching the fiscal call and does
        // not depend on how that call is answered.
        QCOMPARE(issuingRequests(), qsizetype(reachesFiscalCall ? 1 : 0));
    }

    // The e-mail question: the address goes on the bill, a failed completion says so, and
    // in the large layout the flow closes the e-mail sheet itself.
    void emailedReceipt()
    {
        m_dialogs->emailAddress = QStringLiteral("kupac@example.rs");
        m_dialogs->large = true;
        setScenario({{"scenario", "fiscalisedButFailed"}, {"statusCode", 2400}, {"message", "Mail down"}});
        PrintFlow *f = flow(true);
        // With printMode false the press leads to the e-mail question first; the version gate is
        // asked after the address is confirmed.
        QVERIFY(run(f, false));
        QCOMPARE(m_dialogs->events, (QStringList{"email", "gate", "notice:" + trKey("emailErrorDialog"),
                                                 "close:emailDialog"}));
        const QList<StandinRequest> all = m_session->standin.receivedRequests();
        const auto sent = std::find_if(all.begin(), all.end(), [](const StandinRequest &r) {
            return r.method == "POST" && r.path == u"invoices";
        });
        QVERIFY(sent != all.end());
        QVERIFY(sent->body.contains("kupac@example.rs"));
        // Nothing is printed here for a receipt that is e-mailed.
        QVERIFY(sent->body.contains(R"("print":false)"));
    }
    void emailWithoutQuestionInstalled()
    {
        PrintFlow *f = flow(true);
        // Checked without waiting, since the flow gives up within this call: the question is
        // tried, an error toast appears, and no fiscal request is made.
        f->sendAsEmail();
        QCOMPARE(m_dialogs->events, QStringList{"email"});
        QCOMPARE(m_ui->texts(ScriptedUiBridge::Kind::Toast), QStringList{trKey("error")});
        QCOMPARE(issuingRequests(), 0);
    }
    // A print-mode press forgets an address left from an earlier e-mail attempt.
    void printModeClearsTheEmail()
    {
        Invoice withEmail = bill({pay(PaymentType::Cash, 250)});
        withEmail.email = QStringLiteral("old@example.rs");
        m_data->bill()->replace(withEmail);
        QVERIFY(run(flow(true)));
        QCOMPARE(receipts(), 1);
        // Looks through the body of every request, not just the fiscal one, so the old address
        // must not leave the register in any form.
        for (const StandinRequest &r : m_session->standin.receivedRequests())
            QVERIFY(!r.body.contains("old@example.rs"));
    }

    // The advance-closing bill whose completion failed: no notice, the bill cleared, and
    // with sign-out on, the sign-in screen.
    void closedAdvanceNotCompleted_data()
    {
        QTest::addColumn<bool>("logout");
        QTest::addColumn<bool>("narrow");
        QTest::addColumn<QStringList>("events");
        // The panel is modal in all three rows. On a wide window its sheet stays open; it closes
        // on a narrow one or when sign-out follows.
        QTest::newRow("wide") << false << false << QStringList{"gate"};
        QTest::newRow("narrow") << false << true << QStringList{"gate", "closeSheet"};
        QTest::newRow("sign-out") << true << false << QStringList{"gate", "closeSheet", "login"};
    }
    void closedAdvanceNotCompleted()
    {
        QFETCH(bool, logout);
        QFETCH(bool, narrow);
        QFETCH(QStringList, events);
        // Marks the bill as one that closes an advance, which sends it to invoices/final, the path
        // that the fault below answers.
        m_data->bill()->setFinalInvoice(true);
        m_data->setPostPrintLogout(logout);
        m_dialogs->narrow = narrow;
        // The reply has status 500 but carries an invoiceResponse with a number. The receipt
        // therefore exists, and the flow has to clear the bill as after a success.
        addFault(m_session->standin, QStringLiteral("invoices/final"), "POST", 500,
                 R"({"message":"No paper","statusCode":2400,"invoiceResponse":{"invoiceNumber":"AB12CD34-AB12CD34-7",
                     "sdcDateTime":"2026-12-27T01:50:37.990Z","taxItems":[],"totalAmount":250.0}})");
        QVERIFY(run(flow(false)));
        QCOMPARE(m_dialogs->events, events);
        QVERIFY(m_data->currentInvoice().items.isEmpty());
        // The closing mark has to go together with the lines, or the next bill would be sent as
        // the closing of an advance.
        QVERIFY(!m_data->bill()->finalInvoice());
        QCOMPARE(openLayers(), 0);
    }

    // A cloud register with the PDF printer hands the receipt to the print dialog, after
    // the modal panel closed; with sign-out on it does not.
    void cloudPdfReceipt_data()
    {
        QTest::addColumn<bool>("logout");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("printed") << false << QStringList{"gate", "closeSheet", "printPdf:%PDF-"};
        QTest::newRow("sign-out instead") << true << QStringList{"gate", "closeSheet", "login"};
    }
    void cloudPdfReceipt()
    {
        QFETCH(bool, logout);
        QFETCH(QStringList, events);
        EnvConfig::setForTests({{QStringLiteral("API_KEY"), kApiKey},
                                {QStringLiteral("SN"), QStringLiteral("DEMO0001")},
                                {QStringLiteral("MW_API_URL"), m_session->standin.baseUrl().toString()},
                                {QStringLiteral("CLOUD"), QStringLiteral("true")}});
        m_data->setDeviceSettings(Json{{"printerName", "PDF"}, {"printerType", "EscPos"}});
        // Confirms the setup first: if these settings did not amount to a cloud PDF printer, the
        // rows below would test an ordinary receipt.
        QVERIFY(m_data->device()->isCloudPdfPrinter());
        m_data->setPostPrintLogout(logout);
        QVERIFY(run(flow(false)));
        QCOMPARE(m_dialogs->events, events);
        QCOMPARE(receipts(), 1);
    }

    // A second press while the fiscal call waits sends nothing more.
    void secondPressWhileRunning()
    {
        StandinFault slow;
        slow.path = QStringLiteral("invoices");
        slow.method = "POST";
        // The delay holds the fiscal call open long enough for the next two presses to arrive
        // while the flow is running.
        slow.delayMs = 300;
        m_session->standin.addFault(slow);
        PrintFlow *f = flow(true);
        QSignalSpy running(f, &BillActions::runningChanged);
        f->printPressed(true);
        QVERIFY(f->isRunning());
        f->printPressed(true);
        f->sendAsEmail();
        QTRY_VERIFY_WITH_TIMEOUT(!f->isRunning(), 20000);
        QCOMPARE(issuingRequests(), 1);
        QCOMPARE(receipts(), 1);
        // One "gate" and no "email": the later presses are dropped before they ask anything.
        QCOMPARE(m_dialogs->events, QStringList{"gate"});
        // Two changes, on and off. A repeated press must not report a second start.
        QCOMPARE(running.size(), 2);
    }

    // The panel goes away while the fiscal call waits: the flow stops there, the overlay
    // does not stay behind and the waiting dialog's handle goes with the panel.
    void panelGoneDuringTheFiscalCall()
    {
        m_data->bill()->replace(bill({pay(PaymentType::Card, 250)}));
        m_prefs.setString(QStringLiteral("prefPtEnabled"), QStringLiteral("enabled"));
        StandinFault slow;
        slow.path = QStringLiteral("invoices");
        slow.method = "POST";
        slow.delayMs = 300;
        m_session->standin.addFault(slow);
        QPointer<PrintFlow> f = flow(false);
        f->printPressed(true);
        // Waits until the flow is past its checks, so that the panel is deleted during the fiscal
        // step and not before it.
        QTRY_VERIFY(m_dialogs->events.contains(QStringLiteral("cardWaiting")));
        QCOMPARE(openLayers(), 1); // the overlay
        delete m_panel;
        // The flow is the panel's child and is gone as soon as the delete returns. What still runs
        // afterwards must not rely on it.
        QVERIFY(!f);
        // The request already sent is still carried out and its receipt enters the journal. The
        // issuing object belongs to the test and not to the panel, so it can finish.
        QTRY_COMPARE_WITH_TIMEOUT(receipts(), 1, 20000);
        QTRY_VERIFY(!m_issuing->isRunning());
        QCOMPARE(openLayers(), 0);
        // No closeWaiting and no closeSheet: after the panel is gone the flow makes no further
        // call to its dialogs.
        QCOMPARE(m_dialogs->events, (QStringList{"gate", "cardWaiting"}));
    }

    // A gateway reply that cannot be read is a refusal: the overlay goes, the bill stays, and
    // the cashier reads the translated error, never the page.
    void unreadableGatewayReply()
    {
        Fixture fixture{m_session->standin, *m_data, m_prefs, *m_dialogs};
        instantPayment(fixture, false);
        // Status 200 with a page instead of JSON: the request itself succeeds and only reading the
        // reply fails.
        addFault(m_session->standin, QStringLiteral("zelp/payment"), "POST", 200, "<html>busy</html>");
        QVERIFY(run(flow(true)));
        // The two events are the version gate and the error; no waiting dialog may open for a
        // payment that is not known to have started.
        QCOMPARE(m_dialogs->events.size(), 2);
        QCOMPARE(m_dialogs->events.last(), QStringLiteral("gatewayError:Error:\n\n") + trKey("ipsStartUnknown"));
        QCOMPARE(m_data->currentInvoice().items.size(), 2);
        QCOMPARE(receipts(), 0);
        QCOMPARE(openLayers(), 0);
    }

    // The gateway's QR code and amount reach the waiting dialog unchanged; the receipt
    // request carries the gateway transaction.
    void instantPaymentCarriesTheTransaction()
    {
        Fixture fixture{m_session->standin, *m_data, m_prefs, *m_dialogs};
        instantPayment(fixture, false);
        QVERIFY(run(flow(true)));
        QVERIFY(m_dialogs->lastReply.started());
        QCOMPARE(m_dialogs->lastReply.transactionPublic->id, QStringLiteral("IPS-000001"));
        QCOMPARE(m_dialogs->lastReply.transactionPublic->amount, 250.0);
        // The field is optional, so its presence is tested before its content.
        QVERIFY(m_dialogs->lastReply.ipsQrCodeBase64 && !m_dialogs->lastReply.ipsQrCodeBase64->isEmpty());
        // Collected over all requests, since the fiscal call is just one of several in the log; a
        // single match is enough.
        bool carried = false;
        for (const StandinRequest &r : m_session->standin.receivedRequests())
            carried |= r.path == u"invoices" && r.body.contains("IPS-000001");
        QVERIFY(carried);
    }

    // A press while the outcome of the bill's receipt is unknown asks nothing and starts no
    // payment: no version gate, no payment dialog, no new gateway transaction; the issuing
    // settles the request it holds, by print or by e-mail alike.
    void pressWhileTheOutcomeIsUnknownOnlySettles_data()
    {
        QTest::addColumn<bool>("byEmail");
        QTest::newRow("print") << false;
        QTest::newRow("e-mail") << true;
    }
    void pressWhileTheOutcomeIsUnknownOnlySettles()
    {
        QFETCH(bool, byEmail);
        Fixture fixture{m_session->standin, *m_data, m_prefs, *m_dialogs};
        instantPayment(fixture, false);
        StandinFault lost;
        lost.path = QStringLiteral("invoices");
        lost.method = "POST";
        lost.status = 503;
        // The connection is dropped instead of answered, so the register cannot tell whether the
        // receipt was made. The issuing keeps the request as unconfirmed.
        lost.drop = true;
        m_session->standin.addFault(lost);
        PrintFlow *f = flow(true);
        QVERIFY(run(f));
        QVERIFY(m_issuing->hasUnconfirmed());
        // The first press started a payment and cancelled it again, because no receipt was
        // confirmed for it. The same list is compared after the second press to show that nothing
        // was added.
        QCOMPARE(gatewayRequests(), (QStringList{kPaymentRequest, kCancelFirst}));
        // Cleared so that the check further down sees the events of the second press alone.
        m_dialogs->events.clear();

        if (byEmail)
            f->sendAsEmail();
        else
            f->printPressed(true);
        QVERIFY(QTest::qWaitFor([f] { return !f->isRunning(); }, 20000));
        // The same request again; its gateway transaction was cancelled, so it is refused.
        QCOMPARE(m_dialogs->events, QStringList());
        QCOMPARE(gatewayRequests(), (QStringList{kPaymentRequest, kCancelFirst}));
        // One request from each press. The second answer is definite, so the held request is
        // released even though no receipt results.
        QCOMPARE(issuingRequests(), 2);
        QVERIFY(!m_issuing->hasUnconfirmed());
        QCOMPARE(receipts(), 0);
        QCOMPARE(openLayers(), 0);
    }
};

QTEST_MAIN(TstPrintFlow)
#include "tst_print_flow.moc"
