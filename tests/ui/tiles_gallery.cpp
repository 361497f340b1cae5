// Test-only: pictures of the tile grid, its kiosk layout and the positions grid against the
// stand-in, at 700, 900 and 1300 pixels, written as PNG files into the folder given as the first
// argument.
#include "core/models/invoice/invoice.h"
#include "core/services/data_service.h"
#include "core/prefs/preference_keys.h"
#include "core/prefs/preferences.h"
#include "core/platform/app_themes.h"
#include "core/platform/env_config.h"
#include "core/middleware/http_utils.h"
#include "mw_standin.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/screens/horeca/horeca_button.h"
#include "ui/screens/horeca/horeca_positions.h"
#include "ui/screens/tiles/tile_grid.h"
#include "ui/utils/article_image_provider.h"
#include "ui/utils/theme.h"
#include "ui/widgets/primitives/shortcut_size_slider.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace {

// A stand-in picture: a soft gradient with a round fruit on it.
QByteArray picture(const QString &uuid)
{
    QImage image(240, 240, QImage::Format_ARGB32);
    // The remainder keeps the hue between 0 and 359. One uuid gives the same colour each time it
    // is asked for, so an article keeps its picture from one window to the next.
    const QColor base = QColor::fromHsv(int(qHash(uuid) % 360), 90, 230);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 240, 240);
    gradient.setColorAt(0, base.lighter(130));
    gradient.setColorAt(1, base.darker(130));
    painter.fillRect(image.rect(), gradient);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(base.darker(170));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(60, 60, 120, 120));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Works on a window that is already shown and keeps its widgets, so a series of calls shows the
// same grid laid out again at each width. The wait leaves time for the layout and the pictures to
// settle.
void shoot(QWidget *window, const QSize &size, const QString &file)
{
    window->resize(size);
    QTest::qWait(600);
    ModalLayer::grabWindow(window).save(file);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    MwStandin standin;
    if (!standin.listen())
        return 1;
    const QString base = standin.baseUrl().toString();
    EnvConfig::setForTests({{"MW_API_URL", base}, {"THEME", "orange"}});
    HttpUtils::setBaseUrl(base);
    theme::apply(app, configuredTheme());
    // Answers without the network. The uuid is taken by value, so the coroutine owns its copy, and
    // the task finishes without suspending.
    ArticleImageCache::setFetcher([](QString uuid) -> QCoro::Task<std::optional<QByteArray>> {
        co_return picture(uuid);
    });

    // More tiles: a fuller root level, two with pictures, a variable-quantity one.
    StandinState &state = standin.state();
    Json &tiles = state.catalogue["shortcuts"];
    // Positions 6 to 22 allow at most 17 tiles, so ids run from 100 to 116 at most and stay clear
    // of the group's 200; the group's position 23 follows the last possible tile.
    qint64 id = 100;
    qint64 position = 6;
    for (std::size_t i = 0; i < state.articles.size() && position <= 22; ++i) {
        Json &article = state.articles[i];
        // Articles with a parent get no tile of their own. They still advance i, so the patterns
        // below follow the article's index and not the number of tiles made.
        if (article.contains("parentUuid") && !article["parentUuid"].is_null())
            continue;
        if (i % 3 == 0)
            article["imageLastModified"] = "2024-03-01T10:00:00";
        Json tile = Json::object();
        tile["id"] = id++;
        tile["articleUuid"] = article["uuid"];
        tile["parentId"] = nullptr;
        tile["position"] = position++;
        tile["name"] = article["name"];
        tile["color"] = i % 2 ? "ff2a9d8f" : "ffe76f51";
        tile["imageUrl"] = nullptr;
        // The first test wins: i = 1 gives 2.5, i = 2 gives 0, i = 3 gives null, and i = 9, which
        // fits both tests, gives 2.5.
        tile["quantity"] = i % 4 == 1 ? Json(2.5) : (i % 7 == 2 ? Json(0.0) : Json(nullptr));
        tiles.push_back(tile);
    }
    Json group = Json::object();
    group = {{"id", 200}, {"articleUuid", ""}, {"parentId", nullptr}, {"position", 23}, {"name", "Пића"},
             {"color", "ff9c27b0"}, {"imageUrl", nullptr}, {"quantity", nullptr}};
    tiles.push_back(group);
    // Lies above every id handed out here, so counting on from it does not meet an existing tile.
    state.catalogue["nextShortcutId"] = 300;

    MemoryPreferences prefs;
    pref::kHomeThemeName.set(prefs, QStringLiteral("expandableOnLarge"));
    pref::kOpenAccounts.set(prefs, true);
    pref::kShowArticleNameOnImage.set(prefs, true);
    DataService *ds = DataService::install(std::make_unique<DataService>(&prefs));

    {
        // Each block has its own window, and the widgets added to its layout become its children,
        // so they are destroyed at the closing brace before the next block starts.
        QWidget window;
        new QVBoxLayout(&window);
        window.layout()->addWidget(new TileGrid(*ds));
        // Has to be repeated in each block, because the window set before it no longer exists.
        ModalLayer::setRootWindow(&window);
        window.resize(700, 760);
        window.show();
        shoot(&window, {700, 760}, dir + QStringLiteral("/tiles_700.png"));
        shoot(&window, {900, 760}, dir + QStringLiteral("/tiles_900.png"));
        shoot(&window, {1300, 760}, dir + QStringLiteral("/tiles_1300.png"));
    }
    {
        // Set before the new grid is built, so that it starts in kiosk mode; the same service and
        // store are used as in the first block.
        pref::kKioskModeEnabled.set(prefs, true);
        // A static shared by the whole program. It is switched off again at the end of the block
        // so that the tables are not pictured in edit mode.
        ShortcutSizeSlider::editMode = true;
        QWidget window;
        new QVBoxLayout(&window);
        window.layout()->addWidget(new TileGrid(*ds));
        ModalLayer::setRootWindow(&window);
        window.resize(1300, 760);
        window.show();
        shoot(&window, {1300, 760}, dir + QStringLiteral("/kiosk_1300.png"));
        shoot(&window, {700, 760}, dir + QStringLiteral("/kiosk_at_700.png"));
        ShortcutSizeSlider::editMode = false;
    }
    {
        // A table with an open bill and the first one current.
        Json &positions = state.operations["positions"];
        Invoice open;
        Item line;
        line.name = QStringLiteral("Кафа /ком");
        // The amounts agree with each other: 3 * 120 = 360.
        line.quantity = 3;
        line.unitPrice = 120;
        line.totalAmount = 360;
        open.items.append(line);
        if (positions.size() > 1)
            positions[1]["invoice"] = invoiceToJson(open).toStdString();
        QCoro::waitFor(ds->selectPosition(1));
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(new HorecaButton(*ds, 50, 180));
        layout->addWidget(new HorecaPositions(*ds));
        ModalLayer::setRootWindow(&window);
        window.resize(700, 760);
        window.show();
        shoot(&window, {700, 760}, dir + QStringLiteral("/tables_700.png"));
        shoot(&window, {900, 760}, dir + QStringLiteral("/tables_900.png"));
        shoot(&window, {1300, 760}, dir + QStringLiteral("/tables_1300.png"));
    }
    return 0;
}
