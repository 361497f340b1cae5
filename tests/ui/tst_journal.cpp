// The fiscal journal against the stand-in: the list of a filled journal, every receipt
// action through the program's one issuing routine, the rights they need, saving, the
// verification link, the view options, the remote search and the sent e-mails.
#include "core/pos_mw_test_support.h"
#include "support/scripted_ui_bridge.h"
#include "support/test_support.h"

#include "core/localization/localization.h"
#include "core/middleware/pos_mw_utils.h"
#include "core/platform/share_utils.h"
#include "core/prefs/preference_keys.h"
#include "core/prefs/preferences.h"
#include "core/services/bill_issuing.h"
#include "core/services/data_service.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/models/journal_list_model.h"
#include "ui/screens/html_view_page.h"
#include "ui/widgets/transactions/invoice_view_options.h"
#include "ui/widgets/transactions/number_search.h"
#include "ui/widgets/transactions/preview_utils.h"
#include "ui/widgets/transactions/receipt_preview.h"
#include "ui/widgets/transactions/remote_invoice_search.h"
#include "ui/widgets/transactions/sent_emails_section.h"
#include "ui/widgets/transactions/transaction_list.h"

#include <QDesktopServices>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace pos_mw_testing;
namespace mw = PosMwUtils;

namespace {

// The URLs handed to the system's browser.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // Filled in the order the links arrive; the test checks only how many there are.
    QList<QUrl> opened;
public Q_SLOTS:
    // QDesktopServices calls this by the name "open" through the meta-object system, so it has to
    // stay a slot taking one QUrl.
    void open(const QUrl &url) { opened.append(url); }
};

// Closes every alert as soon as it shows, while it lives.
class AlertCloser
{
public:
    // An alert waits for a click that no test gives, so this polls every top-level window each 20
    // ms and presses its alertOk button. It works only while an event loop turns, which the
    // waiting helpers see to.
    AlertCloser()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [] {
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (auto *ok = widget->findChild<QPushButton *>(QStringLiteral("alertOk")))
                    ok->click();
        });
        m_timer.start(20);
    }

private:
    // Owned by value, so the polling ends with the scope of the closer and a later alert is left
    // alone.
    QTimer m_timer;
};

// The admin flag stands in for single rights: a test that wants a refusal signs this cashier out
// instead of taking rights away.
Cashier everyRight()
{
    Cashier cashier;
    cashier.id = 1;
    cashier.name = QStringLiteral("Јелена Јовановић");
    cashier.isAdmin = true;
    return cashier;
}

// Expects a complete journal entry: at() throws when either key is missing.
QString numberOf(const Json &entry)
{
    return QString::fromStdString(entry.at("invoiceResponse").at("invoiceNumber").get<std::string>());
}

// A missing key and a value that is not a string both give an empty text, so a comparison fails
// with a readable message instead of an exception.
QString text(const Json &object, const char *key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

} // namespace

class TestJournal : public QObject
{
    Q_OBJECT

    std::unique_ptr<StandinSession> m_session;
    // The one member that init does not build anew; it outlives every DataService that is given
    // its address, and init empties it instead.
    MemoryPreferences m_prefs;
    // Not owned here: install takes the unique_ptr and hands back this pointer, which init renews
    // for every test.
    DataService *m_data = nullptr;
    // m_issuing keeps a raw pointer to this bridge, so the bridge has to be built before it and
    // destroyed after it.
    std::unique_ptr<ScriptedUiBridge> m_ui;
    std::unique_ptr<BillIssuing> m_issuing;
    std::unique_ptr<QWidget> m_window;

    // Hands out plain pointers without ownership; whatever is built from them must be gone before
    // cleanup resets m_issuing.
    JournalParts parts()
    {
        JournalParts out;
        out.state = m_data;
        out.issuing = m_issuing.get();
        return out;
    }

    MwStandin &standin() { return m_session->standin; }
    // A reference to the live list, not a snapshot: tests store its size before an action and read
    // it again afterwards. A reference to an entry should not be kept across another issue, since
    // appending may move the entries.
    const QList<Json> &journal() { return standin().state().journal; }

