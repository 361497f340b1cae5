/*
 * Offers a list of one-line or two-line options and reports the index of the chosen row through a
 * callback. The constructor copies each row into custom item roles, and SelectRowDelegate reads
 * those roles to measure and paint it. Clicks and keyboard activation both end in pick(), which
 * lets only the first choice through and then closes the dialog. preferredSizeFor() sizes the list
 * from the window and the card around it, and showSelectRows() wraps the whole in a coroutine that
 * waits for the closing.
 */
#include "ui/dialogs/select_dialog.h"

#include "ui/utils/kit_style.h"
#include "ui/dialogs/modal_layer.h"

#include <QListView>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

constexpr int kKeyRole = Qt::UserRole + 1;
constexpr int kTextRole = Qt::UserRole + 2;
constexpr int kOutlinedRole = Qt::UserRole + 3;

// Two lines per option; the selected option gets a rounded outline in the primary colour.
class SelectRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The role is set only for rows that have a text, so its validity decides the second line;
        // a text that is present but empty still takes the space.
        const bool twoLines = index.data(kTextRole).isValid();
        const QFontMetrics title(titleFont(option));
        const QFontMetrics sub(subFont(option));
        // Padding of 12 above and below, and 2 between the lines. With line heights of 20 and 17
        // two lines need 24 + 20 + 2 + 17 = 63; one line needs 44 and is raised to 56.
        const int h = 2 * 12 + title.height() + (twoLines ? 2 + sub.height() : 0);
        return {option.rect.width(), std::max(h, 56)};
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        // The view uses the same painter for the other rows, so pen, brush and font must be
        // restored at the end.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(option.rect).adjusted(4, 2, -4, -2);
        const QColor primary = option.palette.color(QPalette::Highlight);
        if (option.state & QStyle::State_Sunken || option.state & QStyle::State_HasFocus) {
            QColor tint = primary;
            tint.setAlpha(28);
            p->setPen(Qt::NoPen);
            p->setBrush(tint);
            p->drawRoundedRect(r, 5, 5);
        }
        if (index.data(kOutlinedRole).toBool()) {
            p->setPen(QPen(primary, 2));
            p->setBrush(Qt::NoBrush);
            // A pen of width 2 reaches 1 to each side of its path; the inset keeps the outline
            // inside the tinted area.
            p->drawRoundedRect(r.adjusted(1, 1, -1, -1), 5, 5);
        }
        const QRect textRect = option.rect.adjusted(18, 12, -18, -12);
        const QFont tf = titleFont(option);
        p->setFont(tf);
        p->setPen(option.palette.color(QPalette::Text));
        const QFontMetrics tm(tf);
        // drawText() at a point takes the baseline, not the top, hence the added ascent. The
        // second line sits below the title's height plus the same gap of 2 that sizeHint() counts.
        p->drawText(textRect.topLeft() + QPoint(0, tm.ascent()),
                    tm.elidedText(index.data(kKeyRole).toString(), Qt::ElideRight, textRect.width()));
        if (const QVariant sub = index.data(kTextRole); sub.isValid()) {
            const QFont sf = subFont(option);
            const QFontMetrics sm(sf);
            p->setFont(sf);
            p->setPen(option.palette.color(QPalette::PlaceholderText));
            p->drawText(textRect.topLeft() + QPoint(0, tm.height() + 2 + sm.ascent()),
                        sm.elidedText(sub.toString(), Qt::ElideRight, textRect.width()));
        }
        p->restore();
    }

private:
    // Shared by sizeHint() and paint(), as is subFont(), so the measured height fits the text that
    // is drawn.
    static QFont titleFont(const QStyleOptionViewItem &option)
    {
        QFont f = option.font;
        f.setPixelSize(17);
        f.setWeight(QFont::DemiBold);
        return f;
    }
    static QFont subFont(const QStyleOptionViewItem &option)
    {
        QFont f = option.font;
        f.setPixelSize(14);
        return f;
    }
};

} // namespace

