// The kit's controls that reach the middleware, against the stand-in: the scale button of
// the quantity field, the report overlay with its pushed progress and abort, and article
// pictures fetched once and then served from the cache.
#include "core/pos_mw_test_support.h"
#include "core/services/data_service.h"
#include "ui/utils/article_image_provider.h"
#include "core/middleware/http_utils.h"
#include "ui/dialogs/modal_layer.h"
#include "core/middleware/pos_mw_utils.h"
#include "ui/dialogs/report_loading_overlay.h"
#include "core/middleware/ws_utils.h"
#include "ui/widgets/primitives/article_avatar.h"
#include "ui/widgets/primitives/circular_progress.h"
#include "ui/widgets/primitives/kit_button.h"
#include "ui/widgets/primitives/quantity_item.h"
#include "ui/dialogs/report_progress_dialog.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QUuid>
#include <QTest>

using pos_mw_testing::StandinSession;

namespace {
// Has a picture in the demo shop; the roll has none.
const QString kBread = QStringLiteral("ed4612b4-a1b3-55eb-ac15-6fbd6ed82de8");
const QString kRoll = QStringLiteral("1671681a-3da8-51b3-8aa1-079e33e4db3b");
} // namespace

// Every slot, and every data row, runs between init() and cleanup() with a session and a window of
// its own. The article image cache is not renewed there; the slot that needs it empty clears it
// itself.
class TstKitStandin : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<StandinSession> m_session;
    std::unique_ptr<QWidget> m_window;

    // Counts by exact path and whatever the method, so a GET and a POST to the same path add up.
    int requestsTo(const QString &path) const
    {
        int n = 0;
        for (const StandinRequest &r : m_session->standin.receivedRequests())
            if (r.path == path)
                ++n;
        return n;
    }

