// Adding lines to a bill: 1,000 different articles one by one, then 1,000 more units of
// the existing lines (the merge path). Prints the time per addition around 10, 100 and
// 1,000 lines; the goal is under 1 ms per addition at 1,000 lines.
#include "core/services/data_service.h"
#include "core/services/preferences.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <qcoro/qcorotask.h>

#include <cstdio>

namespace {

Item article(int n)
{
    Item item;
    item.name = QStringLiteral("Артикал %1").arg(n);
    item.quantity = 1;
    item.unitPrice = 100 + n % 50;
    item.labels = {QStringLiteral("Ђ")};
    return item;
}

// Microseconds per addition of the lines first..last-1.
double timeAdditions(DataService *ds, int first, int last)
{
    QElapsedTimer timer;
    timer.start();
    for (int n = first; n < last; ++n)
        QCoro::waitFor(ds->addToInvoice(article(n)));
    return double(timer.nsecsElapsed()) / 1000.0 / (last - first);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    MemoryPreferences prefs;
    prefs.setString(QStringLiteral("groupArticlesOnInvoice"), QStringLiteral("enabled"));
    DataService *ds = DataService::install(std::make_unique<DataService>(&prefs));
    ds->clearInvoice();

    std::printf("new lines: %.1f us per addition at 10 lines\n", timeAdditions(ds, 0, 10));
    timeAdditions(ds, 10, 90);
    std::printf("new lines: %.1f us per addition at 100 lines\n", timeAdditions(ds, 90, 100));
    timeAdditions(ds, 100, 990);
    const double atThousand = timeAdditions(ds, 990, 1000);
    std::printf("new lines: %.1f us per addition at 1000 lines\n", atThousand);

    // The merge path: one more unit of each existing line, the last lines last.
    const double merge10 = timeAdditions(ds, 0, 10);
    timeAdditions(ds, 10, 90);
    const double merge100 = timeAdditions(ds, 90, 100);
    timeAdditions(ds, 100, 990);
    const double merge1000 = timeAdditions(ds, 990, 1000);
    std::printf("merge: %.1f / %.1f / %.1f us per addition (lines 10 / 100 / 1000 of 1000)\n", merge10,
                merge100, merge1000);
    const bool merged = ds->currentInvoice().items.size() == 1000;
    std::printf("%s: %zu lines; goal under 1000 us at 1000 lines\n", merged ? "ok" : "WRONG",
                size_t(ds->currentInvoice().items.size()));
    return merged && atThousand < 1000 && merge1000 < 1000 ? 0 : 1;
}
