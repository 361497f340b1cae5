/*
 * Shows colour dots in a scroll area and lets the user pick one. Each resize of the picker makes
 * the grid choose its columns and cell size again, and painting, hit testing and dotCenter all
 * take their geometry from cellRect. A tap travels from the grid to the picker, which tells its
 * owner and then moves the mark.
 */
#include "ui/widgets/primitives/my_color_picker.h"

#include "ui/utils/kit_style.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

#include <cmath>

namespace {
const QColor kDotBorder(0xE0, 0xE0, 0xE0);
constexpr int kCheckSize = 24;
} // namespace

MyColorPicker::MyColorPicker(QList<QColor> colors, QColor initialColor, QWidget *parent)
    : QScrollArea(parent)
    , m_grid(new ColorDotGrid(std::move(colors), initialColor))
{
    setFrameShape(QFrame::NoFrame);
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // No bar taking width from the dots: the grid scrolls by finger.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // layoutFor sets the grid's size itself; a resizable widget would be sized by the scroll area
    // instead.
    setWidgetResizable(false);
    m_grid->setObjectName(QStringLiteral("colorDotGrid"));
    // The grid was created without a parent; from here the scroll area owns it.
    setWidget(m_grid);
    kit::enableKineticScroll(this);
    connect(m_grid, &ColorDotGrid::tapped, this, [this](const QColor &color) {
        // The owner hears first, then the mark moves (also onto the colour marked already).
        Q_EMIT colorChanged(color);
        m_grid->m_picked = color;
        m_grid->update();
    });
}

QColor MyColorPicker::pickedColor() const
{
    return m_grid->picked();
}

QList<QColor> MyColorPicker::colors() const
{
    return m_grid->colors();
}

int MyColorPicker::columns() const
{
    return m_grid->columns();
}

QPoint MyColorPicker::dotCenter(int index) const
{
    return m_grid->cellRect(index).center();
}

int MyColorPicker::columnsFor(int width)
{
    // A width of 300 gives 300 / 52 = 5.8, so 6 columns. Zero or negative widths give 1, which
    // keeps the divisions by the column count valid.
    return qMax(1, int(std::ceil(qMax(0, width) / double(kDot + kGap))));
}

QSize MyColorPicker::sizeHint() const
{
    return {6 * (kDot + kGap), kHeight};
}

void MyColorPicker::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    m_grid->layoutFor(viewport()->width());
}

ColorDotGrid::ColorDotGrid(QList<QColor> colors, QColor picked, QWidget *parent)
    : QWidget(parent)
    , m_colors(std::move(colors))
    , m_picked(picked)
{
}

// At width 300 there are 6 columns with 300 - 50 = 250 to share, so cells of 41; 8 colours then
// need 2 rows and a height of 2 * 41 + 10 = 92.
void ColorDotGrid::layoutFor(int width)
{
    m_columns = MyColorPicker::columnsFor(width);
    const int spare = width - (m_columns - 1) * MyColorPicker::kGap;
    // The upper bound matters when the width divides evenly: 416 gives 8 columns and 346 / 8 = 43,
    // cut to 42. The lower bound keeps a cell visible in a very narrow box.
    m_cell = qBound(1, spare / m_columns, MyColorPicker::kDot);
    const int rows = (int(m_colors.size()) + m_columns - 1) / m_columns;
    const int height = rows > 0 ? rows * m_cell + (rows - 1) * MyColorPicker::kGap : 0;
    resize(qMax(1, width), qMax(1, height));
    update();
}

QRect ColorDotGrid::cellRect(int index) const
{
    const int row = index / m_columns;
    const int column = index % m_columns;
    return {column * (m_cell + MyColorPicker::kGap), row * (m_cell + MyColorPicker::kGap), m_cell, m_cell};
}

void ColorDotGrid::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < m_colors.size(); ++i) {
        const QRectF cell = QRectF(cellRect(i)).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(kDotBorder, 1));
        p.setBrush(m_colors.at(i));
        p.drawEllipse(cell);
        // The mark goes by colour, not by index, so a colour listed twice is marked twice.
        if (m_colors.at(i) == m_picked) {
            const int size = qMin(kCheckSize, m_cell);
            QRect mark(0, 0, size, size);
            mark.moveCenter(cellRect(i).center());
            p.drawPixmap(mark, kit::iconPixmap(QStringLiteral("check"), Qt::white, size, devicePixelRatioF()));
        }
    }
}

void ColorDotGrid::mouseReleaseEvent(QMouseEvent *event)
{
    for (int i = 0; i < m_colors.size(); ++i) {
        if (cellRect(i).contains(event->position().toPoint())) {
            Q_EMIT tapped(m_colors.at(i));
            return;
        }
    }
    // A release in a gap between dots picks nothing.
    QWidget::mouseReleaseEvent(event);
}
