// The cashier's actions on the sales screen as the screen shows them: each from the X input
// event (a tap sent through XTest, timed from its release) to the first frame at the X
// server that shows the result, the stand-in's answer time taken out, against the bare Qt
// equivalent in the same run, alternating round by round:
//   open the sales screen from another menu    bare: a page switch between two built pages
//   tap a tile, on a short bill and on 1,000   bare: a QListView row append
//   tap a bill line -> the line editor shown   bare: a bare dialog over a window
//   line editor OK -> the line painted         bare: that dialog's OK and the row repainted
// Goal for each: under 16 ms of the program's own time and within 1.5x of the bare one. The
// time until the windows come to rest is printed beside it.
//
// The program is esir_testable, signed in, against the stand-in program grown to 5,000
// articles and 500 tiles. The bare program is this bench with --bare. Each runs under an
// X server of its own, so neither covers the other, and both answer the same driver
// commands (src/app/test_driver.h) under the same widget names: one script drives both.
// The tile grid is found as the item view "tileGridView" (the grid's QListView in icon mode,
// as the tile grid being rebuilt names it); while the program has no such item
// view, the tile rows say "not measurable yet".
//
//   bench_screen_actions                    run the comparison (ESIR_BENCH_TRACE=1: and
//                                           print every damaged rectangle of each round)
//   bench_screen_actions --bare [--lines N] the bare program (started by the comparison)
#include "app/test_driver.h"
#include "paired_timing.h"
#include "screen_timing.h"
#include "standin_grown_shop.h"
#include "standin_process.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#ifndef ESIR_PROGRAM
#define ESIR_PROGRAM "esir_testable"
#endif

namespace {

constexpr int kRounds = 15;
constexpr double kGoalMs = 16;
constexpr double kGoalRatio = 1.5;
constexpr int kQuietMs = 150;
constexpr int kMaxMs = 3000;
constexpr int kTiles = 500;
constexpr int kArticles = 5000;
constexpr int kLongBill = 1000;
// The bill table's remove button: a tap this close to a line's left edge takes it off.
constexpr int kRemoveEdge = 36;
constexpr char kTileView[] = "tileGridView";
// Not the first tile: that one sells the bread already on the bill, and adds to its line.
constexpr int kTappedTile = 1;
constexpr char kBillView[] = "billLinesView";

// ---- the bare program ----

// A bill row tapped at its left edge is taken off; elsewhere it opens a bare dialog that
// edits its quantity, as the program's bill table does.
class BareBill : public QListView
{
public:
    explicit BareBill(QWidget *window) : m_window(window)
    {
        // As the program's bill: no focus, so no focus frame is repainted when a dialog goes.
        setUniformItemSizes(true);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (!index.isValid())
            return;
        if (event->position().x() < visualRect(index).left() + kRemoveEdge) {
            model()->removeRow(index.row());
            return;
        }
        auto *dialog = new QDialog(m_window);
        dialog->setObjectName(QStringLiteral("itemQuantity"));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        auto *column = new QVBoxLayout(dialog);
        column->addWidget(new QLabel(index.data().toString()));
        auto *quantity = new QLineEdit(QStringLiteral("1"));
        quantity->setObjectName(QStringLiteral("itemQuantity"));
        column->addWidget(quantity);
        auto *buttons = new QDialogButtonBox;
        buttons->addButton(QStringLiteral("Откажи"), QDialogButtonBox::RejectRole)
            ->setObjectName(QStringLiteral("actionCancel"));
        buttons->addButton(QStringLiteral("Потврди"), QDialogButtonBox::AcceptRole)
            ->setObjectName(QStringLiteral("actionConfirm"));
        column->addWidget(buttons);
        QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
        QObject::connect(buttons, &QDialogButtonBox::accepted, dialog,
                         [dialog, quantity, model = model(), row = index.row()] {
                             const QString name = model->index(row, 0).data().toString().section(u'×', 0, 0);
                             model->setData(model->index(row, 0), name.trimmed() + QStringLiteral(" × ") + quantity->text());
                             dialog->accept();
                         });
        dialog->resize(420, 300);
        dialog->open();
    }

private:
    QWidget *m_window;
};

int runBare(int argc, char **argv, int lines)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare"));
    auto *row = new QHBoxLayout(&window);
    auto *rail = new QVBoxLayout;
    auto *salesButton = new QPushButton(QStringLiteral("Продаја"));
    salesButton->setObjectName(QStringLiteral("railItem0"));
    auto *infoButton = new QPushButton(QStringLiteral("Инфо"));
    infoButton->setObjectName(QStringLiteral("railItem3"));
    rail->addWidget(salesButton);
    rail->addWidget(infoButton);
    rail->addStretch(1);
    row->addLayout(rail);
    auto *pages = new QStackedWidget;
    row->addWidget(pages, 1);