    // Fiscalises that many receipts through the control route; their numbers.
    QStringList fill(int receipts, int remote = 0, const QString &certificateTin = {})
    {
        // The default call asks for receipts of this register only; remote and certificateTin
        // serve the remote search test.
        Json body{{"receipts", receipts}, {"days", 3}, {"remote", remote}};
        if (!certificateTin.isEmpty())
            body["certificateTin"] = certificateTin.toStdString();
        const HttpResponse reply = QCoro::waitFor(HttpUtils::postFromApi(mw::url(QStringLiteral("__control/journal")), body));
        // This helper returns a value, so QVERIFY, which leaves with a bare return, cannot be
        // used. Nothing after a refused fill would make sense, so the whole run stops.
        if (reply.status != 200)
            qFatal("journal refused: %s", qPrintable(reply.text()));
        const Json answer = Json::parse(reply.text().toStdString());
        QStringList numbers;
        for (const Json &number : answer.at("receipts"))
            numbers << QString::fromStdString(number.get<std::string>());
        return numbers;
    }

    // The first journal entry of that kind.
    TransactionResponse entryOf(const char *invoiceType, const char *transactionType = "Sale")
    {
        for (const Json &entry : journal()) {
            const Json &request = entry.at("invoiceRequest");
            if (text(request, "invoiceType") == QLatin1String(invoiceType)
                && text(request, "transactionType") == QLatin1String(transactionType))
                return valueOf(mw::getTransaction(numberOf(entry)));
        }
        // qFatal does not return, which is why no value follows. A test therefore has to fill
        // enough receipts for its kind to occur: those that need an Advance fill 10.
        qFatal("no %s %s in the journal", invoiceType, transactionType);
    }

    // Runs one menu action to its end. An action that is refused or fails in an expected way must
    // finish without throwing, because any exception is turned into a test failure here.
    void run(const QString &key, const TransactionResponse &receipt)
    {
        // Lives on this stack frame; outcome waits for the task, so the object is still there when
        // the action finishes.
        PreviewUtils utils(parts());
        const auto done = outcome(utils.onMenuOptionSelected(m_window.get(), key, receipt, {}));
        if (done.error) {
            try {
                // Rethrown only to reach the message. QFAIL returns from run and not from the
                // calling test, which goes on to its own checks with the failure already recorded.
                std::rethrow_exception(done.error);
            } catch (const std::exception &error) {
                QFAIL(error.what());
            }
        }
    }

