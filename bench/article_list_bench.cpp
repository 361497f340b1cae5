// The article list at its row limit on a shop of 5,000 articles: one keystroke in the search
// field to a repainted list of 500 rows, through the program's whole path (the request
// built, sent by its HTTP client to the stand-in program out of process, the answer read
// into records, the model reset, the layout and the paint of the visible rows). Each
// keystroke swaps between two searches with different answers, so every one resets the
// model. Baseline: the bare Qt equivalent, a network-manager POST of the same request, the
// answer read with QJsonDocument and its names shown in a bare QListView, laid out and
// painted the same way. Both go through a timing proxy, and the stand-in's answer time is
// taken out of both. Goal: under 16 ms per keystroke (one frame) and within 1.5x of bare.
#include "article_search_bench.h"
#include "paired_timing.h"

#include <QApplication>
#include <QVBoxLayout>

#include <cstdio>

namespace {

constexpr int kRows = 500;
constexpr int kRounds = 40;
constexpr double kGoalMs = 16.0;
constexpr double kGoalRatio = 1.5;
// Each matches a thousand of the generated articles ("Артикал 00001" on), over the row limit.
const QString kTexts[2] = {QStringLiteral("артикал 00"), QStringLiteral("артикал 01")};

} // namespace

int main(int argc, char *argv[])
{
    bench::offscreenUnlessSet();
    QApplication app(argc, argv);
    bench::ArticleSearchBench shop;
    if (!shop.start(QStringLiteral("5000:50")))
        return 1;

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

    bench::BareList bare;
    QCoreApplication::processEvents();

    int key = 0;
    const auto ours = [&]() -> double { return shop.listSearch(list, field, kTexts[key++ % 2], kRows); };
    int bareKey = 0;
    const auto baseline = [&]() -> double {
        return shop.bareSearch(bare, article_search::Mode::Sale, kTexts[bareKey++ % 2], kRows);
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