    auto *sales = new QWidget;
    auto *salesRow = new QHBoxLayout(sales);
    QStringList names;
    for (int i = 1; i <= kTiles; ++i)
        names << QStringLiteral("Артикал %1").arg(i, 5, 10, QLatin1Char('0'));
    auto *tiles = new QListView;
    tiles->setObjectName(QLatin1String(kTileView));
    tiles->setViewMode(QListView::IconMode);
    tiles->setGridSize(QSize(110, 110));
    tiles->setUniformItemSizes(true);
    tiles->setResizeMode(QListView::Adjust);
    tiles->setModel(new QStringListModel(names, tiles));
    auto *bill = new BareBill(&window);
    bill->setObjectName(QLatin1String(kBillView));
    QStringList billLines;
    for (int i = 0; i < lines; ++i)
        billLines << names.at(i % kTiles) + QStringLiteral(" × 1");
    auto *billModel = new QStringListModel(billLines, bill);
    bill->setModel(billModel);
    salesRow->addWidget(tiles, 3);
    salesRow->addWidget(bill, 2);
    pages->addWidget(sales);
    pages->addWidget(new QLabel(QStringLiteral("Информације")));

    QObject::connect(salesButton, &QPushButton::clicked, pages, [pages] { pages->setCurrentIndex(0); });
    QObject::connect(infoButton, &QPushButton::clicked, pages, [pages] { pages->setCurrentIndex(1); });
    QObject::connect(tiles, &QListView::clicked, bill, [bill, billModel](const QModelIndex &tile) {
        const int at = billModel->rowCount();
        billModel->insertRow(at);
        billModel->setData(billModel->index(at, 0), tile.data().toString() + QStringLiteral(" × 1"));
        bill->scrollToBottom();
    });
    new TestDriver(&app);
    window.resize(1280, 800);
    window.show();
    return QApplication::exec();
}

// ---- one side of the comparison: a program under an X server of its own ----

struct Side
{
    const char *name = "";
    bench::OwnXServer xserver;
    bench::ScreenWatch watch;
    bench::DrivenProgram program;
    const bench::TimingProxy *proxy = nullptr;
    QString display;
    // Where the bill lies on the sales screen.
    QRect billArea;
    std::vector<double> settledMs;

    bool openDisplay(int index)
    {
        display = xserver.start(index);
        return !display.isEmpty() && watch.open(display);
    }

    bool fail(const QString &what)
    {
        std::fprintf(stderr, "%s: %s\n%s\n", name, qPrintable(what), program.errorOutput().right(3000).constData());
        return false;
    }

    double broke(const QString &what)
    {
        fail(what);
        return -1;
    }

    bool ask(const QString &line, const QString &expected = QStringLiteral("ok"))
    {
        const QString answer = program.command(line);
        return answer == expected || fail(line + QStringLiteral(" answered ") + answer);
    }

    int rows()
    {
        return program.command(QStringLiteral("rows ") + QLatin1String(kBillView)).toInt();
    }
};