    int requestsTo(const QString &path) const { return m_session->requestsTo(path); }

private Q_SLOTS:
    void init()
    {
        m_session = std::make_unique<StandinSession>();
        timeouts::setScaleForTests(0.05);
        // The preferences are shared by all tests of this object. Without this, the layout or
        // image format one test stores would decide what the next one sees, and it has to happen
        // before the DataService is given them.
        for (const QString &key : m_prefs.keys())
            m_prefs.remove(key);
        m_data = DataService::install(std::make_unique<DataService>(&m_prefs));
        m_data->signIn(everyRight());
        m_ui = std::make_unique<ScriptedUiBridge>();
        m_issuing = std::make_unique<BillIssuing>(m_data, m_ui.get());
        m_window = std::make_unique<QWidget>();
        // Wide by default; the refund test narrows the window because its action depends on the
        // width.
        m_window->resize(900, 700);
        // Dialogs are shown over this window, so it is registered before any test can open one.
        ModalLayer::setRootWindow(m_window.get());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup()
    {
        // The order matters: the window goes first and takes its child lists, previews and forms
        // along while the objects they point to still exist. The issuing goes before the bridge it
        // uses, and the session last, so nothing alive is left without its server.
        m_window.reset();
        m_issuing.reset();
        m_ui.reset();
        m_session.reset();
    }

    void journalListShowsEveryReceiptNewestFirst()
    {
        const QStringList numbers = fill(25);
        auto *list = new TransactionList(parts(), m_window.get());
        // The spy is attached before the search starts, so the answer cannot slip by unnoticed.
        QSignalSpy answered(list, &TransactionList::answered);
        list->search(Json::object());
        QVERIFY(answered.wait());
        // An empty filter must bring all 25 receipts, so a list that stopped after a shorter first
        // page would fail here.
        QCOMPARE(list->model()->rowCount(), int(journal().size()));
        QCOMPARE(list->model()->lines().first().number(), numbers.last());
        // The new order is checked after a refresh and its answer; the first line then has to be
        // the oldest receipt instead of the newest.
        list->toggleOrder();
        list->refresh();
        QVERIFY(answered.wait());
        QCOMPARE(list->model()->lines().first().number(), numbers.first());
        const QModelIndex first = list->model()->index(0, 0);
        QVERIFY(!first.data(JournalListModel::TypesTextRole).toString().isEmpty());
        // Amounts are written with a decimal comma, as in 100,00.
        QVERIFY(first.data(JournalListModel::AmountTextRole).toString().contains(u','));
    }

    void copyIssuesACopyReferringToTheOriginal()
    {
        fill(3);
        const TransactionResponse original = entryOf("Normal");
        // Counted after the fill, so exactly one more entry means the action issued one receipt
        // and no second one.
        const qsizetype before = journal().size();
        run(QStringLiteral("copy"), original);
        QCOMPARE(journal().size(), before + 1);
        const Json &copy = journal().last().at("invoiceRequest");
        QCOMPARE(text(copy, "invoiceType"), QStringLiteral("Copy"));
        QCOMPARE(text(copy, "referentDocumentNumber"), *original.invoiceResponse.invoiceNumber);
        // The Copy bill does not stay behind.
        QVERIFY(m_data->currentInvoice().items.isEmpty());
        QCOMPARE(m_data->currentInvoice().invoiceType, InvoiceType::Normal);
    }

    void aMenuChoiceRunsToItsEndAfterThePreviewIsGone()
    {
        fill(2);
        const qsizetype before = journal().size();
        // Created with new because the test deletes it by hand while its action is still running.
        auto *preview = new ReceiptPreview(parts(), {numberOf(journal().last()), false}, std::nullopt, std::nullopt, {},
                                           m_window.get());
        QSignalSpy shown(preview, &ReceiptPreview::shown);
        QVERIFY(shown.wait());
        // Attached before the choice, since the copy may start within select itself.
        QSignalSpy running(m_issuing.get(), &BillIssuing::runningChanged);
        preview->select(QStringLiteral("copy"));
        QVERIFY(running.wait());
        delete preview; // the sheet closed under the running copy
        QVERIFY(QTest::qWaitFor([&] { return journal().size() == before + 1 && !m_issuing->isRunning(); }));
        QCOMPARE(text(journal().last().at("invoiceRequest"), "invoiceType"), QStringLiteral("Copy"));
        QVERIFY(m_data->currentInvoice().items.isEmpty());
    }

    void noActionReplacesABillBeingIssued()
    {
        fill(2);
        const TransactionResponse original = entryOf("Normal");
        Invoice bill = Invoice::newBill();
        // One loaf at 65, paid with 65 in cash, so the bill is balanced and can be issued.
        bill.items = {testing_support::billLine(QStringLiteral("Хлеб бели 500 г"), 1, 65, QStringLiteral("Е"))};
        bill.payment = {Payment{65, PaymentType::Cash}};
        m_data->bill()->replace(bill);
        // The bill's receipt is on its way while the cashier picks copy in the journal.
        m_session->fault(QStringLiteral("invoices"), "POST", std::nullopt, std::nullopt, 300);
        const qsizetype before = journal().size();
        QSignalSpy running(m_issuing.get(), &BillIssuing::runningChanged);
        auto issuingTask = m_issuing->printInvoice();
        // The coroutine may already be running when printInvoice returns; the signal has then
        // passed and waiting for another would time out, so the state is asked first.
        QVERIFY(m_issuing->isRunning() || running.wait());
        run(QStringLiteral("copy"), original);
        // Looked at before the first issue is awaited: the cashier's bill must still be the
        // current one after the copy was turned away.
        QCOMPARE(m_data->currentInvoice().items.size(), 1);
        QCOMPARE(m_data->currentInvoice().items.first().name, QStringLiteral("Хлеб бели 500 г"));
        // Awaiting the task gives its result and keeps it from outliving the test. The journal
        // then holds one new Normal receipt and no Copy.
        QCOMPARE(valueOf(std::move(issuingTask)), issuing::Result::Issued);
        QCOMPARE(journal().size(), before + 1);
        QCOMPARE(text(journal().last().at("invoiceRequest"), "invoiceType"), QStringLiteral("Normal"));
    }

    void failedCopyLeavesNoCopyBillBehind()
    {
        fill(2);
        const TransactionResponse original = entryOf("Normal");
        const HttpResponse set = QCoro::waitFor(HttpUtils::postFromApi(
            mw::url(QStringLiteral("__control/invoices")), Json{{"scenario", "pinRequired"}}));
        QCOMPARE(set.status, 200);
        const qsizetype before = journal().size();
        run(QStringLiteral("copy"), original);
        QCOMPARE(journal().size(), before);
        // The failure path has to undo everything the copy put in the bill: lines, type and the
        // reference to the original. A leftover Copy type or reference would go out with the
        // cashier's next sale.
        QVERIFY(m_data->currentInvoice().items.isEmpty());
        QVERIFY(m_data->currentInvoice().invoiceType != InvoiceType::Copy);
        QVERIFY(!m_data->currentInvoice().referentDocumentNumber);
    }

    void refundMakesARefundBillOfTheReceipt()
    {
        fill(2);
        const TransactionResponse original = entryOf("Normal");
        m_window->resize(600, 700); // narrow: no sales screen to switch to here
        run(QStringLiteral("refund"), original);
        const Invoice &bill = m_data->currentInvoice();
        QCOMPARE(bill.transactionType, TransactionType::Refund);
        QCOMPARE(bill.referentDocumentNumber, original.invoiceResponse.invoiceNumber);
        QCOMPARE(bill.items.size(), original.invoiceRequest.items.size());
        // The refund takes over lines and reference, but it is a new document, so the original's
        // time of issue must not come along.
        QVERIFY(!bill.dateAndTimeOfIssue);
    }

    void duplicateReadsTheArticlesAgain()
    {
        Invoice bill = Invoice::newBill();
        Item line = testing_support::billLine(QStringLiteral("Хлеб бели 500 г"), 2, 65, QStringLiteral("Е"));
        // The identifier ties the line to an article; the duplicate uses it to look the article up
        // again rather than trust the old receipt.
        line.articleUuid = QStringLiteral("ed4612b4-a1b3-55eb-ac15-6fbd6ed82de8");
        bill.items = {line};
        // Two at 65 make 130, the amount paid.
        bill.payment = {Payment{130, PaymentType::Cash}};
        m_data->bill()->replace(bill);
        QCOMPARE(valueOf(m_issuing->printInvoice()), issuing::Result::Issued);
        // Emptied so that the one line found later can only come from the duplicate.
        m_data->clearInvoice();
        const TransactionResponse original = valueOf(mw::getTransaction(numberOf(journal().last())));
        // Taken as a baseline because issuing the bill may have looked the article up too; only
        // the difference of one belongs to the duplicate.
        const int lookUps = requestsTo(QStringLiteral("articles/ed4612b4-a1b3-55eb-ac15-6fbd6ed82de8"));
        run(QStringLiteral("duplicate"), original);
        QCOMPARE(requestsTo(QStringLiteral("articles/ed4612b4-a1b3-55eb-ac15-6fbd6ed82de8")), lookUps + 1);
        QCOMPARE(m_data->currentInvoice().items.size(), 1);
        QCOMPARE(m_data->currentInvoice().invoiceType, InvoiceType::Normal);
        QVERIFY(!m_data->bill()->readOnly());
    }

    void advanceThenFinal()
    {
        fill(10);
        const TransactionResponse advance = entryOf("Advance");
        QVERIFY(advance.advancePaidTotalAmount);
        run(QStringLiteral("createFinal"), advance);
        QCOMPARE(m_data->currentInvoice().invoiceType, InvoiceType::Normal);
        // A final bill is an ordinary Normal sale by type. What marks it is kept beside the
        // invoice, in the bill: the final flag, the number of the last advance and the sum already
        // paid, while the referent number stays empty.
        QVERIFY(m_data->bill()->finalInvoice());
        QVERIFY(!m_data->currentInvoice().referentDocumentNumber);
        QCOMPARE(m_data->bill()->advanceLastInvoiceNumber(), advance.invoiceResponse.invoiceNumber);
        QCOMPARE(m_data->bill()->advancePaidMap()->value(QStringLiteral("advancePaid")), advance.advancePaidTotalAmount);
        QVERIFY(m_data->currentInvoice().payment.isEmpty());
        // Issued, it closes the advance.
        const qsizetype before = journal().size();
        // Issued just as createFinal left it, with no payment entered, so an empty payment list
        // must be accepted here.
        QCOMPARE(valueOf(m_issuing->printInvoice()), issuing::Result::Issued);
        QCOMPARE(journal().size(), before + 1);
        // The advance's number is stored at the top level of the journal entry, not inside its
        // invoiceRequest.
        QCOMPARE(text(journal().last(), "advanceLastInvoiceNumber"), *advance.invoiceResponse.invoiceNumber);
    }

    void nextAdvanceIsReadOnlyWithWhatRemains()
    {
        fill(10);
        const TransactionResponse advance = entryOf("Advance");
        run(QStringLiteral("createAdvance"), advance);
        QCOMPARE(m_data->currentInvoice().invoiceType, InvoiceType::Advance);
        // Unlike the final bill, a further advance names the previous one as its referent
        // document.
        QCOMPARE(m_data->currentInvoice().referentDocumentNumber, advance.invoiceResponse.invoiceNumber);
        QVERIFY(m_data->bill()->readOnly());
        QVERIFY(m_data->bill()->advanceRemaining());
    }

    void actionsThatMakeABillNeedACashier_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("copy") << "copy";
        QTest::newRow("refund") << "refund";
        QTest::newRow("duplicate") << "duplicate";
        QTest::newRow("final") << "createFinal";
        QTest::newRow("advance") << "createAdvance";
    }