SelectDialog::SelectDialog(QList<SelectRow> rows, std::function<void(int)> onSelect,
                           std::optional<QString> selected, const QString &title, QWidget *parent)
    : KitDialog(parent)
    , m_rows(std::move(rows))
    , m_onSelect(std::move(onSelect))
    , m_selected(std::move(selected))
    , m_list(new QListView(this))
    , m_model(new QStandardItemModel(this))
{
    setTitle(title);
    setPadding(16);
    for (const SelectRow &row : std::as_const(m_rows)) {
        auto *item = new QStandardItem;
        // "Izaberi" is the same in every language.
        item->setData(row.key.value_or(QStringLiteral("Izaberi")), kKeyRole);
        if (row.text)
            item->setData(*row.text, kTextRole);
        // An absent key matches an absent selected key.
        item->setData(row.key == m_selected, kOutlinedRole);
        item->setEditable(false);
        m_model->appendRow(item);
    }
    m_list->setModel(m_model);
    // The view does not take ownership of a delegate; passing the list as its parent is what gets
    // it deleted.
    m_list->setItemDelegate(new SelectRowDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The outline marks the option that was selected on opening; a click does not move it.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->viewport()->setAutoFillBackground(false);
    kit::enableKineticScroll(m_list);
    body()->addWidget(m_list);

    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &i) { pick(i.row()); });
    // Where the platform activates items on a single click, one press raises both signals;
    // m_picked in pick() drops the second.
    connect(m_list, &QListView::activated, this, [this](const QModelIndex &i) { pick(i.row()); });
}

// Empty when no key matches the selected one, and more than one row when several rows share that
// key.
QList<int> SelectDialog::outlinedRows() const
{
    QList<int> out;
    for (int r = 0; r < m_model->rowCount(); ++r)
        if (m_model->item(r)->data(kOutlinedRole).toBool())
            out.append(r);
    return out;
}

// The width jumps at 750: a window of 749 gives 599, one of 750 gives 500. A window of 400 by 800
// gives a list of 320 by 600.
QSize SelectDialog::listSizeFor(const QSize &window)
{
    const int w = window.width() < 750 ? qRound(window.width() * 0.8) : 500;
    return {w, qRound(window.height() * 0.75)};
}

std::optional<QSize> SelectDialog::preferredSizeFor(const QSize &area) const
{
    // The list takes its share of the window; the card adds its title and padding.
    const QSize list = listSizeFor(area);
    // Although the method is const, it fixes the list's size, so asking for the preferred size
    // also applies it to the list.
    m_list->setFixedSize(list);
    const QMargins m = layout()->contentsMargins();
    // An empty title adds neither its height nor the spacing that would separate it from the list.
    const int titleHeight = title().isEmpty() ? 0 : heightForTitle(list.width()) + layout()->spacing();
    return QSize(list.width() + m.left() + m.right(), list.height() + titleHeight + m.top() + m.bottom());
}

// Rows were added to the model in the order of m_rows, so the view's row is also the index given
// to the callback. The flag is set before the callback, which may run code that leads back here,
// and the dialog closes only after the callback has returned.
void SelectDialog::pick(int row)
{
    if (m_picked || row < 0 || row >= m_rows.size())
        return;
    m_picked = true;
    if (m_onSelect)
        m_onSelect(row);
    accept();
}

// Finishes when the dialog closes, whether by a choice or by a dismissal, and only a choice calls
// onSelect. Rows, callback and texts are taken by value, so the coroutine holds its own copies.
QCoro::Task<> showSelectRows(QWidget *context, QList<SelectRow> rows,
                             std::function<void(int)> onSelect, std::optional<QString> selected,
                             QString title)
{
    auto *dialog = new SelectDialog(std::move(rows), std::move(onSelect), std::move(selected), title);
    co_await kit::openDialog(context, dialog, {.barrierDismissible = true, .margin = 0});
}