QProcessEnvironment screenEnvironment(const QString &display)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return environment;
}

bool startBare(Side &side, int lines)
{
    side.program.stop();
    side.watch.settle(30, 500);
    if (!side.program.start(QCoreApplication::applicationFilePath(),
                            {QStringLiteral("--bare"), QStringLiteral("--lines"), QString::number(lines)},
                            screenEnvironment(side.display)))
        return side.fail(QStringLiteral("did not start"));
    if (!side.ask(QStringLiteral("wait %1 20000").arg(QLatin1String(kBillView))))
        return false;
    side.billArea = side.program.rect(QLatin1String(kBillView)).value_or(QRect());
    return true;
}

// Signed in as the demo shop's first cashier, on the sales screen at 1280 x 800 with the
// bread on the bill.
bool startProgram(Side &side, const QTemporaryDir &home, quint16 proxyPort)
{
    QDir(home.path()).mkpath(QStringLiteral("config/esir"));
    QFile env(home.filePath(QStringLiteral("config/esir/env")));
    if (!env.open(QIODevice::WriteOnly)
        || env.write(QStringLiteral("MW_API_URL=http://127.0.0.1:%1/\n").arg(proxyPort).toUtf8()) < 0)
        return side.fail(QStringLiteral("cannot write its configuration"));
    env.close();
    QProcessEnvironment environment = screenEnvironment(side.display);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("ESIR_TEST_MODE"), QStringLiteral("1"));
    environment.insert(QStringLiteral("ESIR_DRIVER"), QStringLiteral("1"));
    environment.insert(QStringLiteral("ESIR_INITIAL_ROUTE"), QStringLiteral("login"));
    if (!side.program.start(QString::fromUtf8(ESIR_PROGRAM), {}, environment))
        return side.fail(QStringLiteral("did not start"));
    if (!side.ask(QStringLiteral("wait loginKeypad 60000")))
        return false;
    if (!side.program.commandUntil(QStringLiteral("text cashierDropdown"), QStringLiteral("Марко Петровић"), 60000))
        return side.fail(QStringLiteral("the cashiers did not come"));
    for (const char *digit : {"1", "2", "3", "4"})
        if (!side.ask(QStringLiteral("click numericKey_") + QLatin1String(digit)))
            return false;
    if (!side.ask(QStringLiteral("wait inputCode 60000")) || !side.ask(QStringLiteral("resize 1280 800"))
        || !side.ask(QStringLiteral("wait %1 20000").arg(QLatin1String(kBillView))))
        return false;
    if (!side.ask(QStringLiteral("click inputCode")) || !side.ask(QStringLiteral("type 8600123000011"))
        || !side.ask(QStringLiteral("key Return")))
        return false;
    if (!side.program.commandUntil(QStringLiteral("rows ") + QLatin1String(kBillView), QStringLiteral("1")))
        return side.fail(QStringLiteral("the scanned bread did not reach the bill"));
    side.watch.settle();
    side.billArea = side.program.rect(QLatin1String(kBillView)).value_or(QRect());
    return true;
}

// The program's bill filled to `lines` with generated articles that no tile sells (a tile of
// an article on the bill would add to its line, not add one), scanned one by one.
bool fillProgramBill(Side &side, int lines)
{
    if (!side.ask(QStringLiteral("click inputCode")))
        return false;
    for (int n = side.rows(); n < lines; ++n) {
        const QString code = standin_grown_shop::generatedCode(kTiles + 1 + n);
        if (!side.ask(QStringLiteral("type ") + code) || !side.ask(QStringLiteral("key Return")))
            return false;
        if (!side.program.commandUntil(QStringLiteral("rows ") + QLatin1String(kBillView), QString::number(n + 1)))
            return side.fail(QStringLiteral("a scanned article did not reach the bill"));
    }
    side.watch.settle();
    return true;
}

