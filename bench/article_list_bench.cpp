// The article list at its row limit on a shop of 5,000 articles: one keystroke in the search
// field to a repainted list of 500 rows, through the program's whole path (the request
// built, sent by its HTTP client to the stand-in program out of process, the answer read
// into records, the model reset, the layout and the paint of the visible rows). Each
// keystroke swaps between two searches with different answers, so every one resets the
// model. Baseline: the bare Qt equivalent, a network-manager POST of the same request, the
// answer read with QJsonDocument and its names shown in a bare QListView, laid out and
// painted the same way. Both go through a timing proxy, and the stand-in's answer time is
// taken out of both. Goal: under 16 ms per keystroke (one frame) and within 1.5x of bare.
#include "paired_timing.h"
#include "screen_timing.h"
#include "standin_process.h"

#include "core/middleware/http_utils.h"
#include "core/models/api_request/search_request.h"
#include "core/platform/env_config.h"
#include "core/prefs/preferences.h"
#include "core/services/data_service.h"
#include "ui/models/article_list_model.h"
#include "ui/screens/sales/article_search.h"
#include "ui/screens/sales/articles_list.h"

#include <QApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListView>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStringListModel>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace {

constexpr int kRows = 500;
constexpr int kRounds = 40;
constexpr double kGoalMs = 16.0;
constexpr double kGoalRatio = 1.5;
constexpr int kAnswerMaxMs = 10000;
// Each matches a thousand of the generated articles ("Артикал 00001" on), over the row limit.
const QString kTexts[2] = {QStringLiteral("артикал 00"), QStringLiteral("артикал 01")};

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                    : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    bench::StandinProcess standin;
    bench::TimingProxy proxy;
    if (!standin.start({QStringLiteral("--grow-shop"), QStringLiteral("5000:50")}) || !proxy.start(standin.port()))
        return 1;
    const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(proxy.port());
    EnvConfig::setForTests({{QStringLiteral("THEME"), QStringLiteral("orange")},
                            {QStringLiteral("MW_API_URL"), base}});
    HttpUtils::setBaseUrl(base);
    MemoryPreferences prefs;
    DataService::install(std::make_unique<DataService>(&prefs));

    // The program's list, searching through the middleware client (no search of its own).
    ArticlesList::Options options;
    options.forSale = true;
    QWidget ourWindow;
    ourWindow.resize(600, 900);
    auto *ourLayout = new QVBoxLayout(&ourWindow);
    auto *list = new ArticlesList(DataService::instance(), options);
    ourLayout->addWidget(list);
    ourWindow.show();
    auto *field = list->findChild<QLineEdit *>(QStringLiteral("articleSearchField"));

    QWidget bareWindow;
    bareWindow.resize(600, 900);
    auto *bareLayout = new QVBoxLayout(&bareWindow);
    auto *bareModel = new QStringListModel(&bareWindow);
    auto *bare = new QListView;
    bare->setUniformItemSizes(true);
    bare->setModel(bareModel);
    bareLayout->addWidget(bare);
    bareWindow.show();
    QNetworkAccessManager manager;
    QCoreApplication::processEvents();

    // Runs the event loop until the sender signals; false when it did not in time.
    const auto runUntil = [](auto *sender, auto signal) {
        QEventLoop loop;
        QObject::connect(sender, signal, &loop, &QEventLoop::quit);
        QTimer::singleShot(kAnswerMaxMs, &loop, [&loop] { loop.exit(1); });
        return loop.exec() == 0;
    };
    const auto ownMs = [&proxy](bench::Clock::time_point from) {
        const bench::Clock::time_point to = bench::Clock::now();
        return bench::msBetween(from, to) - proxy.standinMsBetween(from, to);
    };

    int key = 0;
    const auto ours = [&]() -> double {
        const bench::Clock::time_point start = bench::Clock::now();
        field->setText(kTexts[key++ % 2]); // one keystroke
        if (!runUntil(list, &ArticlesList::rowsShown))
            return -1;
        list->view()->doItemsLayout();
        list->view()->viewport()->repaint();
        return list->model()->rowCount() == kRows ? ownMs(start) : -1;
    };
    int bareKey = 0;
    const auto baseline = [&]() -> double {
        const bench::Clock::time_point start = bench::Clock::now();
        const SearchRequest request = article_search::buildRequest(article_search::Mode::Sale, kTexts[bareKey++ % 2], {}, {});
        QNetworkRequest post(QUrl(base + QStringLiteral("articles/search")));
        post.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        QNetworkReply *reply = manager.post(post, QByteArray::fromStdString(request.toJson().dump()));
        if (!runUntil(reply, &QNetworkReply::finished))
            return -1;
        QStringList names;
        for (const QJsonValue &article : QJsonDocument::fromJson(reply->readAll()).array())
            names << article.toObject().value(QStringLiteral("name")).toString();
        reply->deleteLater();
        bareModel->setStringList(names);
        bare->doItemsLayout();
        bare->viewport()->repaint();
        return names.size() == kRows ? ownMs(start) : -1;
    };
    for (int i = 0; i < 3; ++i) { // warm up both
        ours();
        baseline();
    }
    const bench::PairedSamples samples = bench::runPairedSamples(kRounds, ours, baseline);
    if (!samples.complete) {
        std::printf("a search did not show %d rows in time (the list shows %d)\n", kRows, list->model()->rowCount());
        return 1;
    }
    std::printf("Article list on a shop of 5,000 articles, the stand-in's answer time taken out:\n");
    bench::printComparison("keystroke to a repainted list of 500 rows, through the HTTP client and records",
                           "(network-manager POST, QJsonDocument, QListView)", samples.oursMs, samples.baselineMs,
                           kGoalMs, kGoalRatio);
    return 0;
}
