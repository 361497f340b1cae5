// The journal list with 100,000 receipts from one search answer: the reply's text split
// into lines, read into the model and the first screen painted, then one screen of scrolling painted, against a bare
// QListView over a QStringListModel of the same lines. Goals: under 100 ms to the first
// screen and under 16 ms (one frame) per screen scrolled; the ratios to the bare list are
// printed beside them.
#include "core/middleware/pos_mw_utils.h"
#include "ui/models/journal_list_model.h"
#include "ui/utils/theme.h"
#include "ui/widgets/transactions/journal_row_delegate.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QScrollBar>
#include <QStringListModel>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kLines = 100000;
constexpr int kRounds = 15;
constexpr double kFirstScreenGoalMs = 100;
constexpr double kScrollGoalMs = 16;

// The reply's text, one receipt per line as the middleware sends it.
QString answer()
{
    QStringList lines;
    lines.reserve(kLines);
    for (int n = 0; n < kLines; ++n) {
        lines << QStringLiteral("K7MQ2X9D-K7MQ2X9D-%1,%2,%3,2026-12-%4T%5:%6:00.000+01:00,%7.%8")
                     .arg(1000 + n)
                     .arg(n % 5)
                     .arg(n % 7 == 0 ? 1 : 0)
                     .arg(1 + n % 28, 2, 10, QLatin1Char('0'))
                     .arg(8 + n % 12, 2, 10, QLatin1Char('0'))
                     .arg(n % 60, 2, 10, QLatin1Char('0'))
                     .arg(100 + n % 9000)
                     .arg(n % 100, 2, 10, QLatin1Char('0'));
    }
    return lines.join(u'\n') + u'\n';
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Timing
{
    double firstScreenMs = 0;
    double scrollMs = 0;
};

// The view shown at a phone-sized window, painted at once after each step.
template<typename Fill>
Timing measure(QListView &view, Fill fill)
{
    std::vector<double> first;
    std::vector<double> scroll;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        fill();
        view.repaint();
        first.push_back(timer.nsecsElapsed() / 1e6);
        for (int step = 0; step < 5; ++step) {
            timer.restart();
            QScrollBar *bar = view.verticalScrollBar();
            bar->setValue(bar->value() + view.viewport()->height());
            view.repaint();
            scroll.push_back(timer.nsecsElapsed() / 1e6);
        }
        view.scrollToTop();
    }
    return {median(first), median(scroll)};
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString text = answer();

    JournalListModel model;
    QListView journal;
    journal.setModel(&model);
    journal.setItemDelegate(new JournalRowDelegate(&journal));
    journal.setUniformItemSizes(true);
    journal.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    journal.resize(400, 700);
    journal.show();

    QStringListModel bareModel;
    QListView bare;
    bare.setModel(&bareModel);
    bare.setUniformItemSizes(true);
    bare.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    bare.resize(400, 700);
    bare.show();
    app.processEvents();

    // From the reply's text: its lines split off, read into rows, the first screen painted.
    const Timing ours = measure(journal, [&] { model.setAnswer(PosMwUtils::journalLines(text)); });
    const Timing plain = measure(bare, [&] { bareModel.setStringList(text.split(u'\n', Qt::SkipEmptyParts)); });

    std::printf("journal list, %d receipts from one answer (median of %d)\n", kLines, kRounds);
    std::printf("  answer to first screen: %.2f ms (goal < %.0f ms), bare list %.2f ms, ratio %.2f\n",
                ours.firstScreenMs, kFirstScreenGoalMs, plain.firstScreenMs, ours.firstScreenMs / plain.firstScreenMs);
    std::printf("  one screen scrolled:    %.2f ms (goal < %.0f ms), bare list %.2f ms, ratio %.2f\n", ours.scrollMs,
                kScrollGoalMs, plain.scrollMs, ours.scrollMs / plain.scrollMs);
    const bool met = ours.firstScreenMs < kFirstScreenGoalMs && ours.scrollMs < kScrollGoalMs;
    std::printf("  %s\n", met ? "goals met" : "GOAL MISSED");
    return met ? 0 : 1;
}
