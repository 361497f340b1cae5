// A level of 500 article tiles with pictures, after the first load (the pictures decoded and
// in the cache): building the level's model and painting what a 1300 × 760 window shows of
// it in the card grid view (every card painted anew), against building and painting a grid
// of 500 plain push buttons in the same window.
// Goal: under 16 ms (one frame) for the tile grid; the ratio to the buttons is printed
// beside it.
#include "paired_timing.h"

#include "core/models/shortcut.h"
#include "core/platform/env_config.h"
#include "core/rules/tile_rules.h"
#include "ui/screens/tiles/tile_cards.h"
#include "ui/models/card_cell_model.h"
#include "ui/screens/tiles/card_grid_view.h"
#include "ui/utils/article_image_provider.h"

#include <QApplication>
#include <QBuffer>
#include <QGridLayout>
#include <QImage>
#include <QPainter>
#include <QPushButton>

#include <qcoro/qcorotask.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int kTiles = 500;
constexpr int kRounds = 30;
constexpr double kGoalMs = 16;
const QSize kWindow(1300, 760);

QByteArray png(int n)
{
    QImage image(240, 240, QImage::Format_ARGB32);
    image.fill(QColor::fromHsv(n * 37 % 360, 120, 220));
    QPainter painter(&image);
    painter.setBrush(Qt::white);
    painter.drawEllipse(60, 60, 120, 120);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QList<Shortcut> level()
{
    QList<Shortcut> tiles;
    for (int i = 0; i < kTiles; ++i) {
        Shortcut tile;
        tile.id = i + 1;
        tile.position = i + 1;
        tile.name = QStringLiteral("Артикал број %1").arg(i);
        tile.color = QStringLiteral("ff2a9d8f");
        tile.quantity = i % 3 ? std::optional<double>() : std::optional<double>(2.5);
        Article article;
        article.uuid = QStringLiteral("bench-%1").arg(i);
        article.name = *tile.name;
        article.price = 100 + i;
        article.imageLastModified = QStringLiteral("2024-03-01");
        tile.articleUuid = article.uuid;
        tile.article = article;
        tiles.append(tile);
    }
    return tiles;
}

// The cells of a level as the tile grid's model holds them.
class LevelCells : public CardCellModel
{
public:
    using CardCellModel::setCells;
};

// What the grid's model does on each load of the level: a card per cell, pictures from the
// cache.
QList<CardCell> buildCells(const QList<Shortcut> &tiles)
{
    ArticleImageCache *cache = ArticleImageCache::instance();
    const int count = tile_rules::cellCount(tiles, false);
    QList<CardCell> cells;
    cells.reserve(count);
    for (int i = 0; i < count; ++i) {
        CardCell cell;
        if (const std::optional<Shortcut> tile = tile_rules::tileAt(tiles, i, false)) {
            const std::optional<QImage> picture
                = cache->image({tile->article->uuid, *tile->article->imageLastModified});
            cell.card = tile_cards::articleCard(*tile, picture, true, 0xFFFF9800);
            cell.draggable = true;
        }
        cells.append(std::move(cell));
    }
    return cells;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    EnvConfig::setForTests({{QStringLiteral("THEME"), QStringLiteral("orange")}});
    ArticleImageCache::setFetcher([](QString uuid) -> QCoro::Task<std::optional<QByteArray>> {
        co_return png(uuid.section(u'-', 1).toInt());
    });
    const QList<Shortcut> tiles = level();
    // The first load: every picture fetched and decoded once.
    for (const Shortcut &tile : tiles)
        QCoro::waitFor(ArticleImageCache::instance()->load({tile.article->uuid, *tile.article->imageLastModified}));

    QImage frame(kWindow, QImage::Format_ARGB32_Premultiplied);
    CardGridView view;
    view.resize(kWindow.width() - 20, kWindow.height());
    view.setTileSize(tile_rules::kDefaultTileSize, true);
    const QRegion visible(QRect(QPoint(0, 0), kWindow));

    const auto ours = [&] {
        // A new model each round: no card picture is kept from the round before.
        auto model = std::make_unique<LevelCells>();
        model->setCells(buildCells(tiles));
        view.setModel(model.get());
        QPainter painter(&frame);
        view.render(&painter, QPoint(), visible);
        view.setModel(nullptr);
    };
    const auto buttons = [&] {
        auto holder = std::make_unique<QWidget>();
        auto *grid = new QGridLayout(holder.get());
        grid->setSpacing(5);
        const int columns = view.columns();
        for (int i = 0; i < kTiles; ++i)
            grid->addWidget(new QPushButton(tiles.at(i).name.value_or(QString())), i / columns, i % columns);
        holder->resize(kWindow.width() - 20, (kTiles / columns + 1) * 95);
        QPainter painter(&frame);
        holder->render(&painter, QPoint(), visible);
    };
    ours(); // warm-up: fonts, the first card pixmaps
    buttons();
    const bench::PairedResult result = bench::runPaired(kRounds, ours, buttons);
    bench::printPaired("tile grid of 500 (build + paint)", "500 plain buttons (build + paint)", result, 1.0, kRounds);
    std::printf("tile grid goal < %.0f ms: %s (median %.2f ms)\n", kGoalMs,
                result.oursMs.median < kGoalMs ? "met" : "missed", result.oursMs.median);
    return 0;
}
