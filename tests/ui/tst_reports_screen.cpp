// The reports screen against the stand-in: a report aborted while its progress runs ends
// without a word, a failing one says so, narrow windows show the image and wide ones the
// PDF, the transactions spreadsheet is reported saved only once written, and the cash
// summary's actions change what the card shows next.
#include "core/localization/localization.h"
#include "core/middleware/pos_mw_utils.h"
#include "core/middleware/ws_utils.h"
#include "core/platform/async_utils.h"
#include "core/platform/share_utils.h"
#include "core/services/data_service.h"
#include "core/text/number_texts.h"
#include "support/dialog_test_case.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/dialogs/report_progress_dialog.h"
#include "ui/layouts/adaptive_layout_route.h"
#include "ui/screens/pdf_view_page.h"
#include "ui/screens/reports/cash_data.h"
#include "ui/screens/reports/email_log.h"
#include "ui/models/email_log_model.h"
#include "ui/screens/reports/financial_params.h"
#include "ui/screens/reports/print_params.h"
#include "ui/widgets/primitives/field_frame.h"
#include "ui/screens/reports/report_preview.h"
#include "ui/screens/reports/reports_screen.h"
#include "ui/widgets/primitives/kit_button.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

using namespace report_rules;
using Kind = ScriptedUiBridge::Kind;
using pos_mw_testing::valueOf;

namespace {

// The cashier that init() signs in, so the expectations below hold for an administrator with the
// default access rights.
Cashier admin()
{
    Cashier c;
    c.name = QStringLiteral("Марко");
    c.isAdmin = true;
    c.accessRights = Cashier::getDefaultAccessRights();
    return c;
}

// The save-file dialog's answer for the next save.
std::optional<QString> g_savePath;

// Ignores the three arguments and answers at once with whatever g_savePath holds when it is
// called, so a test must set the path before it starts the report. An empty optional plays the
// user cancelling the dialog. The value outlives a test, hence each test that saves sets its own.
QCoro::Task<std::optional<QString>> scriptedChooser(QString, QString, QString)
{
    co_return g_savePath;
}

} // namespace

class TstReportsScreen : public DialogTestCase
{
    Q_OBJECT

    QPointer<Reports> m_reports;

    // The layout is a static flag, not derived from the window's width, and it is set before the
    // screen is built so that the constructor already sees it. The result belongs to m_window but
    // is also held in m_reports, which lets cleanup() delete it early and turns null if the window
    // goes first.
    Reports *open(bool large)
    {
        AdaptiveLayoutRoute::setLarge(large);
        AdaptiveLayoutRoute::setSelectedMenu(2);
        m_reports = new Reports(ds, false, {}, m_window.get());
        m_reports->resize(m_window->size());
        m_reports->show();
        return m_reports;
    }
    // Counts exact matches of path and method, each comparison adding 0 or 1. The query string is
    // kept apart from the path, so a request with parameters still matches its bare path.
    int requestsTo(const QString &path, const QByteArray &method = "POST") const
    {
        int n = 0;
        for (const StandinRequest &r : m_session->standin.receivedRequests())
            n += r.path == path && r.method == method;
        return n;
    }
    QList<ScriptedUiBridge::Request> alerts() const { return m_ui->requests(Kind::Alert); }
    // Reads the cash total past the card, giving the cash test a figure to hold against the card's
    // text and a way to see that a refused withdrawal changed nothing.
    double standinCash() const
    {
        return valueOf(PosMwUtils::getSummary()).at("totalCash").get<double>();
    }

private Q_SLOTS:
    // The dialog fixture comes first because the sign-in and the window rely on it. The socket
    // comes up some time after connect(), so the wait keeps a test from starting a report before
    // it is connected.
    void init()
    {
        setUpDialogs();
        ds->signIn(admin());
        WsUtils::instance()->connect();
        QTRY_VERIFY(WsUtils::instance()->connected());
        share::setSaveFileChooser(scriptedChooser);
    }
    // The screen goes before the fixture it uses is torn down; deleting a null m_reports is
    // harmless for tests that never called open(). The route history, the layout flag and the
    // chooser are process-wide and would otherwise leak into the next test. A new WsUtils replaces
    // the connected one, so the next init() connects from scratch.
    void cleanup()
    {
        delete m_reports;
        AdaptiveLayoutRoute::cleanHistory();
        AdaptiveLayoutRoute::setLarge(false);
        share::setSaveFileChooser({});
        WsUtils::install(std::make_unique<WsUtils>());
        tearDownDialogs();
    }

