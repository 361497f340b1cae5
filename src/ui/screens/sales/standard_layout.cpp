#include "ui/screens/sales/standard_layout.h"

#include "ui/screens/bill/bill_panel.h"
#include "ui/screens/sales/input_bill.h"
#include "ui/screens/sales/sales_geometry.h"
#include "ui/screens/sales/sales_parts.h"
#include "ui/screens/sales/sales_prefs.h"
#include "ui/screens/sales/tabs_container.h"
#include "ui/utils/kit_style.h"
#include "ui/widgets/primitives/help_icon.h"

#include <QFrame>
#include <QPainter>
#include <QPixmapCache>
#include <QVBoxLayout>

namespace {

constexpr int kLargeFrom = 1020;

constexpr int kBoxRadius = 10;
// A corner of the box's outline covers this many pixels each way.
constexpr int kBoxCorner = kBoxRadius + 1;

void paintRoundedBox(QPainter &p, const QRectF &box, const QColor &border, const QColor &fill)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(border);
    p.setBrush(fill);
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), kBoxRadius, kBoxRadius);
}

// The four corners of a box outline, drawn once (anti-aliased) at the size of two corners
// each way, and kept.
QPixmap boxCorners(const QColor &border, const QColor &fill)
{
    kit::FaceKey key(QLatin1StringView("sales-box-corners"));
    key << border.rgba() << fill.rgba();
    QPixmap corners;
    if (QPixmapCache::find(key, &corners))
        return corners;
    corners = QPixmap(2 * kBoxCorner, 2 * kBoxCorner);
    corners.fill(Qt::transparent);
    {
        QPainter p(&corners);
        paintRoundedBox(p, QRectF(corners.rect()), border, fill);
    }
    QPixmapCache::insert(key, corners);
    return corners;
}

// A panel of the sales screen: a thin rounded border around its content.
class SalesBox : public QFrame
{
public:
    explicit SalesBox(QWidget *parent) : QFrame(parent) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QColor border(0xd6, 0xd6, 0xd6);
        const QColor fill = palette().color(QPalette::Base);
        const QRect area = rect();
        if (!qFuzzyCompare(devicePixelRatioF(), 1.0) || area.width() < 2 * kBoxCorner
            || area.height() < 2 * kBoxCorner || border.alpha() != 255) {
            paintRoundedBox(p, QRectF(area), border, fill);
            return;
        }
        // The boxes fill the screen's height and the window is painted whole after every
        // dialog: the outline as a path would be rasterised edge to edge each time. The same
        // pixels from plain fills and the kept corners.
        const int w = area.width();
        const int h = area.height();
        const int c = kBoxCorner;
        p.fillRect(QRect(c, 1, w - 2 * c, h - 2), fill);
        p.fillRect(QRect(1, c, c - 1, h - 2 * c), fill);
        p.fillRect(QRect(w - c, c, c - 1, h - 2 * c), fill);
        p.fillRect(QRect(c, 0, w - 2 * c, 1), border);
        p.fillRect(QRect(c, h - 1, w - 2 * c, 1), border);
        p.fillRect(QRect(0, c, 1, h - 2 * c), border);
        p.fillRect(QRect(w - 1, c, 1, h - 2 * c), border);
        const QPixmap corners = boxCorners(border, fill);
        p.drawPixmap(0, 0, corners, 0, 0, c, c);
        p.drawPixmap(w - c, 0, corners, c, 0, c, c);
        p.drawPixmap(0, h - c, corners, 0, c, c, c);
        p.drawPixmap(w - c, h - c, corners, c, c, c, c);
    }
};

} // namespace