private Q_SLOTS:
    void init()
    {
        m_session = std::make_unique<StandinSession>();
        m_window = std::make_unique<QWidget>();
        m_window->resize(800, 600);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        ModalLayer::setRootWindow(m_window.get());
    }
    void cleanup()
    {
        m_window.reset();
        WsUtils::install(std::make_unique<WsUtils>());
        m_session.reset();
    }

    void scaleButtonWritesTheWeight_data()
    {
        QTest::addColumn<bool>("scaleConfigured");
        QTest::addColumn<QString>("shown");
        QTest::newRow("weight read") << true << "0,754";
        QTest::newRow("no scale: unchanged") << false << "2,000";
    }
    void scaleButtonWritesTheWeight()
    {
        QFETCH(bool, scaleConfigured);
        QFETCH(QString, shown);
        StandinState &state = m_session->standin.state();
        state.settings["scaleDeviceName"] = scaleConfigured ? "CAS-PD2" : "";
        state.operations["scale"]["weight"] = 0.754;
        auto *field = new QLineEdit(QStringLiteral("2,000"));
        auto *item = new QuantityItem(field, {.width = 200, .scaleEnabled = true}, m_window.get());
        item->show();
        // The cursor starts in front so that its move can be seen: it has to end at 5, the length
        // of both "0,754" and "2,000", even when the text stays as it was.
        field->setCursorPosition(0);
        QTest::mouseClick(item->findChild<KitButton *>("quantity_scale"), Qt::LeftButton);
        // The request goes out in both rows. Waiting for it first keeps the row that expects no
        // change from passing before the press has reached the middleware.
        QTRY_COMPARE(requestsTo(QStringLiteral("scale")), 1);
        QTRY_COMPARE(field->text(), shown);
        QTRY_COMPARE(field->cursorPosition(), int(field->text().size()));
    }

    void reportOverlayFollowsItsProgressAndCloses()
    {
        HttpUtils::setBaseUrl(m_session->standin.baseUrl().toString());
        WsUtils::instance()->connect();
        QTRY_VERIFY(WsUtils::instance()->connected());

        auto overlay = ReportLoadingOverlay::show(m_window.get());
        ReportProgressDialog *dialog = overlay->dialog();
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->findChild<QWidget *>("reportSpinner")->isVisible());
        QVERIFY(!QUuid::fromString(overlay->progressId()).isNull());

        bool done = false;
        Json report;
        // The lambda captures nothing: parameters are copied into the coroutine's frame, while
        // captures would stay in the lambda object. The shared pointer held by value keeps the
        // overlay alive across the wait; r and d point to locals of the slot.
        auto run = [](std::shared_ptr<ReportLoadingOverlay> o, Json *r, bool *d) -> QCoro::Task<> {
            try {
                *r = co_await PosMwUtils::getReport(QStringLiteral("daily"), Json::object(), o->client(),
                                                    o->progressId());
            } catch (const std::exception &) {
            }
            *d = true;
        };
        // A QCoro task starts at once and runs to its first suspension, and dropping the returned
        // task does not cancel it. The done flag is what tells the slot about its end.
        run(overlay, &report, &done);
        QTRY_VERIFY(done);
        // The stand-in pushed three steps for this report before answering.
        QTRY_COMPARE(dialog->progress().current, qint64(3));
        QCOMPARE(dialog->progress().total, qint64(3));
        QCOMPARE(dialog->findChild<QLabel *>("reportPercent")->text(), QStringLiteral("100 %"));
        QCOMPARE(QString::fromStdString(report.value("reportName", std::string())), QStringLiteral("daily"));
        overlay->hide();
        QVERIFY(!overlay->aborted());
        QVERIFY(overlay->client()->isClosed());
        QTRY_VERIFY(ModalLayer::layersOf(m_window.get()).isEmpty());
    }

    void abortEndsTheRequestAtOnce()
    {
        m_session->fault(QStringLiteral("financial/report/daily"), "POST", std::nullopt, std::nullopt, 5000);
        auto overlay = ReportLoadingOverlay::show(m_window.get());
        bool failed = false;
        bool done = false;
        auto run = [](std::shared_ptr<ReportLoadingOverlay> o, bool *f, bool *d) -> QCoro::Task<> {
            try {
                co_await PosMwUtils::getReport(QStringLiteral("daily"), Json::object(), o->client(),
                                               o->progressId());
            } catch (const std::exception &) {
                *f = true;
            }
            *d = true;
        };
        QElapsedTimer clock;
        clock.start();
        run(overlay, &failed, &done);
        QTRY_COMPARE(requestsTo(QStringLiteral("financial/report/daily")), 1);
        QTest::mouseClick(overlay->dialog()->findChild<KitButton *>("reportAbort"), Qt::LeftButton);
        QVERIFY(overlay->aborted());
        QVERIFY(!overlay->isShown());
        QTRY_VERIFY(done);
        QVERIFY(failed);
        // The limit lies below the 5000 given to the fault, so the request must have ended through
        // the abort and not by a late answer.
        QVERIFY(clock.elapsed() < 4000);
        QTRY_VERIFY(ModalLayer::layersOf(m_window.get()).isEmpty());
        overlay->hide(); // after an abort: nothing more happens
    }

    void picturesAreFetchedOnceThenServedFromTheCache()
    {
        // The cache is shared by the whole process, and a bread picture left in it would turn the
        // one expected request into none.
        ArticleImageCache::instance()->clear();
        const ArticleImageProvider bread{kBread, QStringLiteral("2024-05-10T08:00:00.000")};
        QList<ArticleAvatar *> avatars;
        for (int i = 0; i < 3; ++i) {
            // The three avatars are made with no wait between them, so the later ones also ask
            // before the picture has come; they have to share one fetch.
            auto *a = new ArticleAvatar({.text = QStringLiteral("Хлеб"), .imageProvider = bread}, m_window.get());
            a->setGeometry(i * 70, 0, 60, 60);
            a->show();
            avatars << a;
        }
        for (ArticleAvatar *a : avatars)
            QTRY_COMPARE(a->shows(), ArticleAvatar::Shows::Picture);
        auto *later = new ArticleAvatar({.text = QStringLiteral("Хлеб"), .imageProvider = bread}, m_window.get());
        // No waiting comparison here: this avatar is never shown, and must have the picture from
        // the cache as soon as it is constructed.
        QCOMPARE(later->shows(), ArticleAvatar::Shows::Picture);
        QCOMPARE(requestsTo(QStringLiteral("articles/%1/image").arg(kBread)), 1);

        // No picture on the middleware (204): the initials.
        auto *roll = new ArticleAvatar({.text = QStringLiteral("Кифла"),
                                        .imageProvider = ArticleImageProvider{kRoll, QStringLiteral("x")}},
                                       m_window.get());
        QTRY_COMPARE(roll->shows(), ArticleAvatar::Shows::Initials);
    }
};

QTEST_MAIN(TstKitStandin)
#include "tst_kit_standin.moc"
