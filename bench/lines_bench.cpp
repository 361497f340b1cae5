// Adding lines to a bill the whole way: articles with ids, so every addition asks the
// stand-in for the article's promotions and checks its stock, as at the till. The stand-in
// runs as a program of its own with a shop of 10,000 articles; the program's own work is
// the process CPU time of this benchmark (the stand-in's work is in the other process).
//
// Prints the time per addition at 10, 100, 1,000 and 10,000 lines (the median of the ten
// additions that reach that count), wall clock and own CPU, and the same for one more unit
// of those lines (the merge path). Goal: under 1 ms per addition at 1,000 lines, own work.
#include "paired_timing.h"
#include "standin_process.h"

#include "core/models/json_rules.h"
#include "core/services/data_service.h"
#include "core/prefs/preferences.h"
#include "core/platform/env_config.h"
#include "core/middleware/http_utils.h"
#include "core/middleware/pos_mw_utils.h"
#include "core/rules/promotion_utils.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <cstdio>
#include <ctime>
#include <vector>

#ifndef ESIR_DEMO_FIXTURE
#error "ESIR_DEMO_FIXTURE names the stand-in's demo shop"
#endif

namespace {

constexpr int kArticles = 10000;
constexpr int kMarks[] = {10, 100, 1000, 10000};
constexpr int kPerMark = 10;
constexpr double kGoalUs = 1000;

QString uuidOf(int n)
{
    return QStringLiteral("5e1d2c3e-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

// The demo shop with its articles replaced by `count` of ours, each well in stock.
bool writeFixture(const QString &path, int count)
{
    QFile demo(QStringLiteral(ESIR_DEMO_FIXTURE));
    if (!demo.open(QIODevice::ReadOnly))
        return false;
    Json shop = rec::parse(demo.readAll());
    Json articles = Json::array();
    for (int n = 0; n < count; ++n) {
        Json a;
        a["uuid"] = uuidOf(n).toStdString();
        a["status"] = 1;
        a["articleId"] = n + 1;
        a["name"] = QStringLiteral("Артикал %1").arg(n).toStdString();
        a["price"] = 100.0 + n % 50;
        a["priceLocked"] = false;
        a["taxGroups"] = Json::array({"Ђ"});
        a["gtin"] = std::to_string(8600000000000LL + n);
        a["uom"] = "ком";
        a["taxCategory"] = "S";
        a["taxReason"] = nullptr;
        a["qty"] = 1000000.0;
        a["categoryUuid"] = nullptr;
        a["externalId"] = nullptr;
        a["color"] = nullptr;
        a["imageLastModified"] = nullptr;
        a["sellable"] = true;
        a["variantsCount"] = nullptr;
        a["workOrderPrinter"] = nullptr;
        articles.push_back(std::move(a));
    }
    shop["articles"] = std::move(articles);
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(rec::dumpBytes(shop)) > 0;
}

Item article(int n)
{
    Item item;
    item.name = QStringLiteral("Артикал %1").arg(n);
    item.quantity = 1;
    item.unitPrice = 100 + n % 50;
    item.labels = {QStringLiteral("Ђ")};
    item.articleUuid = uuidOf(n);
    item.gtin = QString::number(8600000000000LL + n);
    return item;
}

double cpuMicroseconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

double wallMicroseconds()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

struct Figure
{
    bench::Spread wallUs;
    bench::Spread cpuUs;
};

// Adds articles first..last-1 one by one; the figure is of each single addition.
Figure add(DataService *ds, int first, int last, bool *allAdded)
{
    std::vector<double> wall, cpu;
    for (int n = first; n < last; ++n) {
        const Item item = article(n);
        const double w0 = wallMicroseconds();
        const double c0 = cpuMicroseconds();
        const bool added = QCoro::waitFor(ds->addToInvoice(item));
        cpu.push_back(cpuMicroseconds() - c0);
        wall.push_back(wallMicroseconds() - w0);
        *allAdded = *allAdded && added;
    }
    return {bench::spreadOf(wall), bench::spreadOf(cpu)};
}

void print(const char *what, int lines, const Figure &f, bool withGoal)
{
    std::printf("  %-10s at %5d lines: own CPU %7.1f us (%.1f-%.1f), wall %7.1f us (%.1f-%.1f)", what, lines,
                f.cpuUs.median, f.cpuUs.low, f.cpuUs.high, f.wallUs.median, f.wallUs.low, f.wallUs.high);
    if (withGoal)
        std::printf("   goal own CPU < %.0f us: %s", kGoalUs, f.cpuUs.median < kGoalUs ? "met" : "missed");
    std::printf("\n");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString fixture = dir.filePath(QStringLiteral("shop.json"));
    if (!dir.isValid() || !writeFixture(fixture, kArticles)) {
        std::fprintf(stderr, "the shop fixture could not be written\n");
        return 1;
    }
    bench::StandinProcess standin;
    if (!standin.start({QStringLiteral("--fixture"), fixture}))
        return 1;

    EnvConfig::setForTests({{QStringLiteral("API_KEY"), QStringLiteral("bench-key")},
                            {QStringLiteral("SN"), QStringLiteral("BENCH-1")}});
    HttpUtils::setBaseUrl(standin.baseUrl().toString());
    promotion_utils::setPromotionSource(&PosMwUtils::getPromotionsForArticle);
    MemoryPreferences prefs;
    prefs.setString(QStringLiteral("groupArticlesOnInvoice"), QStringLiteral("enabled"));
    prefs.setString(QStringLiteral("inventoryCheck"), QStringLiteral("enabled"));
    DataService *ds = DataService::install(std::make_unique<DataService>(&prefs));
    HttpUtils::setBaseUrl(standin.baseUrl().toString());

    bool allAdded = true;
    // First use (connection, allocations, look-up tables) stays out of the figures.
    ds->clearInvoice();
    add(ds, 0, 20, &allAdded);
    ds->clearInvoice();

    std::printf("Adding a line (promotion request and stock check against the stand-in program),\n"
                "median of %d additions at each count (range):\n",
                kPerMark);
    int reached = 0;
    bool merged = true;
    for (const int mark : kMarks) {
        add(ds, reached, mark - kPerMark, &allAdded);
        // The last lines to reach the count, then one more unit of each of them: the merge
        // looks the line up among all `mark` lines.
        const Figure fresh = add(ds, mark - kPerMark, mark, &allAdded);
        const Figure merge = add(ds, mark - kPerMark, mark, &allAdded);
        reached = mark;
        print("new line", mark, fresh, mark == 1000);
        print("merge", mark, merge, mark == 1000);
        merged = merged && ds->currentInvoice().items.size() == mark
                 && ds->currentInvoice().items.at(mark - 1).quantity == 2;
    }
    const bool right = allAdded && merged;
    std::printf("%s: %lld lines on the bill\n", right ? "ok" : "WRONG",
                static_cast<long long>(ds->currentInvoice().items.size()));
    return right ? 0 : 1;
}