    void listShowsTheAllowedKindsAndGroups()
    {
        Reports *reports = open(false);
        auto *model = qobject_cast<QStandardItemModel *>(reports->findChild<QTreeView *>("reportList")->model());
        QVERIFY(model);
        QCOMPARE(model->rowCount(), 11); // eight kinds, two groups, the e-mail log
        QCOMPARE(model->item(8)->text(), l10n::tr(QStringLiteral("advanceReceiptsReport")));
        // The model's rowCount() counts top-level rows only, so the two children of this group are
        // not part of the 11 above.
        QCOMPARE(model->item(8)->rowCount(), 2);
        QVERIFY(reports->findChild<CashData *>("cashDataCard"));
    }

    // The two rows differ in the way in: the first kind starts running straight from
    // getReportParams(), the second first shows a PrintParams form that has to be confirmed.
    void abortWhileTheProgressRunsEndsSilently_data()
    {
        QTest::addColumn<int>("number");
        QTest::newRow("started at once") << kind::kOverview;
        QTest::newRow("from its form: the form closes too") << kind::kDaily;
    }
    void abortWhileTheProgressRunsEndsSilently()
    {
        QFETCH(int, number);
        // Stretches the report's run so that the dialog can appear, a first step can arrive and
        // the abort can be clicked before the report would end by itself.
        m_session->standin.state().operations["reportRunMs"] = 5000;
        Reports *reports = open(false);
        QSignalSpy finished(reports, &Reports::reportFinished);
        reports->getReportParams(number, QStringLiteral("Извештај"));
        if (number == kind::kDaily) {
            PrintParams *form = nullptr;
            // The assignment sits inside the macro on purpose: the lookup is repeated on every
            // poll until the form exists, and the pointer found last is the one used below.
            QTRY_VERIFY((form = m_window->findChild<PrintParams *>()));
            QTest::mouseClick(form->findChild<KitButton *>("paramsConfirm"), Qt::LeftButton);
        }
        ReportProgressDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = m_window->findChild<ReportProgressDialog *>()));
        // Pushed while the report runs, before any answer.
        QTRY_VERIFY(dialog->progress().current >= 1);
        QTest::mouseClick(dialog->findChild<KitButton *>("reportAbort"), Qt::LeftButton);
        // The end of the report is awaited first, so the plain checks on alerts and preview look
        // at the settled outcome. Layers and form may close a little later and are therefore
        // polled. In the first row no form was ever opened, so the last check holds trivially
        // there.
        QTRY_COMPARE(finished.size(), 1);
        QVERIFY(alerts().isEmpty());
        QVERIFY(!m_window->findChild<ReportPreview *>());
        QTRY_VERIFY(ModalLayer::layersOf(m_window.get()).isEmpty());
        QTRY_VERIFY(!m_window->findChild<PrintParams *>());
    }

    // The same malformed address is refused when sending and ignored when saving, which shows that
    // validation belongs to the send button and not to the field.
    void transactionsFormHandsBackWhatWasChosen_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("submitted");
        QTest::addColumn<QString>("email"); // "-" for none
        QTest::newRow("send: trimmed address") << " vlasnik@radnja.rs " << "paramsSendToEmail" << true << "vlasnik@radnja.rs";
        QTest::newRow("send: malformed address refused") << "vlasnik@" << "paramsSendToEmail" << false << "-";
        QTest::newRow("save: the address does not matter") << "vlasnik@" << "paramsSaveToFile" << true << "-";
    }
    void transactionsFormHandsBackWhatWasChosen()
    {
        QFETCH(QString, typed);
        QFETCH(QString, button);
        QFETCH(bool, submitted);
        QFETCH(QString, email);
        std::optional<ReportParams> handed;
        PrintParams::Options options;
        options.isTransactions = true;
        // Fills handed during the click itself, which is why the result is compared right after
        // mouseClick() without waiting. The optional stays empty when the form refuses, and that
        // is how a refusal is recognised.
        options.onSubmit = [&handed](ReportParams params) { handed = params; };
        auto *form = new PrintParams(ds, options, m_window.get());
        form->show();
        auto *field = form->findChild<QLineEdit *>("paramsEmail");
        field->setText(typed);
        QTest::mouseClick(form->findChild<QWidget *>(button), Qt::LeftButton);
        QCOMPARE(handed.has_value(), submitted);
        if (submitted) {
            QCOMPARE(handed->email.value_or(QStringLiteral("-")), email);
            QCOMPARE(handed->fromDate, QDate::currentDate().toString(Qt::ISODate));
            QCOMPARE(handed->toDate, handed->fromDate);
            // Normal and Advance ticked at the start.
            const Json body = reportBody(kind::kTransactions, *handed, {});
            QCOMPARE(body["invoiceTypes"], Json::parse(R"(["Normal","Advance"])"));
            // Kept as typed, blanks and all.
            QCOMPARE(m_prefs->getString(QStringLiteral("lastSendEmailAdr")), std::optional(typed));
        } else {
            // A refusal is shown at the field, and onSubmit is not called.
            QVERIFY(!form->findChild<FieldFrame *>("paramsEmailFrame")->errorText().isEmpty());
        }
        delete form;
    }

    void failingReportSaysSo()
    {
        // The fault carries a message of its own, and the alert must repeat that text word for
        // word under the general error title.
        m_session->fault(QStringLiteral("financial/report/summary"), "POST", 500,
                         QByteArray(R"({"message":"Štampač nije spreman","statusCode":500})"));
        Reports *reports = open(false);
        QSignalSpy finished(reports, &Reports::reportFinished);
        reports->getReportParams(kind::kOverview, QStringLiteral("Пресек стања"));
        // reportFinished is emitted for a failed report as well, so it serves as the point after
        // which the alert can be counted.
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(alerts().size(), 1);
        QCOMPARE(alerts().first().alert.title, std::optional(l10n::tr(QStringLiteral("error"))));
        QCOMPARE(alerts().first().text, QStringLiteral("Štampač nije spreman"));
        QVERIFY(!m_window->findChild<ReportPreview *>());
    }

    void narrowShowsTheImageWideThePdf_data()
    {
        QTest::addColumn<bool>("large");
        QTest::addColumn<QString>("format");
        QTest::newRow("narrow") << false << "png";
        QTest::newRow("wide") << true << "pdf";
    }
    // The report is the same in both rows; only the layout flag differs. It decides the format
    // asked for and where the result goes: a ReportPreview inside the window when narrow, a
    // PdfViewPage at the end of the route history when wide.
    void narrowShowsTheImageWideThePdf()
    {
        QFETCH(bool, large);
        QFETCH(QString, format);
        Reports *reports = open(large);
        QSignalSpy finished(reports, &Reports::reportFinished);
        reports->getReportParams(kind::kInventoryAll, QStringLiteral("Сви артикли"));
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(m_session->lastBody()["format"], Json(format.toStdString()));
        QVERIFY(alerts().isEmpty());
        if (large) {
            QTRY_VERIFY(!AdaptiveLayoutRoute::history().isEmpty());
            // The cast gives null if the last page is of another type or already gone, hence the
            // check before it is used.
            auto *pdf = qobject_cast<PdfViewPage *>(AdaptiveLayoutRoute::history().last().page.data());
            QVERIFY(pdf);
            QVERIFY(pdf->isReadable());
        } else {
            QTRY_VERIFY(m_window->findChild<ReportPreview *>());
            const QLabel *image = m_window->findChild<ReportPreview *>()->findChild<QLabel *>("reportImage");
            // A null pixmap would mean that the preview opened without a decoded image.
            QVERIFY(!image->pixmap().isNull());
        }
    }

    void spreadsheetIsReportedSavedOnlyOnceWritten_data()
    {
        QTest::addColumn<QString>("answer"); // "cancel", "unwritable" or "file"
        QTest::addColumn<QString>("alertTitle");
        QTest::newRow("cancelled: nothing said") << "cancel" << "";
        QTest::newRow("cannot be written") << "unwritable" << "error";
        QTest::newRow("written") << "file" << "success";
    }
    void spreadsheetIsReportedSavedOnlyOnceWritten()
    {
        QFETCH(QString, answer);
        QFETCH(QString, alertTitle);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("promet.xlsx"));
        // Anything other than "cancel" or "file" gets a path in a directory that does not exist.
        // Opening that file fails whatever the permissions of the user running the tests.
        g_savePath = answer == u"cancel"   ? std::nullopt
                     : answer == u"file" ? std::optional(path)
                                         : std::optional(folder.filePath(QStringLiteral("no/such/dir/x.xlsx")));
        Reports *reports = open(false);
        QSignalSpy finished(reports, &Reports::reportFinished);
        ReportParams params;
        params.fromDate = params.toDate = QStringLiteral("2024-03-01");
        params.invoiceTypes = defaultInvoiceTypes();
        // Calls getReport() directly with ready parameters, skipping the form. The coroutine runs
        // detached, so reportFinished is the only sign here that saving has ended too.
        async::startDetached(reports->getReport(kind::kTransactions, params, {}), QStringLiteral("Report"));
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(m_session->lastBody()["email"], Json(nullptr));
        if (alertTitle.isEmpty()) {
            QVERIFY(alerts().isEmpty());
        } else {
            QCOMPARE(alerts().size(), 1);
            QCOMPARE(alerts().first().alert.title, std::optional(l10n::tr(alertTitle)));
        }
        // Checked for all three answers: promet.xlsx may exist only when it was the path chosen.
        QCOMPARE(QFile::exists(path), answer == u"file");
        if (answer == u"file") {
            QCOMPARE(alerts().first().text, l10n::tr(QStringLiteral("reportSaved")));
            QFile written(path);
            QVERIFY(written.open(QIODevice::ReadOnly));
            QVERIFY(QString::fromUtf8(written.readAll()).startsWith(QStringLiteral("Трансакције")));
        }
    }

    void emailLogAsksForTodayAndFollowsTheSort()
    {
        AdaptiveLayoutRoute::setLarge(false);
        auto *log = new EmailLog(ds, m_window.get());
        log->show();
        // The log starts its first load by itself. The spy may be attached after show() because
        // the answer arrives only once the event loop runs.
        QSignalSpy finished(log, &EmailLog::loadFinished);
        QTRY_COMPARE(finished.size(), 1);
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        QCOMPARE(m_session->lastTarget(),
                 QStringLiteral("email-log?order=desc&fromDate=%1&toDate=%1").arg(today));
        QVERIFY(log->findChild<QLabel *>("emailLogEmpty")->isVisible());

        auto *sort = log->findChild<QToolButton *>("emailLogSort");
        // Each click flips the order and loads again, so two clicks lead from desc through asc
        // back to desc.
        QTest::mouseClick(sort, Qt::LeftButton);
        QTRY_COMPARE(finished.size(), 2);
        QVERIFY(m_session->lastTarget().startsWith(QStringLiteral("email-log?order=asc")));
        QTest::mouseClick(sort, Qt::LeftButton);
        QTRY_COMPARE(finished.size(), 3);
        QVERIFY(m_session->lastTarget().startsWith(QStringLiteral("email-log?order=desc")));

        // An address and a range that holds the shop's sent e-mails.
        log->findChild<QLineEdit *>("emailLogDates")->setText(QStringLiteral("01.01.2020-%1")
                                                                  .arg(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))));
        auto *address = log->findChild<QLineEdit *>("emailLogAddress");
        // An address of blanks counts as none and must leave email= out of the query. Setting the
        // texts loads nothing; the search button does, taking the count from 3 to 4.
        address->setText(QStringLiteral("  "));
        QTest::mouseClick(log->findChild<KitButton *>("emailLogSearch"), Qt::LeftButton);
        QTRY_COMPARE(finished.size(), 4);
        QVERIFY(!m_session->lastTarget().contains(QStringLiteral("email=")));
        QVERIFY(log->model()->rowCount() > 0);

        // A failed load still emits loadFinished. It also drops the rows of the previous answer,
        // so the list does not show results that no longer match the request. The single alert
        // proves that the four earlier loads raised none.
        m_session->fault(QStringLiteral("email-log"), "GET", 500);
        QTest::mouseClick(log->findChild<QToolButton *>("emailLogRefresh"), Qt::LeftButton);
        QTRY_COMPARE(finished.size(), 5);
        QCOMPARE(log->model()->rowCount(), 0);
        QCOMPARE(alerts().size(), 1);
        // Deleted here because cleanup() only takes care of m_reports.
        delete log;
    }

    void emailLogRowsOpenTheirDocuments_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("path");
        // Newest first.
        QTest::newRow("e-invoice: its sales PDF") << 0 << "efaktura/sales-invoice/7/pdf";
        QTest::newRow("receipt: by its number") << 1 << "invoices/K7MQ2X9D-K7MQ2X9D-12";
    }
    void emailLogRowsOpenTheirDocuments()
    {
        QFETCH(int, row);
        QFETCH(QString, path);
        // Stored so that the missing orientation checked below means something: a landscape
        // preference exists and still must not reach the request.
        m_prefs->setString(QStringLiteral("orientationPreview"), QStringLiteral("Landscape"));
        AdaptiveLayoutRoute::setLarge(true);
        AdaptiveLayoutRoute::setSelectedMenu(2);
        auto *log = new EmailLog(ds, m_window.get());
        log->resize(600, 700);
        log->show();
        log->findChild<QLineEdit *>("emailLogDates")->setText(QStringLiteral("01.03.2024-02.03.2024"));
        // The dates are set before load(), which reads them. Waiting for exactly two rows also
        // skips any empty answer for today's range from a load begun earlier.
        log->load();
        QTRY_COMPARE(log->model()->rowCount(), 2);
        auto *view = log->findChild<QListView *>("emailLogList");
        QTRY_VERIFY(view->isVisible());
        // An item view takes its mouse events on the viewport, and visualRect() is in viewport
        // coordinates. The rectangle is valid only once the list is laid out, hence the fixed size
        // and the wait for visibility above.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(row, 0)).center());
        QTRY_COMPARE(requestsTo(path, "GET"), 1);
        if (row == 1) {
            // The preview format; no orientation outside the invoice layout.
            const StandinRequest asked = m_session->standin.receivedRequests().last();
            QCOMPARE(asked.query.queryItemValue(QStringLiteral("imageFormat")), QStringLiteral("Png"));
            QVERIFY(!asked.query.hasQueryItem(QStringLiteral("orientation")));
        }
        delete log;
    }

    void cashActionsChangeWhatTheCardShows()
    {
        Reports *reports = open(false);
        auto *card = reports->findChild<CashData *>("cashDataCard");
        QSignalSpy loaded(card, &CashData::loaded);
        // The card loads on its own after the screen opens. The starting cash is then read, not
        // assumed, and the later sums are relative to it.
        QTRY_VERIFY(card->summary().has_value());
        const double cash = standinCash();
        // Looks the label up anew at each call, so the waits below can poll its current text.
        const auto totalCash = [card] { return card->findChild<QLabel *>("cashTotalCash")->text(); };
        QCOMPARE(totalCash(), getDoubleInPriceFormat(cash));

        // A deposit: booked, the form closes and the card reads the summary again.
        card->runAction(1);
        FinancialParams *form = nullptr;
        QTRY_VERIFY((form = m_window->findChild<FinancialParams *>()));
        QSignalSpy answered(form, &FinancialParams::answered);
        auto *amount = form->findChild<QLineEdit *>("financialAmount");
        amount->setFocus();
        // Typed key by key because the field formats as it goes, taking the last two digits as
        // decimals: 100000 becomes 1.000,00, which amount() returns as 1000.0.
        QTest::keyClicks(amount, QStringLiteral("100000"));
        QCOMPARE(amount->text(), QStringLiteral("1.000,00"));
        QCOMPARE(form->amount(), 1000.0);
        const double deposited = 1000;
        QTest::mouseClick(form->findChild<KitButton *>("financialConfirm"), Qt::LeftButton);
        QTRY_COMPARE(answered.size(), 1);
        QCOMPARE(answered.first().first().toBool(), true);
        QTRY_COMPARE(totalCash(), getDoubleInPriceFormat(cash + deposited));

        // A withdrawal the drawer cannot cover is refused: the form stays and says so.
        card->runAction(2);
        QTRY_VERIFY((form = m_window->findChild<FinancialParams *>()));
        QSignalSpy refused(form, &FinancialParams::answered);
        amount = form->findChild<QLineEdit *>("financialAmount");
        amount->setFocus();
        // By the same rule this is 999.999,99, more than the drawer holds after the deposit.
        QTest::keyClicks(amount, QStringLiteral("99999999"));
        QTest::mouseClick(form->findChild<KitButton *>("financialConfirm"), Qt::LeftButton);
        QTRY_COMPARE(refused.size(), 1);
        QCOMPARE(refused.first().first().toBool(), false);
        QVERIFY(m_ui->texts(Kind::Toast).contains(l10n::tr(QStringLiteral("withdrawFailed"))));
        QVERIFY(form->isVisible());
        QCOMPARE(standinCash(), cash + deposited);
        // The refused form is still on top and has to go before the next action is run.
        ModalLayer::topmost(m_window.get())->dismiss();

        // Reset declined: nothing sent; the cash reset empties the drawer.
        m_ui->answerYesNo(false);
        card->runAction(3);
        QTRY_COMPARE(m_ui->requests(Kind::YesNo).size(), 1);
        // Forgets the reloads caused by the deposit, so the wait below needs one that follows the
        // cash reset. The answer to the question is scripted before the action that asks it.
        loaded.clear();
        m_ui->answerYesNo(true);
        card->runAction(4);
        QTRY_VERIFY(loaded.size() >= 1 && totalCash() == getDoubleInPriceFormat(0));
        // One DELETE in the whole test: the declined reset did not send one, and the confirmed
        // reset sent it once.
        QCOMPARE(requestsTo(QStringLiteral("financial/summary"), "DELETE"), 1);
        QVERIFY(m_ui->texts(Kind::Toast).contains(l10n::tr(QStringLiteral("cashRegisterResetSuccess"))));
    }
};

// Supplies main() with the application object that widgets need. The moc output is included after
// it because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TstReportsScreen)
#include "tst_reports_screen.moc"