// One timed tap: at the centre of `target`; the result frame is the first damage that
// reaches into what `result` gives once the windows rest. The program's own time to it,
// or -1 when the tap showed nothing.
double timedTap(Side &side, const QRect &target, const std::function<std::optional<QRect>()> &result)
{
    side.watch.settle();
    const bench::Clock::time_point input = side.watch.tap(target.center());
    const QList<bench::Damage> damage = side.watch.collect(kQuietMs, kMaxMs);
    const std::optional<QRect> area = result();
    if (!area) {
        side.fail(QStringLiteral("the result of the tap is not on the screen"));
        return -1;
    }
    const bench::ActionFrames frames = bench::framesOf(damage, input, *area, target, side.proxy);
    if (qEnvironmentVariableIsSet("ESIR_BENCH_TRACE"))
        bench::printTrace(side.name, damage, input, *area, frames, side.proxy);
    if (frames.resultMs < 0)
        side.fail(QStringLiteral("no frame showed the result of the tap"));
    side.settledMs.push_back(frames.settledMs);
    return frames.resultMs;
}

// ---- the rounds ----

double openSalesRound(Side &side)
{
    if (!side.ask(QStringLiteral("click railItem3"))
        || !side.program.commandUntil(QStringLiteral("visible ") + QLatin1String(kBillView), QStringLiteral("no")))
        return -1;
    const std::optional<QRect> salesButton = side.program.rect(QStringLiteral("railItem0"));
    if (!salesButton)
        return side.broke(QStringLiteral("no sales menu"));
    const double ms = timedTap(side, *salesButton, [&side] { return std::optional<QRect>(side.billArea); });
    if (side.program.command(QStringLiteral("visible ") + QLatin1String(kBillView)) != u"yes")
        return side.broke(QStringLiteral("the sales screen did not open"));
    return ms;
}

// A tile tapped adds a line; the line is taken off again (untimed), so every round starts
// from the same bill.
double tileRound(Side &side)
{
    const int before = side.rows();
    const std::optional<QRect> tile = side.program.row(QLatin1String(kTileView), kTappedTile);
    if (!tile)
        return side.broke(QStringLiteral("no tile to tap"));
    const double ms = timedTap(side, *tile, [&side] { return std::optional<QRect>(side.billArea); });
    const QString grown = QString::number(before + 1);
    if (!side.program.commandUntil(QStringLiteral("rows ") + QLatin1String(kBillView), grown))
        return side.broke(QStringLiteral("the tile added no line"));
    const std::optional<QRect> added = side.program.row(QLatin1String(kBillView), before);
    if (!added)
        return -1;
    side.watch.settle();
    side.watch.tap(QPoint(added->left() + 10, added->center().y()));
    if (!side.program.commandUntil(QStringLiteral("rows ") + QLatin1String(kBillView), QString::number(before)))
        return side.broke(QStringLiteral("the added line did not go"));
    return ms;
}

double openEditorRound(Side &side)
{
    const std::optional<QRect> line = side.program.row(QLatin1String(kBillView), 0);
    if (!line)
        return -1;
    const double ms = timedTap(side, *line, [&side] { return side.program.rect(QStringLiteral("itemQuantity")); });
    // The bare dialog's window goes with the click ("gone"); the program's layer does not.
    const QString cancelled = side.program.command(QStringLiteral("click actionCancel"));
    if ((cancelled != u"ok" && cancelled != u"gone")
        || !side.program.commandUntil(QStringLiteral("visible itemQuantity"), QStringLiteral("no")))
        return -1;
    return ms;
}

