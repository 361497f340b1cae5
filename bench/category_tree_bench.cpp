// The category list over a tree of 1,000 categories (three levels): opened to its first
// paint, and one keystroke in its search to the repainted rows, against a bare QTreeView
// over the same paths (opened and painted) and a bare QListView behind a filter proxy (the
// same keystroke). Goal: within 1.5x of the bare views and under 16 ms a keystroke.
#include "paired_timing.h"

#include "core/models/category.h"
#include "core/platform/app_themes.h"
#include "core/platform/env_config.h"
#include "ui/utils/theme.h"
#include "ui/widgets/articles/categories_list.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTreeView>

#include <qcoro/qcorotask.h>

#include <cstdio>

namespace {

constexpr int kTop = 10;
constexpr int kSecond = 9;   // per top category
constexpr int kThird = 10;   // per second-level category: 10 + 90 + 900 = 1,000
constexpr int kRounds = 30;
constexpr double kGoalRatio = 1.5;
constexpr double kKeystrokeGoalMs = 16;

// Parents are appended before their children, and each uuid extends its parent's: a=1, b=2, c=3
// gives "t1s2c3" under "t1s2", named "Врста 1-2-3".
QList<Category> tree()
{
    QList<Category> all;
    const auto make = [&all](const QString &uuid, const std::optional<QString> &parent, const QString &name) {
        Category c;
        c.uuid = uuid;
        c.parentUuid = parent;
        c.categoryName = name;
        c.articlesCount = 5;
        c.color = QStringLiteral("2a9d8f");
        all.append(c);
    };
    for (int a = 0; a < kTop; ++a) {
        const QString top = QStringLiteral("t%1").arg(a);
        make(top, std::nullopt, QStringLiteral("Група %1").arg(a));
        for (int b = 0; b < kSecond; ++b) {
            const QString second = top + QStringLiteral("s%1").arg(b);
            make(second, top, QStringLiteral("Подгрупа %1-%2").arg(a).arg(b));
            for (int c = 0; c < kThird; ++c)
                make(second + QStringLiteral("c%1").arg(c), second, QStringLiteral("Врста %1-%2-%3").arg(a).arg(b).arg(c));
        }
    }
    return all;
}

const QList<Category> &shop()
{
    // Built on the first call and kept, so later callers share one list. main calls it for the
    // paths before any round runs, which keeps the building out of the timings.
    static const QList<Category> categories = tree();
    return categories;
}

QCoro::Task<QList<Category>> fetchShop()
{
    // Nothing is awaited, so the task finishes without a trip through the event loop and no
    // waiting enters the figures.
    co_return shop();
}

CategoriesList::Options pickerOptions()
{
    CategoriesList::Options options;
    options.selectOnly = true;
    options.onSelected = [](const Category &) {};
    options.fetch = &fetchShop;
    return options;
}

} // namespace

int main(int argc, char *argv[])
{
    // Must come before the QApplication, which picks its platform plugin as it is constructed. A
    // platform already set in the environment is kept.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    EnvConfig::loadFromResources();
    theme::apply(app, configuredTheme());

    // Worked out once, ahead of the rounds, so the bare views receive ready strings. A category
    // without a path still gives an empty row, keeping the row counts equal.
    QStringList paths;
    for (const Category &c : Category::getMapWithPath(shop()).values)
        paths << c.path.value_or(QString());

    // Open to first paint.
    auto openOurs = [] {
        // A local, so each round makes a new widget and also destroys it before the lambda
        // returns; the bare side does the same with its view and model.
        CategoriesList list(nullptr, pickerOptions());
        list.resize(600, 800);
        list.show();
        // Delivers posted events such as layout requests at once; the repaints then draw
        // synchronously instead of waiting for the event loop.
        QCoreApplication::sendPostedEvents();
        list.repaint();
        list.rows()->viewport()->repaint();
    };
    auto openBare = [&paths] {
        // Declared before the view, so it is destroyed after it. The paths go in as top-level
        // rows, with no nesting.
        QStandardItemModel model;
        for (const QString &path : paths)
            model.appendRow(new QStandardItem(path));
        QTreeView view;
        view.setModel(&model);
        view.setUniformRowHeights(true);
        view.resize(600, 800);
        view.show();
        QCoreApplication::sendPostedEvents();
        view.repaint();
        view.viewport()->repaint();
    };
    const bench::PairedResult open = bench::runPaired(kRounds, openOurs, openBare);

    // One keystroke in the search of an open list.
    CategoriesList list(nullptr, pickerOptions());
    list.resize(600, 800);
    list.show();
    QCoreApplication::processEvents();
    // Looked up by object name, which must match the one the widget gives its search field, since
    // keyOurs uses the pointer directly.
    auto *search = list.findChild<QLineEdit *>(QStringLiteral("categoriesSearch"));

    QStandardItemModel bareModel;
    for (const QString &path : paths)
        bareModel.appendRow(new QStandardItem(path));
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&bareModel);
    // Needed for a match: the typed "в" is lower case, while the third-level names start with a
    // capital, as in "Врста 0-0-0".
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    QListView bareList;
    bareList.setModel(&proxy);
    bareList.setUniformItemSizes(true);
    bareList.resize(600, 800);
    bareList.show();
    QCoreApplication::processEvents();

    int round = 0;
    // Even calls type the letter and odd calls clear it, so the text differs from the call before
    // and the filter has work to do each time.
    auto keyOurs = [&] {
        // "в" narrows to the third level; every other round it is taken back.
        const QString text = round++ % 2 ? QString() : QStringLiteral("в");
        search->setText(text);
        // QLineEdit emits textEdited only for user edits, not for setText, so the signal is sent
        // by hand to stand for typing.
        Q_EMIT search->textEdited(text);
        QCoreApplication::sendPostedEvents();
        list.rows()->viewport()->repaint();
    };
    // A counter of its own keeps this side's alternation the same whichever side runs first in a
    // round.
    int bareRound = 0;
    auto keyBare = [&] {
        // An empty pattern lets every row through, which is the cleared search.
        proxy.setFilterFixedString(bareRound++ % 2 ? QString() : QStringLiteral("в"));
        QCoreApplication::sendPostedEvents();
        bareList.viewport()->repaint();
    };
    const bench::PairedResult key = bench::runPaired(kRounds, keyOurs, keyBare);

    std::printf("Category tree of %lld categories:\n", static_cast<long long>(shop().size()));
    bench::printPaired("open to first paint", "a bare QTreeView over the same paths", open, kGoalRatio, kRounds);
    bench::printPaired("one search keystroke", "a bare QListView behind a filter proxy", key, kGoalRatio, kRounds);
    // The frame goal is judged on the median, so single slow rounds do not decide it. A miss is
    // only printed; the exit code stays 0.
    std::printf("  keystroke median %.3f ms   goal < %.0f ms: %s\n", key.oursMs.median, kKeystrokeGoalMs,
                key.oursMs.median < kKeystrokeGoalMs ? "met" : "missed");
    return 0;
}