    void actionsThatMakeABillNeedACashier()
    {
        QFETCH(QString, key);
        fill(10);
        // The two keys starting with "create" work on an advance receipt, the other three on a
        // normal one. With the wrong kind the action could be refused for its type, and the test
        // would say nothing about the cashier.
        const TransactionResponse receipt = entryOf(key.startsWith(u"create") ? "Advance" : "Normal");
        // Signed out only after the receipt was fetched, so what is tested is the action and not
        // the reading of the journal.
        m_data->signOut();
        const qsizetype before = journal().size();
        run(key, receipt);
        QCOMPARE(journal().size(), before);
        QVERIFY(m_data->currentInvoice().items.isEmpty());
        QCOMPARE(m_data->currentInvoice().transactionType, TransactionType::Sale);
        // The right is checked twice: run shows that the action itself refuses, and this shows
        // that the menu does not offer it either.
        PreviewUtils utils(parts());
        for (const auto &option : utils.previewOptions(receipt, false))
            QVERIFY2(option.first != key, qPrintable(option.first));
    }

    void saveWritesTheRenderingUnderItsName()
    {
        fill(1);
        QTemporaryDir dir;
        QStringList suggested;
        // Deliberately unlike the suggested name, so finding the file here shows that the
        // chooser's answer decides where it is written.
        const QString target = dir.filePath(QStringLiteral("chosen.png"));
        // Replaces the system's file dialog, which would block the test. Each call leaves the
        // suggested name in the list, so its size also tells how often the chooser was asked.
        share::setSaveFileChooser([&suggested, target](QString, QString, QString name) -> QCoro::Task<std::optional<QString>> {
            suggested << name;
            co_return target;
        });
        // The image has to be asked for in the query, as its bytes and format are what the save
        // action writes.
        PosMwUtils::TransactionQuery query;
        query.imageFormat = QStringLiteral("Png");
        const TransactionResponse receipt = valueOf(mw::getTransaction(numberOf(journal().last()), query));
        run(QStringLiteral("save"), receipt);
        QCOMPARE(suggested, QStringList{QStringLiteral("invoice-") + *receipt.invoiceResponse.invoiceNumber + QStringLiteral(".png")});
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file holds the decoded bytes, not the Base64 text they travelled in.
        QCOMPARE(file.readAll(), QByteArray::fromBase64(receipt.receiptImageBase64.toLatin1()));

        // A rendering of no known kind is never offered for saving.
        TransactionResponse odd = receipt;
        // The format becomes part of the file name, so an unknown one must stop the action before
        // the chooser: the list still has its one entry.
        odd.receiptImageFormat = QStringLiteral("exe");
        AlertCloser closer;
        run(QStringLiteral("save"), odd);
        QCOMPARE(suggested.size(), 1);
        // The chooser refers to the local list, so it is removed before that list goes out of
        // scope.
        share::setSaveFileChooser({});
    }

