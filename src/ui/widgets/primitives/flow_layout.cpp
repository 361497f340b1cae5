/*
 * Wraps items into rows with one routine, doLayout(), that serves both measuring and placing.
 * heightForWidth() runs it without moving anything, and setGeometry() runs it again to place the
 * items, so the reported height comes from the same row breaks. Empty items, such as hidden
 * widgets, take no room and no gap. The layout owns its items until takeAt() hands one out.
 */
#include "ui/widgets/primitives/flow_layout.h"

#include <QWidget>

FlowLayout::FlowLayout(QWidget *parent, int hSpacing, int vSpacing)
    : QLayout(parent)
    , m_hSpacing(hSpacing)
    , m_vSpacing(vSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // takeAt() returns null once the list is empty, which ends the loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

int FlowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    // value() gives null for an index out of range, which is how callers iterating over a layout
    // find its end.
    return m_items.value(index);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    return doLayout(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    // The largest single item is enough, because a narrower width only leads to more rows.
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const
{
    // One row of everything.
    int w = 0;
    int h = 0;
    for (const QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        if (w > 0)
            w += m_hSpacing;
        w += item->sizeHint().width();
        h = std::max(h, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return QSize(w + m.left() + m.right(), h + m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    doLayout(rect, true);
}

int FlowLayout::doLayout(const QRect &rect, bool apply) const
{
    const QMargins m = contentsMargins();
    const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
    int y = area.y();
    int total = 0;
    qsizetype i = 0;
    QList<QLayoutItem *> visible;
    for (QLayoutItem *item : m_items)
        if (!item->isEmpty())
            visible.append(item);
    while (i < visible.size()) {
        // Gather one row.
        qsizetype end = i;
        int rowWidth = 0;
        int rowHeight = 0;
        while (end < visible.size()) {
            const QSize s = visible[end]->sizeHint();
            // In an area 100 wide with gaps of 5, items of 40, 50 and 30 give 40, then 95, then
            // 130, so the third starts a new row.
            const int next = rowWidth + (end > i ? m_hSpacing : 0) + s.width();
            // The first item of a row is taken even when it is too wide; otherwise the row would
            // be empty and the outer loop would never advance.
            if (end > i && next > area.width())
                break;
            rowWidth = next;
            rowHeight = std::max(rowHeight, s.height());
            ++end;
        }
        if (apply) {
            int x = area.x() + (m_centered ? std::max(0, (area.width() - rowWidth) / 2) : 0);
            for (qsizetype k = i; k < end; ++k) {
                const QSize s = visible[k]->sizeHint();
                // An item wider than the area is narrowed to it, not left to stick out.
                const int w = std::min(s.width(), area.width());
                visible[k]->setGeometry(QRect(x, y + (rowHeight - s.height()) / 2, w, s.height()));
                x += w + m_hSpacing;
            }
        }
        y += rowHeight + m_vSpacing;
        // The gap counts only between rows: two rows of 20 with a gap of 5 give 20 + 25 = 45.
        total += rowHeight + (total > 0 ? m_vSpacing : 0);
        i = end;
    }
    return total + m.top() + m.bottom();
}
