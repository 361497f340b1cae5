// One line added to a bill of 1,000 lines while the bill panel shows it: the state change,
// the table's model update, its layout and one paint of the visible rows, against a bare
// QTableView over the same 1,000 rows (name, quantity, price, total) that gets the same row
// appended, scrolled to and painted. Goal: under 16 ms (one frame) for the whole and within
// 1.5x of the bare table. The bare state change of the same addition, on a bill nobody
// shows, is printed beside it: what the data side costs.
#include "paired_timing.h"
#include "screen_timing.h"

#include "core/services/data_service.h"
#include "core/prefs/preferences.h"
#include "core/platform/app_themes.h"
#include "core/platform/env_config.h"
#include "ui/screens/bill/bill_lines_table.h"
#include "ui/screens/bill/bill_panel.h"
#include "ui/utils/theme.h"

#include <QApplication>
#include <QHeaderView>
#include <QListView>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include <cstdio>
#include <vector>

namespace {

constexpr int kLines = 1000;
constexpr int kRounds = 60;
constexpr double kGoalMs = 16;
constexpr double kGoalRatio = 1.5;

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

QList<QStandardItem *> tableRow(const Item &item)
{
    const double total = item.quantity * item.unitPrice;
    return {new QStandardItem(item.name), new QStandardItem(QString::number(item.quantity, 'f', 3)),
            new QStandardItem(QString::number(item.unitPrice, 'f', 2)), new QStandardItem(QString::number(total, 'f', 2))};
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

    // The bare table beside it, in a window of the same size.
    QWidget tableWindow;
    tableWindow.resize(900, 700);
    auto *tableColumn = new QVBoxLayout(&tableWindow);
    tableColumn->setContentsMargins(0, 0, 0, 0);
    QStandardItemModel tableModel(0, 4);
    for (int n = 0; n < kLines; ++n)
        tableModel.appendRow(tableRow(line(n)));
    auto *table = new QTableView;
    table->setModel(&tableModel);
    table->verticalHeader()->hide();
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    tableColumn->addWidget(table);
    tableWindow.show();
    QApplication::processEvents();

    auto ours = [&] {
        addOne(*shown, 0);
        // What the next frame does: the posted layout and one paint of the visible rows.
        QCoreApplication::sendPostedEvents();
        view->doItemsLayout();
        view->viewport()->repaint();
    };
    auto bareTable = [&] {
        tableModel.appendRow(tableRow(line(kLines)));
        table->scrollToBottom();
        QCoreApplication::sendPostedEvents();
        table->doItemsLayout();
        table->viewport()->repaint();
    };
    auto bareState = [&] { addOne(bare, 0); };
    std::vector<double> oursMs, tableMs, stateMs;
    for (int round = 0; round < kRounds; ++round) {
        // The order flips each round, so neither always runs on a cache the other left warm.
        if (round % 2) {
            oursMs.push_back(bench::millisecondsOf(ours));
            tableMs.push_back(bench::millisecondsOf(bareTable));
        } else {
            tableMs.push_back(bench::millisecondsOf(bareTable));
            oursMs.push_back(bench::millisecondsOf(ours));
        }
        stateMs.push_back(bench::millisecondsOf(bareState));
        // Back to 1,000 lines, outside the timing.
        takeLast(*shown);
        takeLast(bare);
        tableModel.removeRow(tableModel.rowCount() - 1);
        QApplication::processEvents();
    }

    std::printf("Bill of %d lines on screen, one line added:\n", kLines);
    bench::printComparison("add a line, table updated, laid out and painted", "(a QTableView over the same rows)",
                           oursMs, tableMs, kGoalMs, kGoalRatio);
    const bench::Spread state = bench::spreadOf(stateMs);
    std::printf("  the bare state change alone: median %.3f ms (range %.3f-%.3f)\n", state.median, state.low,
                state.high);
    return 0;
}
