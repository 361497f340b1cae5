// The report, summary and cash endpoints against the stand-in: every format the screens ask
// for answers under its own reply key with a file name and the parameters in the
// rendering, progress comes while a report runs, and the cash actions change what the
// summary says next.
#include "core/middleware/pos_mw_utils.h"
#include "core/middleware/ws_utils.h"
#include "core/models/internal/summary_status.h"
#include "core/platform/async_utils.h"
#include "core/rules/report_rules.h"
#include "pos_mw_test_support.h"

#include <QSignalSpy>
#include <QTest>

using namespace pos_mw_testing;
namespace mw = PosMwUtils;

namespace {

// Both at() and get() throw when the key is missing or holds no number, so a summary without its
// cash figure cannot pass for zero.
double cashOf(const Json &summary)
{
    return summary.at("totalCash").get<double>();
}

} // namespace

class TstReportsStandin : public QObject
{
    Q_OBJECT

    std::unique_ptr<StandinSession> m_session;

private Q_SLOTS:
    // QtTest calls this before every test function and again before each data row, so cash moved
    // or timings set by one test do not reach the next.
    void init() { m_session = std::make_unique<StandinSession>(); }
    void cleanup()
    {
        // The shared WsUtils is swapped first, while the session still stands, since the progress
        // test leaves it connected.
        WsUtils::install(std::make_unique<WsUtils>());
        m_session.reset();
    }