StandardLayout::StandardLayout(sales::Parts parts, QWidget *parent)
    : QWidget(parent)
    , m_parts(std::move(parts))
    , m_expandableTheme(sales_prefs::expandableOnLarge())
{
    setObjectName(QStringLiteral("standardLayout"));
    m_help = new HelpIcon(QStringLiteral("unos-računa"), this);
    m_help->setObjectName(QStringLiteral("salesHelp"));
    m_billBox = box(QStringLiteral("billBox"), new BillPanel(m_parts.billPanel(), BillPanel::Options{true}));
    m_entry = new InputBill(m_parts);
    m_entryBox = box(QStringLiteral("entryBox"), m_entry);
    m_tabsBox = box(QStringLiteral("tabsBox"), tabs());
    m_tabsBuiltWithEntry = sales_prefs::showInputBill();
}

TabsContainer *StandardLayout::tabs()
{
    auto *host = new TabsContainer(m_parts);
    // The help mark sits over the tab host's top right corner, in every arrangement.
    host->reserveHeaderEnd(m_help->sizeHint().width() + 4);
    connect(host, &TabsContainer::entryFormToggled, this, &StandardLayout::relayout);
    return host;
}

QWidget *StandardLayout::box(const QString &name, QWidget *content)
{
    auto *frame = new SalesBox(this);
    frame->setObjectName(name);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(5, 5, 5, 5);
    content->setParent(frame);
    layout->addWidget(content);
    return frame;
}

void StandardLayout::place(QWidget *target, double x, double y, double w, double h)
{
    if (w <= 0 || h <= 0) {
        target->hide();
        return;
    }
    target->setGeometry(qRound(x), qRound(y), qRound(w), qRound(h));
    target->show();
}

void StandardLayout::relayout()
{
    const double w = width();
    const double h = height();
    const int windowWidth = window()->width();
    constexpr double kMargin = 5;
    if (windowWidth >= kLargeFrom && m_expandableTheme) {
        m_arrangement = Arrangement::Expandable;
        const bool entry = sales_prefs::showInputBill();
        const bool lists = sales_prefs::showLists();
        if (entry != m_tabsBuiltWithEntry && m_tabsBox) {
            // The tab host moves in the row: a new one, with or without the positions tab.
            // The arrow that asked for this is inside the old host: it goes after the click.
            QWidget *old = m_tabsBox;
            old->hide();
            old->setParent(nullptr);
            old->deleteLater();
            m_tabsBox = box(QStringLiteral("tabsBox"), tabs());
            m_tabsBuiltWithEntry = entry;
        }
        const auto c = sales_geometry::expandableColumns(w, entry, lists);
        double x = kMargin;
        place(m_billBox, x, kMargin, c.bill, h - 2 * kMargin);
        x += c.bill + 2 * kMargin;
        place(m_entryBox, x, kMargin, c.entry, h - 2 * kMargin - 15);
        if (entry)
            x += c.entry + 2 * kMargin;
        place(m_tabsBox, x, kMargin, c.tabs, h - 2 * kMargin);
    } else if (windowWidth >= kLargeFrom) {
        m_arrangement = Arrangement::Standard;
        const auto c = sales_geometry::standardColumns(w);
        double x = kMargin;
        place(m_billBox, x, kMargin, c.bill, h - 2 * kMargin);
        x += c.bill + 2 * kMargin;
        place(m_entryBox, x, kMargin, c.entry, h - 2 * kMargin);
        x += c.entry + 2 * kMargin;
        place(m_tabsBox, x, kMargin, c.tabs, h - 2 * kMargin);
    } else {
        m_arrangement = Arrangement::Medium;
        const bool entry = sales_prefs::showInputBill();
        const auto m = sales_geometry::mediumLayout(w, h, entry);
        place(m_billBox, kMargin, kMargin, m.billWidth, m.billHeight);
        const double right = m.billWidth + 3 * kMargin;
        place(m_tabsBox, right, kMargin, m.rightWidth, m.tabsHeight);
        place(m_entryBox, right, m.tabsHeight + 3 * kMargin, m.rightWidth, entry ? m.entryHeight : 0);
    }
    const QSize help = m_help->sizeHint();
    m_help->setGeometry(int(w) - 10 - help.width(), 10, help.width(), help.height());
    m_help->raise();
}

void StandardLayout::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void StandardLayout::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    relayout();
}
