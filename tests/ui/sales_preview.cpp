// Pictures of the sales screen against an in-process stand-in (not a test): the narrow
// home page at 700 px, the medium host at 900 px and the large host at 1280 px, each with
// two lines on the bill, in the standard form and in keypad mode, and with the tables on.
// Usage: sales_preview <folder>
#include "core/pos_mw_test_support.h"

#include "core/localization/localization.h"
#include "core/models/article.h"
#include "core/models/internal/legacy_input_data.h"
#include "core/services/data_service.h"
#include "core/prefs/preference_keys.h"
#include "core/prefs/preferences.h"
#include "core/platform/app_themes.h"
#include "core/platform/env_config.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/screens/sales/home_page.h"
#include "ui/screens/sales/standard_layout.h"
#include "ui/utils/theme.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

// Takes the pictures one after another in a single process. Each turn sets up preferences,
// installs a new DataService over them, fills the bill and only then builds the page, so the page
// finds its state ready when it is created.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The folder may be left out; mkpath() also creates missing parents and accepts a folder that
    // exists.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/sales_preview");
    QDir().mkpath(folder);
    pos_mw_testing::StandinSession session;
    theme::apply(app, configuredTheme());

    struct Shot
    {
        QString name;
        QSize size;
        bool keypad;
        // Has a default, so the rows without tables can leave it out.
        bool horeca = false;
    };
    const QList<Shot> shots = {
        {QStringLiteral("home_700"), {700, 800}, false},  {QStringLiteral("home_700_keypad"), {700, 800}, true},
        {QStringLiteral("medium_900"), {900, 900}, false}, {QStringLiteral("medium_900_keypad"), {900, 900}, true},
        {QStringLiteral("large_1280"), {1280, 800}, false}, {QStringLiteral("large_1280_expandable"), {1280, 800}, true},
        {QStringLiteral("home_700_tables"), {700, 800}, false, true},
        {QStringLiteral("medium_900_tables"), {900, 900}, false, true},
        {QStringLiteral("large_1280_tables"), {1280, 800}, false, true},
    };
    for (const Shot &shot : shots) {
        // New for each shot, so a setting made for one picture does not carry over into the next.
        MemoryPreferences prefs;
        if (shot.keypad)
            pref::kBillInputType.set(prefs, QStringLiteral("legacy"));
        // The file name doubles as a switch here and for medium below, so renaming a shot changes
        // its settings. The expandable shot also has keypad set and gets both preferences.
        if (shot.name.contains(QStringLiteral("expandable")))
            pref::kHomeThemeName.set(prefs, QStringLiteral("expandableOnLarge"));
        if (shot.name.startsWith(QStringLiteral("medium")))
            pref::kHomeTabIndex.set(prefs, 2);
        if (shot.horeca) {
            // The tables, with the entry form folded away so the positions tab shows.
            pref::kOpenAccounts.set(prefs, true);
            pref::kShowInputBill.set(prefs, false);
        }
        // Has to come before the instance() calls below, which fill this new service.
        DataService::install(std::make_unique<DataService>(&prefs));
        Article milk;
        milk.uuid = QStringLiteral("p1");
        milk.name = QStringLiteral("Млеко 1 л");
        milk.price = 139;
        milk.uom = QStringLiteral("ком");
        // Copied to keep the unit of measure; the uuid, name and price are then replaced, which
        // makes it a separate article.
        Article bread = milk;
        bread.uuid = QStringLiteral("p2");
        bread.name = QStringLiteral("Хлеб бели 500 г");
        bread.price = 65;
        DataService::instance()->setPromotionApplier({});
        // waitFor() runs an event loop until the task is done, so both lines are on the bill
        // before the page is built: 2 × 139 + 1 × 65 = 343 at the prices given.
        QCoro::waitFor(DataService::instance()->addToInvoice(Item::fromArticle(milk, 2)));
        QCoro::waitFor(DataService::instance()->addToInvoice(Item::fromArticle(bread, 1)));
        if (shot.keypad) {
            LegacyInputData pending;
            pending.quantity = 2.5;
            pending.price = 120;
            DataService::instance()->setLegacyInputData(pending);
        }

        // Declared after prefs, so the window and the page inside it are destroyed first at the
        // end of the turn.
        QWidget window;
        window.resize(shot.size);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        sales::Parts parts;
        parts.state = DataService::instance();
        // A width of 700 falls below the limit and gets HomePage; 900 and 1280 get StandardLayout.
        // The casts give both branches the common type that the conditional needs.
        layout->addWidget(shot.size.width() < 750 ? static_cast<QWidget *>(new HomePage(parts))
                                                  : static_cast<QWidget *>(new StandardLayout(parts)));
        ModalLayer::setRootWindow(&window);
        window.show();
        // A window that is not exposed in time only brings a warning; the picture is still taken.
        if (!QTest::qWaitForWindowExposed(&window))
            qWarning("not exposed");
        QTest::qWait(600); // the searches of the list and the categories come back
        const QString file = folder + u'/' + shot.name + QStringLiteral(".png");
        ModalLayer::grabWindow(&window).save(file);
        qInfo("%s", qPrintable(file));
    }
    return 0;
}
