// The buyer list with 5,000 buyers: from the search answer (the middleware's JSON text) to
// the first painted rows, and one screen of scrolling, against a bare QListView over the
// same names (the answer read with QJsonDocument into a QStringListModel). Both windows are
// the same size and painted the same way. Goals: within 1.5x of bare, and under 16 ms
// (one frame) per scroll step.
#include "bench_support.h"
#include "paired_timing.h"

#include "core/models/client.h"
#include "core/models/json_rules.h"
#include "core/platform/env_config.h"
#include "core/prefs/preferences.h"
#include "core/services/data_service.h"
#include "ui/models/client_list_model.h"
#include "ui/screens/clients/clients_list.h"

#include <QApplication>
#include <QListView>
#include <QScrollBar>
#include <QStringListModel>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>

namespace {

constexpr int kBuyers = 5000;
constexpr int kRounds = 30;
constexpr double kGoalMs = 16.0;
constexpr double kGoalRatio = 1.5;

QByteArray &answerText()
{
    static QByteArray text;
    return text;
}

QByteArray buildAnswer()
{
    Json list = Json::array();
    for (int n = 1; n <= kBuyers; ++n) {
        const QString name = QStringLiteral("Купац %1 ДОО").arg(n, 5, 10, QLatin1Char('0'));
        list.push_back({{"uuid", QStringLiteral("u-%1").arg(n).toStdString()},
                        {"status", 1},
                        {"clientName", name.toStdString()},
                        {"clientNumber", QStringLiteral("10:%1").arg(100000000 + n).toStdString()},
                        {"street", QStringLiteral("Булевар ослобођења %1").arg(n % 200).toStdString()},
                        {"city", "Нови Сад"},
                        {"email", QStringLiteral("kupac%1@primer.rs").arg(n).toStdString()},
                        {"phone", "+381 21 456 789"},
                        {"identificationNumber", "20845127"},
                        {"cir", false},
                        {"externalId", nullptr},
                        {"defaultDiscount", n % 7 == 0 ? Json(5.0) : Json(nullptr)}});
    }
    return QByteArray::fromStdString(list.dump());
}

QCoro::Task<QList<Client>> answerSearch(SearchRequest)
{
    co_return rec::listValue<Client>(rec::parse(answerText()), "list");
}

} // namespace

int main(int argc, char *argv[])
{
    bench::offscreenUnlessSet();
    QApplication app(argc, argv);
    EnvConfig::setForTests({{QStringLiteral("THEME"), QStringLiteral("orange")}});
    MemoryPreferences prefs;
    DataService::install(std::make_unique<DataService>(&prefs));
    answerText() = buildAnswer();

    QWidget ourWindow;
    ourWindow.resize(600, 900);
    auto *ourLayout = new QVBoxLayout(&ourWindow);
    ClientsList::Options options;
    options.isPicker = true;
    options.search = &answerSearch;
    auto *list = new ClientsList(DataService::instance(), options);
    ourLayout->addWidget(list);
    ourWindow.show();
    auto *sort = list->findChild<QToolButton *>(QStringLiteral("clientSort"));

    bench::BareList bareList;
    QStringListModel *bareModel = bareList.model;
    QListView *bare = bareList.view;
    QCoreApplication::processEvents();

    // A search of the list answers at once: the answer is read, the model reset, laid out
    // and painted.
    const auto ours = [&] {
        sort->click();
        list->view()->doItemsLayout();
        list->view()->viewport()->repaint();
    };
    const auto baseline = [&] { bareList.show(bench::BareList::namesOf(answerText(), QStringLiteral("clientName"))); };
    for (int i = 0; i < 3; ++i) {
        ours();
        baseline();
    }
    if (list->model()->rowCount() != kBuyers || bareModel->rowCount() != kBuyers) {
        std::printf("the lists do not show %d buyers (%d, %d)\n", kBuyers, list->model()->rowCount(),
                    bareModel->rowCount());
        return 1;
    }
    const bench::PairedResult answer = bench::runPaired(kRounds, ours, baseline);

    // The same without reading the text: records already read into the model, names already
    // read into the bare one (the JSON reader's share of the first figure).
    const QList<Client> records = list->model()->clients();
    const QStringList names = bareModel->stringList();
    QList<Client> reversed(records.crbegin(), records.crend());
    int swap = 0;
    const bench::PairedResult shown = bench::runPaired(
        kRounds,
        [&] {
            list->model()->setClients(swap++ % 2 ? records : reversed);
            list->view()->doItemsLayout();
            list->view()->viewport()->repaint();
        },
        [&] { bareList.show(names); });

    // One screen of scrolling, in steps of a fifth of the viewport, each step painted.
    const auto scrollStep = [](QListView *view) {
        QScrollBar *bar = view->verticalScrollBar();
        const int step = view->viewport()->height() / 5;
        bar->setValue(bar->value() + step >= bar->maximum() ? 0 : bar->value() + step);
        view->viewport()->repaint();
    };
    const bench::PairedResult scroll = bench::runPaired(
        kRounds * 5, [&] { scrollStep(list->view()); }, [&] { scrollStep(bare); });

    std::printf("Buyer list with %d buyers in a 600 x 900 window:\n", kBuyers);
    bench::printPaired("answer to painted rows (records, model, delegate)", "bare QListView over the names", answer,
                       kGoalRatio, kRounds);
    bench::printPaired("records to painted rows (model reset, delegate)", "bare QListView over read names", shown,
                       kGoalRatio, kRounds);
    bench::printPaired("scroll step (a fifth of a screen)", "bare QListView scroll step", scroll, kGoalRatio,
                       kRounds * 5);
    std::printf("  scroll step goal < %.0f ms: %s\n", kGoalMs, scroll.oursMs.median < kGoalMs ? "met" : "missed");
    return 0;
}
