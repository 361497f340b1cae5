// A look at the shell without a middleware: a signed-in administrator, a few badges, and a
// page in the pane. Usage: shell_preview <width> <height> <menu> <out.png> [pane|pdf|html]
#include "ui/layouts/adaptive_layout_route.h"
#include "ui/layouts/home_layout.h"
#include "ui/layouts/flexible_layout.h"
#include "ui/layouts/main_window.h"
#include "ui/layouts/navigator.h"
#include "ui/layouts/shell_state.h"
#include "ui/widgets/shell/navigation_rail.h"
#include <QToolButton>
#include "core/localization/localization.h"
#include "app/routes.h"
#include "ui/screens/html_view_page.h"
#include "ui/screens/pdf_view_page.h"
#include "core/platform/env_config.h"
#include "ui/utils/theme.h"

#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTimer>
#include <QVBoxLayout>

// The page is drawn into memory, so the viewer gets bytes just as it would from a middleware
// answer, with no file on disk. Writer and painter both work on the buffer that fills the returned
// array.
static QByteArray samplePdf()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QSizeF(80, 120), QPageSize::Millimeter));
    QPainter p(&writer);
    QFont f = p.font();
    f.setPointSize(9);
    p.setFont(f);
    const QStringList lines = {"============ ФИСКАЛНИ РАЧУН ============", "ПИБ: 100000001", "Продавница Демо",
                               "Касир: Ана", "Хлеб 1 x 89,00      89,00 Ђ", "Млеко 2 x 139,00   278,00 Ђ",
                               "Укупан износ:          367,00", "Готовина:              400,00"};
    // Positions are in the writer's dots, 1200 to the inch by default: a step of 260 is about 5.5
    // mm, and the eighth line lands at 400 + 7 * 260 = 2220, about 47 mm down a page of 120 mm.
    int y = 400;
    for (const QString &l : lines) {
        p.drawText(200, y, l);
        y += 260;
    }
    // Ending the painter completes the PDF; bytes returned before that would lack the closing part
    // of the document.
    p.end();
    return bytes;
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int width = argc > 1 ? atoi(argv[1]) : 1300;
    const int height = argc > 2 ? atoi(argv[2]) : 800;
    const int menu = argc > 3 ? atoi(argv[3]) : 1;
    const QString out = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QStringLiteral("/tmp/shell.png");
    // Matched loosely below: "pane-extended" both widens the rail and opens the page, since one
    // test looks for "extended" anywhere and the other for the start. "html" must match exactly.
    const QString extra = argc > 5 ? QString::fromLocal8Bit(argv[5]) : QString();
    EnvConfig::setForTests({{"THEME", "orange"}, {"MW_DOC_URL", "https://docs.example/"}});
    theme::apply(app, configuredTheme());

    ShellFacts facts;
    facts.cashierSignedIn = true;
    facts.holdsInvoice = facts.holdsTransactions = facts.holdsReports = true;
    facts.holdsEInvoiceOverview = facts.hasEfakturaAndApi = true;
    facts.purchaseInvoicesUnreadCount = 3;
    facts.warningsCount = 2;
    facts.taxCoreQueueSize = 12;
    facts.lpfrState = QStringLiteral("PinRequired");
    // The lambda holds its own copy of facts, so changes made to the local variable after this
    // line would not reach the shell.
    ShellState::instance()->setFactsSource([facts] { return facts; });
    AdaptiveLayoutRoute::setSalesMenuAllowed([] { return true; });

    MainWindow window;
    Navigator::setRoot(window.navigator());
    routes::install(window.navigator());
    // The empty name is the shell's route. The index goes in as an int because that route refuses
    // a text index.
    window.navigator()->pushNamed(QString(), {{"selectedIndex", menu}});
    window.resize(width, height);
    window.show();

    // Runs inside app.exec(), once the window has had time to open and build the widgets searched
    // for here. Capturing by reference works because main's variables live until exec() returns.
    QTimer::singleShot(200, [&] {
        auto *shell = qobject_cast<HomeLayout *>(window.navigator()->top());
        QWidget *body = shell->findChild<FlexibleLayout *>(QStringLiteral("flexibleLayout"))->body();
        DocumentViewOptions o;
        o.title = QStringLiteral("Рачун: ABCD1234-ABCD1234-42");
        o.options = {{"print", "Штампај"}, {"share", "Подели"}};
        if (extra.contains(QLatin1String("extended")))
            shell->findChild<QToolButton *>(QStringLiteral("railExtend"))->click();
        if (extra.startsWith(QLatin1String("pane"))) {
            auto *page = new QWidget;
            auto *col = new QVBoxLayout(page);
            auto *title = new QLabel(QStringLiteral("<b>Детаљи</b><br>Страница у другом окну приказује детаље изабране ставке."));
            title->setWordWrap(true);
            col->addWidget(title);
            AdaptiveLayoutRoute::push(body, page);
        } else if (extra.startsWith(QLatin1String("pdf"))) {
            AdaptiveLayoutRoute::push(body, new PdfViewPage(samplePdf(), o), true);
        } else if (extra == QLatin1String("html")) {
            AdaptiveLayoutRoute::push(body, new HtmlViewPage(QStringLiteral("<h3>Фискални рачун</h3><p>Укупно: <b>367,00</b></p>"), o), true);
        }
    });
    // Both timers start together, so the page has about 500 ms to load and paint before the grab;
    // quitting then ends exec().
    QTimer::singleShot(700, [&] {
        window.grab().save(out);
        app.quit();
    });
    return app.exec();
}
