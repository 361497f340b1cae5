// The article list at its row limit: one keystroke in the search field to a repainted list
// of 500 rows, the program's own work (the answer arrives at once, so what is timed is the
// request building, the model reset, the layout and the paint of the visible rows). Each
// keystroke swaps between two different answers, so every one resets the model.
// Baseline: a bare QListView over a QStringListModel of the same 500 names, reset and
// repainted the same way. Goal: under 16 ms per keystroke (one frame).
#include "paired_timing.h"

#include "core/services/data_service.h"
#include "core/prefs/preferences.h"
#include "core/platform/env_config.h"
#include "ui/models/article_list_model.h"
#include "ui/screens/sales/articles_list.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QStringListModel>
#include <QVBoxLayout>

#include <cstdio>

namespace {

constexpr int kRows = 500;
constexpr int kRounds = 60;
constexpr double kGoalMs = 16.0;

QList<Article> answerOf(int variant)
{
    QList<Article> rows;
    rows.reserve(kRows);
    for (int n = 0; n < kRows; ++n) {
        Article a;
        a.uuid = QStringLiteral("%1-%2").arg(variant).arg(n);
        a.articleId = n + 1;
        a.name = QStringLiteral("Артикал број %1").arg(n + 1);
        a.price = 100 + n % 50;
        a.gtin = QStringLiteral("86000000%1").arg(n, 5, 10, QLatin1Char('0'));
        a.uom = QStringLiteral("ком");
        a.taxGroups = {QStringLiteral("Ђ")};
        a.qty = n;
        rows.append(a);
    }
    return rows;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                    : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    EnvConfig::setForTests({{QStringLiteral("THEME"), QStringLiteral("orange")}});
    MemoryPreferences prefs;
    DataService::install(std::make_unique<DataService>(&prefs));

    const QList<Article> answers[2] = {answerOf(0), answerOf(1)};
    int served = 0;
    ArticlesList::Options options;
    options.forSale = true;
    options.search = [&answers, &served](SearchRequest) -> QCoro::Task<QList<Article>> {
        return [](QList<Article> rows) -> QCoro::Task<QList<Article>> { co_return rows; }(answers[served++ % 2]);
    };
    options.categories = []() -> QCoro::Task<QList<Category>> { co_return QList<Category>{}; };
    QWidget ourWindow;
    ourWindow.resize(600, 900);
    auto *ourLayout = new QVBoxLayout(&ourWindow);
    auto *list = new ArticlesList(DataService::instance(), options);
    ourLayout->addWidget(list);
    ourWindow.show();
    auto *field = list->findChild<QLineEdit *>(QStringLiteral("articleSearchField"));

    QStringList names;
    for (const Article &a : answers[0])
        names << a.name;
    QWidget bareWindow;
    bareWindow.resize(600, 900);
    auto *bareLayout = new QVBoxLayout(&bareWindow);
    auto *bareModel = new QStringListModel(&bareWindow);
    auto *bare = new QListView;
    bare->setUniformItemSizes(true);
    bare->setModel(bareModel);
    bareLayout->addWidget(bare);
    bareWindow.show();
    QCoreApplication::processEvents();

    int key = 0;
    const auto ours = [&] {
        field->setText(field->text() + QChar(u'a' + key++ % 26)); // one keystroke
        list->view()->doItemsLayout();
        list->view()->viewport()->repaint();
    };
    int bareKey = 0;
    const auto baseline = [&] {
        QStringList shown = names;
        shown.first() += QChar(u'a' + bareKey++ % 26);
        bareModel->setStringList(shown);
        bare->doItemsLayout();
        bare->viewport()->repaint();
    };
    for (int i = 0; i < 5; ++i) { // warm up both
        ours();
        baseline();
    }
    if (list->model()->rowCount() != kRows) {
        std::printf("the list shows %d rows, not %d\n", list->model()->rowCount(), kRows);
        return 1;
    }
    const bench::PairedResult r = bench::runPaired(kRounds, ours, baseline);
    std::printf("article list, keystroke to repainted 500 rows: median %.3f ms (range %.3f-%.3f)\n",
                r.oursMs.median, r.oursMs.low, r.oursMs.high);
    std::printf("bare QListView over the same 500 strings: median %.3f ms (range %.3f-%.3f)\n",
                r.baselineMs.median, r.baselineMs.low, r.baselineMs.high);
    std::printf("  ratio over %d alternating pairs: median %.2f (range %.2f-%.2f)\n", kRounds, r.ratio.median,
                r.ratio.low, r.ratio.high);
    std::printf("  own work per keystroke: median %.3f ms   goal < %.1f ms: %s\n", r.oursMs.median, kGoalMs,
                r.oursMs.median < kGoalMs ? "met" : "missed");
    return 0;
}