double confirmEditorRound(Side &side, int round)
{
    const std::optional<QRect> line = side.program.row(QLatin1String(kBillView), 0);
    if (!line)
        return -1;
    side.watch.settle();
    side.watch.tap(line->center());
    if (!side.ask(QStringLiteral("wait itemQuantity 5000")) || !side.ask(QStringLiteral("click itemQuantity@1"))
        || !side.ask(QStringLiteral("key Ctrl+A")) || !side.ask(QStringLiteral("type ") + QString::number(2 + round % 2)))
        return -1;
    const std::optional<QRect> ok = side.program.rect(QStringLiteral("actionConfirm"));
    if (!ok)
        return -1;
    const double ms = timedTap(side, *ok, [&line] { return std::optional<QRect>(*line); });
    if (!side.program.commandUntil(QStringLiteral("visible itemQuantity"), QStringLiteral("no")))
        return side.broke(QStringLiteral("the line editor stayed"));
    return ms;
}

// Runs one action on both sides, alternating, and prints it.
bool compare(const char *what, const char *bareWhat, Side &program, Side &bare,
             const std::function<double(Side &, int)> &round)
{
    program.settledMs.clear();
    bare.settledMs.clear();
    int programRound = 0;
    int bareRound = 0;
    const bench::PairedSamples samples = bench::runPairedSamples(
        kRounds, [&] { return round(program, programRound++); }, [&] { return round(bare, bareRound++); });
    if (!samples.complete) {
        std::printf("%s: the run broke off (see above)\n", what);
        return false;
    }
    bench::printComparison(what, bareWhat, samples.oursMs, samples.baselineMs, kGoalMs, kGoalRatio);
    std::printf("  until the windows rest: program median %.1f ms, bare %.1f ms\n",
                bench::spreadOf(program.settledMs).median, bench::spreadOf(bare.settledMs).median);
    std::fflush(stdout);
    return true;
}

int runComparison(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Side bare;
    bare.name = "bare program";
    Side program;
    program.name = "program";
    if (!bare.openDisplay(0) || !program.openDisplay(1))
        return 1;
    bench::StandinProcess standin;
    bench::TimingProxy proxy;
    if (!standin.start({QStringLiteral("--grow-shop"), QStringLiteral("%1:%2").arg(kArticles).arg(kTiles)})
        || !proxy.start(standin.port()))
        return 1;
    program.proxy = &proxy;
    QTemporaryDir home;
    if (!startBare(bare, 1) || !startProgram(program, home, proxy.port()))
        return 1;
    std::printf("The cashier's actions at the X server (program on %s, bare on %s), %d articles and %d tiles:\n",
                qPrintable(program.display), qPrintable(bare.display), kArticles, kTiles);

    bool ok = compare("open the sales screen from another menu", "(a page switch between two built pages)",
                      program, bare, [](Side &side, int) { return openSalesRound(side); });
    ok = compare("tap a bill line -> the line editor shown", "(a bare dialog over a window)", program, bare,
                 [](Side &side, int) { return openEditorRound(side); })
         && ok;
    ok = compare("line editor OK -> the line painted", "(the bare dialog's OK, the row repainted)", program, bare,
                 confirmEditorRound)
         && ok;

    QString answer;
    if (!program.program.row(QLatin1String(kTileView), 0, &answer)) {
        std::printf("tap a tile, short bill and %d lines: not measurable yet (\"row %s 0\" answers \"%s\": the "
                    "program's tile grid is no item view of that name)\n",
                    kLongBill, kTileView, qPrintable(answer));
        return ok ? 0 : 1;
    }
    const auto tile = [](Side &side, int) { return tileRound(side); };
    ok = compare("tap a tile, short bill", "(a QListView row append)", program, bare, tile) && ok;
    if (!startBare(bare, kLongBill) || !fillProgramBill(program, kLongBill))
        return 1;
    ok = compare("tap a tile, 1,000 lines", "(a QListView row append to 1,000 rows)", program, bare, tile) && ok;
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    int lines = 1;
    bool bare = false;
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--bare") == 0)
            bare = true;
        else if (qstrcmp(argv[i], "--lines") == 0 && i + 1 < argc)
            lines = std::max(0, QByteArray(argv[++i]).toInt());
    }
    return bare ? runBare(argc, argv, lines) : runComparison(argc, argv);
}