    void formatsAnswerUnderTheirKeys_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QString>("extension");
        QTest::newRow("png") << "png" << "reportImagePngBase64" << QByteArray("\x89PNG") << ".png";
        QTest::newRow("pdf") << "pdf" << "reportPdfBase64" << QByteArray("%PDF") << ".pdf";
        // Same format as the row above but a different key: a pdf reply has to carry the document
        // under both.
        QTest::newRow("cloud pdf printer") << "pdf" << "reportImagePdfBase64" << QByteArray("%PDF") << ".pdf";
        QTest::newRow("spreadsheet") << "xlsx" << "reportXlsxBase64" << QByteArray("Промет").left(4) << ".xlsx";
        QTest::newRow("ESC/POS printer") << "escpos" << "reportImageEscPosBase64" << QByteArray("\x1b@") << ".bin";
        QTest::newRow("CPCL printer") << "cpcl" << "reportImageCpclBase64" << QByteArray("! 0") << ".bin";
        QTest::newRow("older capitals") << "Pdf" << "reportPdfBase64" << QByteArray("%PDF") << ".pdf";
    }
    void formatsAnswerUnderTheirKeys()
    {
        QFETCH(QString, format);
        QFETCH(QString, key);
        QFETCH(QByteArray, start);
        QFETCH(QString, extension);
        const Json body{{"fromDate", "2024-03-01"}, {"toDate", "2024-03-31"}, {"format", format.toStdString()}};
        const Json reply = valueOf(mw::getReport(QStringLiteral("summaryByArticles"), body));
        const QByteArray bytes = QByteArray::fromBase64(
            QByteArray::fromStdString(reply.at(key.toStdString()).get<std::string>()));
        // The spreadsheet row is decoded and checked against the whole title. The other rows
        // compare raw leading bytes, which need not be valid UTF-8 (0x89 opens the png).
        if (format == u"xlsx")
            QVERIFY(QString::fromUtf8(bytes).startsWith(QStringLiteral("Промет по артиклима")));
        else
            QVERIFY2(bytes.startsWith(start), bytes.left(8).toHex().constData());
        // The name is the report kind, an underscore, the first day and the extension, so the png
        // row gives summaryByArticles_2024-03-01.png; the last day is not in it.
        QCOMPARE(QString::fromStdString(reply.at("filename").get<std::string>()),
                 QStringLiteral("summaryByArticles_2024-03-01") + extension);
        QCOMPARE(QString::fromStdString(reply.at("reportName").get<std::string>()),
                 QStringLiteral("Промет по артиклима"));
    }

    void unknownFormatIsRefused()
    {
        const auto refused = outcome(mw::getReport(QStringLiteral("summary"), Json{{"format", "docx"}}));
        QVERIFY(refused.errorAs<ErrorException>());
        QCOMPARE(refused.errorAs<ErrorException>()->errorResponse().statusCode, std::optional<qint64>(400));
    }

    void renderingShowsTheParameters()
    {
        report_rules::ReportParams params;
        params.fromDate = QStringLiteral("2024-03-01");
        params.toDate = QStringLiteral("2024-03-02");
        params.invoiceTypes = report_rules::defaultInvoiceTypes();
        // The rules code builds the body, so the checks below also show that its keys and its list
        // of invoice types reach the rendering.
        const Json body = report_rules::reportBody(report_rules::kind::kTransactions, params,
                                                   {QStringLiteral("Марко"), QStringLiteral("Каса 1")});
        const Json reply = valueOf(mw::getReport(QStringLiteral("transactions"), body));
        const QString text = QString::fromStdString(reply.at("reportText").get<std::string>());
        QVERIFY2(text.contains(QStringLiteral("fromDate: 2024-03-01")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("toDate: 2024-03-02")));
        QVERIFY(text.contains(QStringLiteral("invoiceTypes: Normal,Advance")));
    }

    void progressComesWhileTheReportRuns()
    {
        // A run of 600 ms leaves time for several progress messages before the reply.
        m_session->standin.state().operations["reportRunMs"] = 600;
        WsUtils *ws = WsUtils::instance();
        ws->connect();
        // The socket has to be up before the report starts, or the first message could be missed
        // and the check for 1 below would fail.
        QTRY_VERIFY(ws->connected());
        bool answered = false;
        QList<qint64> beforeAnswer;
        connect(ws, &WsUtils::progressChanged, this, [&] {
            if (!answered && ws->progress())
                beforeAnswer << ws->progress()->value("current", qint64(0));
        });
        const QString id = QStringLiteral("5b0f3a4e-8c1d-4c55-9b3a-2f7e6d1c0a11");
        // The lambda captures nothing and takes its data as parameters, since those are kept in
        // the coroutine frame while captures would stay in the lambda object. The flag is set on
        // failure too, so the wait below ends with the report either way.
        auto run = [](QString progressId, bool *done) -> QCoro::Task<> {
            try {
                co_await mw::getReport(QStringLiteral("summary"), Json::object(), nullptr, progressId);
            } catch (...) {
            }
            *done = true;
        };
        async::startDetached(run(id, &answered), QStringLiteral("Report"));
        QTRY_VERIFY_WITH_TIMEOUT(answered, 5000);
        QVERIFY2(beforeAnswer.size() >= 3, qPrintable(QString::number(beforeAnswer.size())));
        QCOMPARE(beforeAnswer.first(), qint64(1));
    }

    void cashActionsChangeWhatTheSummarySaysNext()
    {
        const Json start = valueOf(mw::getSummary());
        const double cash = cashOf(start);
        QVERIFY(valueOf(mw::postDeposit(report_rules::cashMovementBody(std::nullopt, 1000))));
        QCOMPARE(cashOf(valueOf(mw::getSummary())), cash + 1000);
        QVERIFY(valueOf(mw::postWithdraw(Json{{"cashier", "Марко"}, {"amount", 300.5}})));
        QCOMPARE(cashOf(valueOf(mw::getSummary())), cash + 699.5);
        // More than the drawer holds is refused and changes nothing.
        QVERIFY(!valueOf(mw::postWithdraw(Json{{"amount", cash + 5000}})));
        QCOMPARE(cashOf(valueOf(mw::getSummary())), cash + 699.5);

        // With false the total goes back to 0 while the cash figure is kept; with true, further
        // down, the cash goes to 0 as well.
        QVERIFY(valueOf(mw::deleteSummary(false)));
        const SummaryStatus reset = SummaryStatus::fromJson(valueOf(mw::getSummary()));
        QCOMPARE(reset.totalCash, cash + 699.5); // the cash stays in the drawer
        QCOMPARE(reset.total, 0.0);
        QVERIFY(!m_session->lastTarget().contains(QStringLiteral("resetCash")));

        QVERIFY(valueOf(mw::deleteSummary(true)));
        QCOMPARE(cashOf(valueOf(mw::getSummary())), 0.0);
    }
};

// Starts a QCoreApplication without a display. The moc file is included because the Q_OBJECT class
// is declared in this .cpp.
QTEST_GUILESS_MAIN(TstReportsStandin)
#include "tst_reports_standin.moc"
