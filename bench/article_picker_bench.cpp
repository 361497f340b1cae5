// The article picker (the list in picker mode, as the tile sheets open it) on a shop of
// 5,000 articles and 500 tiles: opened to its first painted answer of 500 rows, and one
// filter keystroke to the repainted rows, through the program's whole path (request, HTTP
// client to the stand-in program out of process, records, model, delegate). Baseline in the
// same run: a bare QListView over the same names, fetched by a network-manager POST of the
// same request and read with QJsonDocument (made and shown, for the opening). The stand-in's
// answer time is taken out of both. Goal: within 1.5x of bare, under 16 ms a keystroke.
#include "article_search_bench.h"
#include "paired_timing.h"

#include <QApplication>
#include <QVBoxLayout>

#include <cstdio>

namespace {

constexpr int kRows = 500;
constexpr int kRounds = 30;
constexpr double kGoalMs = 16.0;
constexpr double kGoalRatio = 1.5;
// Each matches a thousand of the generated articles, over the row limit.
const QString kTexts[2] = {QStringLiteral("артикал 02"), QStringLiteral("артикал 03")};

// The picker in a window of the program's size, shown; it searches once shown.
ArticlesList *shownPicker(QWidget &window)
{
    window.resize(600, 900);
    auto *layout = new QVBoxLayout(&window);
    ArticlesList::Options options;
    options.onSelect = [](const Article &) {};
    auto *list = new ArticlesList(DataService::instance(), options);
    layout->addWidget(list);
    window.show();
    return list;
}

} // namespace

int main(int argc, char *argv[])
{
    bench::offscreenUnlessSet();
    QApplication app(argc, argv);
    bench::ArticleSearchBench shop;
    if (!shop.start(QStringLiteral("5000:500")))
        return 1;

    // Opened: the picker made and shown, its first answer painted.
    const auto openOurs = [&]() -> double {
        const bench::Clock::time_point start = bench::Clock::now();
        QWidget window;
        return shop.listShown(shownPicker(window), kRows, start);
    };
    const auto openBare = [&]() -> double {
        const bench::Clock::time_point start = bench::Clock::now();
        bench::BareList bare;
        return shop.bareSearch(bare, article_search::Mode::Picker, QString(), kRows, start);
    };
    for (int i = 0; i < 3; ++i) {
        openOurs();
        openBare();
    }
    const bench::PairedSamples open = bench::runPairedSamples(kRounds, openOurs, openBare);

    QWidget window;
    ArticlesList *list = shownPicker(window);
    if (shop.listShown(list, kRows, bench::Clock::now()) < 0)
        return 1;
    auto *field = list->findChild<QLineEdit *>(QStringLiteral("articleSearchField"));
    bench::BareList bare;
    QCoreApplication::processEvents();
    int typed = 0;
    int bareTyped = 0;
    const auto keyOurs = [&]() -> double { return shop.listSearch(list, field, kTexts[typed++ % 2], kRows); };
    const auto keyBare = [&]() -> double {
        return shop.bareSearch(bare, article_search::Mode::Picker, kTexts[bareTyped++ % 2], kRows);
    };
    for (int i = 0; i < 3; ++i) {
        keyOurs();
        keyBare();
    }
    const bench::PairedSamples key = bench::runPairedSamples(kRounds, keyOurs, keyBare);
    if (!open.complete || !key.complete) {
        std::printf("a search did not show %d rows in time\n", kRows);
        return 1;
    }
    std::printf("Article picker on a shop of 5,000 articles, the stand-in's answer time taken out:\n");
    bench::printComparison("open to the first painted 500 rows", "(bare QListView made, POST, QJsonDocument)",
                           open.oursMs, open.baselineMs, 0, kGoalRatio);
    bench::printComparison("filter keystroke to the repainted 500 rows", "(network-manager POST, QJsonDocument, QListView)",
                           key.oursMs, key.baselineMs, kGoalMs, kGoalRatio);
    return 0;
}
