// One line added to a bill of 1,000 lines while the bill panel shows it: the state change,
// the table's model update, its layout and one paint of the visible rows, against the bare
// state change of the same addition on a bill that nobody shows. Goal: under 16 ms (one
// frame) for the whole, printed with the ratio to the bare change.
#include "paired_timing.h"

#include "core/services/data_service.h"
#include "core/prefs/preferences.h"
#include "core/platform/app_themes.h"
#include "core/platform/env_config.h"
#include "ui/screens/bill/bill_lines_table.h"
#include "ui/screens/bill/bill_panel.h"
#include "ui/utils/theme.h"

#include <QApplication>
#include <QListView>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include <cstdio>
#include <vector>

namespace {

constexpr int kLines = 1000;
constexpr int kRounds = 60;
constexpr double kGoalMs = 16;

Item line(int n)
{
    Item item;
    item.name = QStringLiteral("Артикал %1 /ком").arg(n);
    item.quantity = 1;
    item.unitPrice = 100 + n % 50;
    item.labels = {QStringLiteral("Ђ")};
    return item;
}

QCoro::Task<std::optional<Item>> noPromotion(Item item, double)
{
    co_return item;
}

void fill(DataService &state)
{
    for (int n = 0; n < kLines; ++n)
        QCoro::waitFor(state.addToInvoice(line(n)));
}

// Adds one more line and takes it off again, so every round starts from 1,000 lines; only
// the addition is timed by the caller.
void addOne(DataService &state, int n)
{
    QCoro::waitFor(state.addToInvoice(line(kLines + n)));
}

void takeLast(DataService &state)
{
    state.removeItemFromInvoice(state.currentInvoice().items.size() - 1);
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    EnvConfig::loadFromResources();
    theme::apply(app, configuredTheme());

    MemoryPreferences shownPrefs;
    MemoryPreferences barePrefs;
    DataService *shown = DataService::install(std::make_unique<DataService>(&shownPrefs));
    shown->setPromotionApplier(&noPromotion);
    DataService bare(&barePrefs);
    bare.setPromotionApplier(&noPromotion);
    fill(*shown);
    fill(bare);

    QWidget window;
    window.resize(900, 700);
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    auto *panel = new BillPanel(BillPanel::Parts{shown}, BillPanel::Options{true});
    column->addWidget(panel);
    window.show();
    QApplication::processEvents();
    QListView *view = panel->table()->view();

    auto ours = [&] {
        addOne(*shown, 0);
        // What the next frame does: the posted layout and one paint of the visible rows.
        QCoreApplication::sendPostedEvents();
        view->doItemsLayout();
        view->viewport()->repaint();
    };
    auto baseline = [&] { addOne(bare, 0); };
    std::vector<double> oursMs, bareMs, ratios;
    for (int round = 0; round < kRounds; ++round) {
        double o = 0;
        double b = 0;
        if (round % 2) {
            o = bench::millisecondsOf(ours);
            b = bench::millisecondsOf(baseline);
        } else {
            b = bench::millisecondsOf(baseline);
            o = bench::millisecondsOf(ours);
        }
        // Back to 1,000 lines, outside the timing.
        takeLast(*shown);
        takeLast(bare);
        QApplication::processEvents();
        oursMs.push_back(o);
        bareMs.push_back(b);
        if (b > 0)
            ratios.push_back(o / b);
    }
    const bench::PairedResult result{bench::spreadOf(oursMs), bench::spreadOf(bareMs), bench::spreadOf(ratios)};

    std::printf("bill of %d lines on screen, %d alternating rounds\n", kLines, kRounds);
    std::printf("add a line, table updated, laid out and painted: median %.3f ms (range %.3f-%.3f)\n",
                result.oursMs.median, result.oursMs.low, result.oursMs.high);
    std::printf("bare state change: median %.3f ms (range %.3f-%.3f)\n", result.baselineMs.median,
                result.baselineMs.low, result.baselineMs.high);
    std::printf("  ratio on screen / bare: median %.1f (range %.1f-%.1f)\n", result.ratio.median,
                result.ratio.low, result.ratio.high);
    std::printf("  whole addition on screen: median %.3f ms   goal < %.0f ms: %s\n", result.oursMs.median,
                kGoalMs, result.oursMs.median < kGoalMs ? "met" : "missed");
    return 0;
}