    void verificationLinkOpensOnlyTheSite_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opened");
        QTest::newRow("the stand-in's, on a subdomain") << "" << true;
        // The host starts with the expected name but belongs to evil.example, so a comparison by
        // prefix or by contained text would let it through. The next row has the right host and
        // the wrong scheme.
        QTest::newRow("another site") << "https://suf.purs.gov.rs.evil.example/v/?vl=1" << false;
        QTest::newRow("plain http") << "http://suf.purs.gov.rs/v/?vl=1" << false;
    }

    void verificationLinkOpensOnlyTheSite()
    {
        QFETCH(QString, link);
        QFETCH(bool, opened);
        fill(1);
        TransactionResponse receipt = valueOf(mw::getTransaction(numberOf(journal().last())));
        if (!link.isEmpty())
            receipt.invoiceResponse.verificationUrl = link;
        UrlCatcher catcher;
        // Both schemes are caught, so a plain http link opened by mistake is counted here instead
        // of starting a real browser.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
        AlertCloser closer; // a refusal is an alert
        run(QStringLiteral("pursLinkLabel"), receipt);
        // Removed before the comparison, because a failing QCOMPARE returns at once and would
        // leave the handlers pointing at a destroyed catcher.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QCOMPARE(catcher.opened.size(), opened ? 1 : 0);
    }

    void viewOptionsFetchTheRenderingAgain()
    {
        fill(1);
        // Set before the preview is built, so that its first fetch already uses them; Html lets
        // the test read layout and orientation from the page's text.
        pref::kReceiptLayoutPreview.set(m_prefs, QStringLiteral("Invoice"));
        pref::kImageFormatPreview.set(m_prefs, QStringLiteral("Html"));
        auto *preview = new ReceiptPreview(parts(), {numberOf(journal().last()), false}, std::nullopt, std::nullopt, {},
                                           m_window.get());
        QSignalSpy shown(preview, &ReceiptPreview::shown);
        QVERIFY(shown.wait());
        auto *page = preview->findChild<HtmlViewPage *>();
        QVERIFY(page);
        QVERIFY(page->html().contains(QStringLiteral("Invoice portrait 1")));
        auto *options = preview->findChild<InvoiceViewOptions *>();
        QVERIFY(options);
        options->orientationButton()->click();
        QVERIFY(shown.wait());
        // Looked up again after every fetch, since a new rendering may come with a new page and
        // the old pointer could dangle.
        page = preview->findChild<HtmlViewPage *>();
        QVERIFY(page->html().contains(QStringLiteral("Invoice landscape 1")));
        QCOMPARE(pref::kOrientationPreview.get(m_prefs), std::optional<QString>(QStringLiteral("landscape")));
        const int fetches = requestsTo(QStringLiteral("invoices/") + numberOf(journal().last()));
        preview->findChild<InvoiceViewOptions *>()->chooseLayout(1); // the layout shown: nothing
        QCOMPARE(requestsTo(QStringLiteral("invoices/") + numberOf(journal().last())), fetches);
        // Only the layout number changes; the landscape chosen before must be kept, giving
        // "Invoice landscape 2".
        preview->findChild<InvoiceViewOptions *>()->chooseLayout(2);
        QVERIFY(shown.wait());
        QVERIFY(preview->findChild<HtmlViewPage *>()->html().contains(QStringLiteral("Invoice landscape 2")));
    }

    void remoteSearchChecksTheNumberBeforeAsking_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("sent");
        // The rows break the form of two groups of eight characters and a counter, each in one
        // place. The last one is well formed once the blanks around it are cut off.
        QTest::newRow("seven characters") << "AB12CD3-EF56GH78-17" << false;
        QTest::newRow("no counter") << "AB12CD34-EF56GH78-" << false;
        QTest::newRow("a path") << "AB12CD34-EF56GH78-1/../x" << false;
        QTest::newRow("well formed, not held") << "  AB12CD34-EF56GH78-17 " << true;
    }

    void remoteSearchChecksTheNumberBeforeAsking()
    {
        QFETCH(QString, typed);
        QFETCH(bool, sent);
        auto *form = new RemoteInvoiceSearch(parts(), m_window.get());
        form->findChild<QLineEdit *>(QStringLiteral("remoteNumber"))->setText(typed);
        AlertCloser closer;
        // A number that is not held ends in an error, so outcome is used, which captures it, and
        // the test looks only at the requests.
        outcome(form->find());
        QCOMPARE(requestsTo(QStringLiteral("invoices/remote")), sent ? 1 : 0);
        // The loading state has to end on both paths, after a refused number and after a failed
        // request, or the form would stay locked.
        QVERIFY(!form->isLoading());
    }

    void remoteReceiptOpensWithoutDeliveryNote()
    {
        const QStringList numbers = fill(4, 2, QStringLiteral("RS108592775"));
        auto *form = new RemoteInvoiceSearch(parts(), m_window.get());
        QSignalSpy tin(form, &RemoteInvoiceSearch::tinLoaded);
        QVERIFY(tin.wait());
        // The certificate carries RS108592775; the form drops the two letters and keeps the
        // digits.
        QCOMPARE(form->tin(), QStringLiteral("108592775"));
        QVERIFY(!standin().state().journalEntry(numbers.last())); // not in this register's journal
        form->findChild<QLineEdit *>(QStringLiteral("remoteNumber"))->setText(numbers.last());
        outcome(form->find());
        // The preview is opened by the form and its parent is not known here, so all widgets of
        // the application are searched until one turns up.
        QVERIFY(QTest::qWaitFor([] {
            for (QWidget *widget : QApplication::allWidgets())
                if (qobject_cast<ReceiptPreview *>(widget))
                    return true;
            return false;
        }));
        ReceiptPreview *preview = nullptr;
        for (QWidget *widget : QApplication::allWidgets())
            preview = preview ? preview : qobject_cast<ReceiptPreview *>(widget);
        QStringList keys;
        for (const auto &option : preview->menu())
            keys << option.first;
        QVERIFY(keys.contains(QStringLiteral("copy")));
        // A receipt from another register can be copied, but a delivery note is not offered for
        // it.
        QVERIFY(!keys.contains(QStringLiteral("dispatch")));
    }

    void scannedCodeIsAskedAboutOnlyOnTheSite()
    {
        fill(1);
        const QString link = text(journal().last().at("invoiceResponse"), "verificationUrl");
        auto *form = new RemoteInvoiceSearch(parts(), m_window.get());
        AlertCloser closer;
        // The real link is hidden in the query of a foreign address: a check that only looks for
        // the site's name somewhere in the text would accept it.
        outcome(form->processScannedCode(QStringLiteral("https://evil.example/?u=") + link));
        QCOMPARE(requestsTo(QStringLiteral("invoices/remote/verification")), 0);
        outcome(form->processScannedCode(QStringLiteral(" ") + link + QStringLiteral(" ")));
        QCOMPARE(requestsTo(QStringLiteral("invoices/remote/verification")), 1);
        QCOMPARE(form->findChild<QLineEdit *>(QStringLiteral("remoteNumber"))->text(), numberOf(journal().last()));
        // Holds only because requestsTo compares whole paths: the verification request just
        // counted begins with the same words.
        QCOMPARE(requestsTo(QStringLiteral("invoices/remote")), 0); // filled, not searched
    }

    void searchFormStartsFromTheLastReceiptAndTheFilter()
    {
        const QStringList numbers = fill(2);
        // Cuts after the last dash and keeps it: AB12CD34-EF56GH78-17 gives AB12CD34-EF56GH78-, so
        // only the counter is left to type.
        const QString prefix = numbers.last().left(numbers.last().lastIndexOf(u'-') + 1);
        auto *untouched = new NumberSearch(parts(), std::nullopt, {}, m_window.get());
        QSignalSpy ready(untouched, &NumberSearch::setUpDone);
        QVERIFY(ready.wait());
        Json map = untouched->searchMap();
        QCOMPARE(map["invoiceNumber"], Json(prefix.toStdString()));
        QCOMPARE(map["referentDocumentNumber"], Json(prefix.toStdString()));
        // Without a typed value no buyer code is sent, although one is preselected.
        QCOMPARE(map["buyerId"], Json(""));
        QCOMPARE(map["paymentTypes"].size(), std::size_t(7));
        for (const char *list : {"invoiceTypes", "transactionTypes", "paymentTypes"})
            for (const Json &entry : map[list])
                QVERIFY(entry["isChecked"].get<bool>());
        untouched->findChild<QLineEdit *>(QStringLiteral("searchBuyerValue"))->setText(QStringLiteral(" 123 "));
        // Code and value are joined by a colon after the blanks are cut, so " 123 " under the
        // preselected code becomes 10:123.
        QCOMPARE(untouched->searchMap()["buyerId"], Json("10:123"));
        untouched->chooseBuyerCode(12);
        untouched->findChild<QLineEdit *>(QStringLiteral("searchBuyerValue"))->setText(QStringLiteral("123"));
        QCOMPARE(untouched->searchMap()["buyerId"], Json("12:123"));

        // The filter mixes the cases refilling must handle: dates and an amount to be reformatted,
        // explicit nulls, and keys such as paymentTypes that are absent.
        const Json filter = Json::parse(R"({"fromDate": "2026-12-01", "toDate": "2026-12-03", "amountFrom": 100,
            "amountTo": null, "invoiceTypes": ["Normal", "Advance"], "referentDocumentNumber": null})");
        auto *refilled = new NumberSearch(parts(), filter, {}, m_window.get());
        QSignalSpy again(refilled, &NumberSearch::setUpDone);
        QVERIFY(again.wait());
        map = refilled->searchMap();
        QCOMPARE(map["dateRange"], Json("01.12.2026 - 03.12.2026"));
        // The number 100 comes back as the text a cashier would type, with a comma and two
        // decimals, while a null amount gives an empty field.
        QCOMPARE(map["amountFrom"], Json("100,00"));
        QCOMPARE(map["amountTo"], Json(""));
        QCOMPARE(map["referentDocumentNumber"], Json(prefix.toStdString())); // none stored: the prefix stays
        QStringList ticked;
        // The list still holds the other types; only their isChecked flag is off.
        for (const Json &entry : map["invoiceTypes"])
            if (entry["isChecked"].get<bool>())
                ticked << QString::fromStdString(entry["value"].get<std::string>());
        QCOMPARE(ticked, (QStringList{QStringLiteral("Normal"), QStringLiteral("Advance")}));
    }

    void searchMapOpensOneReceiptOrSearches_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("path"); // the one request it makes; empty: none
        // The star stands for a number that exists only after the test has filled its own journal;
        // the test puts it into both columns.
        QTest::newRow("whole number: the receipt") << "*" << "invoices/*";
        QTest::newRow("prefix only: a search") << "K7MQ2X9D-K7MQ2X9D-" << "invoices/search";
        QTest::newRow("a path: nothing sent") << "K7MQ2X9D-..%2F-1" << "";
        QTest::newRow("a query: nothing sent") << "K7MQ2X9D-K7MQ2X9D-1?print=true" << "";
    }

    void searchMapOpensOneReceiptOrSearches()
    {
        QFETCH(QString, number);
        QFETCH(QString, path);
        const QStringList numbers = fill(2);
        if (number == u"*")
            number = numbers.last();
        path.replace(u'*', numbers.last());
        pref::kImageFormatPreview.set(m_prefs, QStringLiteral("Png"));
        auto *list = new TransactionList(parts(), m_window.get());
        QSignalSpy answered(list, &TransactionList::answered);
        QVERIFY(answered.wait()); // today's journal, loaded at the start
        // Used as an offset into the log, so requests from filling and from the first load are
        // left out.
        const qsizetype before = m_session->standin.receivedRequests().size();
        Json map = Json::object();
        map["invoiceNumber"] = number.toStdString();
        // The rows with a malformed number may end in an error; what counts is that nothing was
        // sent.
        outcome(list->applySearchMap(map));
        // Only the search reloads the list, so only that row has an answer to wait for.
        if (path == u"invoices/search")
            QVERIFY(answered.wait());
        const QList<StandinRequest> after = m_session->standin.receivedRequests().mid(before);
        QStringList paths;
        // An opened receipt also asks for its sent e-mails, which says nothing about the route the
        // search took.
        for (const StandinRequest &request : after)
            if (!request.path.startsWith(u"email-log"))
                paths << request.path;
        QCOMPARE(paths, path.isEmpty() ? QStringList() : QStringList{path});
    }

    void sentEmailsShowTheClockAsWritten_data()
    {
        QTest::addColumn<QString>("sentAt");
        QTest::addColumn<QString>("shown");
        QTest::newRow("UTC") << "2026-12-01T10:15:00Z" << "01.12.2026 10:15";
        // The offset is not applied: 10:15 at +05:00 stays 10:15 and does not become 05:15.
        // Seconds and fractions are dropped in the next row, and a text that is no date is shown
        // unchanged.
        QTest::newRow("with an offset") << "2026-12-01T10:15:00+05:00" << "01.12.2026 10:15";
        QTest::newRow("no zone") << "2026-12-01T10:15:30.123" << "01.12.2026 10:15";
        QTest::newRow("not a date") << "yesterday" << "yesterday";
    }

    void sentEmailsShowTheClockAsWritten()
    {
        QFETCH(QString, sentAt);
        QFETCH(QString, shown);
        QCOMPARE(SentEmailsSection::sentAtText(sentAt), shown);
    }

    void sentEmailsOfACopyByEmailShowUnderTheReceipt()
    {
        fill(1);
        const TransactionResponse original = entryOf("Normal");
        // The e-mail copy, as its dialog's confirmation starts it.
        m_data->clearInvoice();
        // Cleared first, then copied, then addressed: the address belongs to the Copy bill and has
        // to be set after copyInvoice has made it.
        m_data->copyInvoice(original);
        m_data->setInvoiceEmail(QStringLiteral("kupac@primer.rs"));
        QCOMPARE(valueOf(m_issuing->printInvoice(true)), issuing::Result::Issued);
        const QString copyNumber = numberOf(journal().last());
        // Asked with the copy's number, since that is the document that was mailed, not the
        // original.
        auto *section = new SentEmailsSection(copyNumber, m_window.get());
        QSignalSpy loaded(section, &SentEmailsSection::loaded);
        QVERIFY(loaded.wait());
        QCOMPARE(section->entries().size(), 1);
        QCOMPARE(section->entries().first().recipient, std::optional<QString>(QStringLiteral("kupac@primer.rs")));
        // Without a number there is nothing to ask for, so the section is hidden and not loading
        // straight after construction, with no signal to wait for.
        auto *empty = new SentEmailsSection(QString(), m_window.get());
        QVERIFY(!empty->isLoading());
        QVERIFY(empty->isHidden());
    }
};

// Supplies main with an application object and runs each private slot, with init and cleanup
// around every data row. The moc file is included below because the Q_OBJECT classes are defined
// in this source file.
QTEST_MAIN(TestJournal)
#include "tst_journal.moc"
