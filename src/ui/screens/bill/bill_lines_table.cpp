/*
 * Shows the bill's lines under a hand-placed header, with a remove button on each line and a short
 * glow on new ones. The model supplies the rows, and relayoutColumns() works out the column widths
 * and hands them, with the rights and modes, to the delegate that measures and paints. Changes of
 * the model, the data service or the size all lead there, so header and lines share one set of
 * widths. New lines are recognised by their sweep key and the clock, and a timer repaints when the
 * glow is over. Taps are caught on the view's viewport and change the bill through the data
 * service.
 */
#include "ui/screens/bill/bill_lines_table.h"

#include "core/localization/localization.h"
#include "core/services/data_service.h"
#include "ui/dialogs/item_quantity.h"
#include "ui/dialogs/modal_layer.h"
#include "ui/models/bill_lines_model.h"
#include "ui/utils/kit_style.h"
#include "ui/utils/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScroller>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A longer name is cut with an ellipsis on its last permitted line.
constexpr int kNameLines = 3;
constexpr int kPadding = 6;
// Below this window width the panel is a sheet that closes with its last line.
constexpr int kSheetWidth = 635;

} // namespace

// Paints one line of the bill; the table tells it the column widths and which rows are new.
class BillLineDelegate : public QStyledItemDelegate
{
public:
    explicit BillLineDelegate(BillLinesTable *table)
        : QStyledItemDelegate(table), m_table(table)
    {
    }

    // Filled in by the table's relayoutColumns(). Changing a value here repaints nothing by
    // itself: the table also has to update the viewport and, for another block width, drop the
    // kept heights.
    BillTableMetrics metrics;
    bool removeAllowed = true;
    bool eInvoiceMode = false;
    bool reverse = false;

    // Heights are kept by name alone and hold for one block width, so they must go before the view
    // lays its rows out at another.
    void clearCache() { m_heights.clear(); }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QString name = index.data(Qt::DisplayRole).toString();
        const auto it = m_heights.constFind(name);
        if (it != m_heights.cend())
            return {int(metrics.lineBlock + BillTableMetrics::kRemoveButton), *it};
        const QFontMetrics fm(option.font);
        const int lines = nameLayout(name, option.font, nullptr);
        // Padding above and below, the name's lines, then one line of figures. With a line spacing
        // of 20, a font height of 18 and a name on two lines this is 12 + 40 + 18 = 70; short
        // names are raised to the touch target.
        const int height = std::max(theme::kTouchTarget, 2 * kPadding + lines * fm.lineSpacing() + fm.height());
        m_heights.insert(name, height);
        return {int(metrics.lineBlock + BillTableMetrics::kRemoveButton), height};
    }

    // A line is painted once and kept: the bill repaints whole when a dialog over it closes
    // or a line is added, and laying out the texts again is most of a line's cost.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // With reversed lines the glow is limited to the top row, even if others are new too.
        const bool glow = m_table->rowIsNew(index.row()) && (!reverse || index.row() == 0);
        const bool missingCategory = index.data(BillLinesModel::MissingTaxCategoryRole).toBool();
        // Whatever paintLine() draws has to be in this key, or a line would keep its old picture
        // after a change. The row number is left out, so a line that moves can use its picture
        // again.
        QString key = keyPrefix(option) + QString::number(int(glow)) + QString::number(int(missingCategory)) + u':';
        // The closing bar keeps neighbouring figures apart: 1 and 12 would otherwise read the same
        // as 11 and 2.
        for (const int column : {BillLinesModel::UnitPriceColumn, BillLinesModel::DiscountColumn,
                                 BillLinesModel::QuantityColumn, BillLinesModel::TotalColumn})
            key += index.sibling(index.row(), column).data().toString() + u'|';
        key += index.data(Qt::DisplayRole).toString();
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        kit::paintCached(*painter, option.rect, dpr, key, [&](QPainter &p) {
            QStyleOptionViewItem local(option);
            // The picture has its own origin, so the line is drawn at 0,0 and not at its place in
            // the view.
            local.rect.moveTo(0, 0);
            paintLine(&p, local, index, glow, missingCategory);
        });
    }

private:
    void paintLine(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index, bool glow,
                   bool missingCategory) const
    {
        painter->save();
        const QRect r = option.rect;
        const QPalette &pal = option.palette;
        if (glow) {
            QColor glow = theme::primary();
            glow.setAlpha(60);
            painter->fillRect(r, glow);
        }

        // The remove button: a circled minus.
        const QRectF button(r.left() + 6, r.top() + (r.height() - 24) / 2.0, 24, 24);
        painter->setRenderHint(QPainter::Antialiasing);
        const QColor removeColor = removeAllowed ? QColor(theme::kRed) : theme::disabledColor();
        painter->setPen(QPen(removeColor, 2));
        painter->setBrush(Qt::NoBrush);
        // Drawn one pixel in, so the outer half of the two pixel pen stays within the 24 pixel
        // square.
        painter->drawEllipse(button.adjusted(1, 1, -1, -1));
        painter->drawLine(QPointF(button.left() + 7, button.center().y()),
                          QPointF(button.right() - 7, button.center().y()));

        const int left = r.left() + int(BillTableMetrics::kRemoveButton);
        const QFontMetrics fm(option.font);
        painter->setFont(option.font);
        painter->setPen(missingCategory ? theme::errorColor() : pal.color(QPalette::Text));
        QTextLayout *layout = nullptr;
        const QString name = index.data(Qt::DisplayRole).toString();
        QTextLayout textLayout(name, option.font);
        layout = &textLayout;
        // Measured by the same function as in sizeHint(), so the figures below the name land
        // inside the height the row was given.
        const int lines = nameLayout(name, option.font, layout);
        for (int i = 0; i < lines; ++i) {
            const QTextLine line = layout->lineAt(i);
            const QPointF at(left, r.top() + kPadding + i * fm.lineSpacing());
            // Text is left over after the last line, so that line is drawn again from its start to
            // the name's end and shortened. For a name of 90 characters whose third line starts at
            // 60 and holds 25, 85 is less than 90, and characters 60 to 89 are fitted into the
            // block with an ellipsis.
            if (i == lines - 1 && line.textStart() + line.textLength() < name.size()) {
                const QString rest = name.mid(line.textStart());
                painter->drawText(QRectF(at, QSizeF(metrics.lineBlock, fm.lineSpacing())), Qt::AlignLeft | Qt::AlignTop,
                                  fm.elidedText(rest, Qt::ElideRight, int(metrics.lineBlock)));
            } else {
                line.draw(painter, at);
            }
        }

        // The figures, end-aligned under the name.
        painter->setPen(pal.color(QPalette::Text));
        const int y = r.top() + kPadding + lines * fm.lineSpacing();
        double x = left;
        auto cell = [&](double width, int column) {
            // A column without width draws nothing and leaves x alone, so the next one moves into
            // its place.
            if (width <= 0)
                return;
            const QString text = index.sibling(index.row(), column).data().toString();
            painter->drawText(QRectF(x, y, width - 2, fm.height()), Qt::AlignRight | Qt::AlignVCenter, text);
            x += width;
        };
        // The order must match the header's in relayoutColumns(). The total uses the price's
        // width. With price 80, no discount and quantity 50, the quantity starts 80 from the left
        // edge of the block and the total 130.
        cell(metrics.price, BillLinesModel::UnitPriceColumn);
        cell(metrics.discount, BillLinesModel::DiscountColumn);
        cell(metrics.quantity, BillLinesModel::QuantityColumn);
        cell(metrics.price, BillLinesModel::TotalColumn);

        painter->setPen(QPen(theme::divider(), 1));
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        painter->restore();
    }

    // Lays the name out in the block's width; at most three lines.
    int nameLayout(const QString &name, const QFont &font, QTextLayout *into) const
    {
        QTextLayout own(name, font);
        // Painting passes its own layout because it needs the lines afterwards; measuring only
        // wants their number and uses the local one.
        QTextLayout *layout = into ? into : &own;
        QTextOption wrap;
        wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout->setTextOption(wrap);
        layout->beginLayout();
        int lines = 0;
        while (lines < kNameLines) {
            QTextLine line = layout->createLine();
            // The text is used up before the limit is reached.
            if (!line.isValid())
                break;
            // A block narrower than one pixel still gets a usable width.
            line.setLineWidth(std::max(1.0, metrics.lineBlock));
            ++lines;
        }
        layout->endLayout();
        return std::max(1, lines);
    }

    // What every line's key shares, built again only when it changes: formatting the widths
    // and a font's key for every painted line cost more than the line's blit.
    const QString &keyPrefix(const QStyleOptionViewItem &option) const
    {
        const QRgb text = option.palette.color(QPalette::Text).rgba();
        // An empty prefix means none was built yet. These are the values that the prefix below is
        // made of; a new one has to go into the comparison, the kept copies and the text alike, or
        // lines would be shown with an outdated look.
        const bool same = !m_prefix.isEmpty() && m_prefixMetrics.lineBlock == metrics.lineBlock
                          && m_prefixMetrics.price == metrics.price && m_prefixMetrics.discount == metrics.discount
                          && m_prefixMetrics.quantity == metrics.quantity && m_prefixRemove == removeAllowed
                          && m_prefixText == text && m_prefixFont == option.font;
        if (!same) {
            m_prefixMetrics = metrics;
            m_prefixRemove = removeAllowed;
            m_prefixText = text;
            m_prefixFont = option.font;
            m_prefix = QStringLiteral("bill-line:%1:%2:%3:%4:%5:%6:%7:")
                           .arg(metrics.lineBlock)
                           .arg(metrics.price)
                           .arg(metrics.discount)
                           .arg(metrics.quantity)
                           .arg(int(removeAllowed))
                           .arg(text)
                           .arg(option.font.key());
        }
        return m_prefix;
    }

    BillLinesTable *m_table;
    // Mutable because Qt declares painting and measuring const, while both fill these caches.
    mutable QHash<QString, int> m_heights;
    mutable QString m_prefix;
    mutable BillTableMetrics m_prefixMetrics;
    mutable bool m_prefixRemove = true;
    mutable QRgb m_prefixText = 0;
    mutable QFont m_prefixFont;
};

BillLinesTable::BillLinesTable(bool discountColumnAllowed, QWidget *parent)
    : QWidget(parent)
    , m_discountAllowed(discountColumnAllowed)
    , m_model(new BillLinesModel(this))
    , m_view(new QListView(this))
    , m_delegate(new BillLineDelegate(this))
    , m_header(new QWidget(this))
    , m_sweepEnd(new QTimer(this))
{
    setObjectName(QStringLiteral("billLinesTable"));
    // Started first: remembering keys and asking whether a row is new both read this clock.
    m_clock.start();
    m_sweepEnd->setSingleShot(true);
    // A coarse timer may fire a little early, while the clock still calls the line new; the
    // repaint then would keep the glow, and nothing would take it off.
    m_sweepEnd->setTimerType(Qt::PreciseTimer);
    connect(m_sweepEnd, &QTimer::timeout, this, [this] {
        // Further lines may have come since the timer was started, so the newest arrival decides.
        // If it came at 5000 and the clock reads 5100, the timer runs again for kSweepMs less 100;
        // with nothing left, the repaint takes the glow off. Keys marked -1 do not count, and if
        // there are no others the repaint follows at once.
        qint64 latest = -1;
        for (const qint64 seen : std::as_const(m_keySeen))
            latest = std::max(latest, seen);
        const qint64 left = latest < 0 ? 0 : kSweepMs - (m_clock.elapsed() - latest);
        if (left > 0)
            m_sweepEnd->start(int(left));
        else
            m_view->viewport()->update();
    });

    // The header's titles are placed by hand over the figure columns, so the table can
    // always shrink with the panel.
    auto headerLabel = [this](const QString &key, Qt::Alignment align, const char *name) {
        auto *label = new QLabel(l10n::tr(key), m_header);
        label->setObjectName(QLatin1String(name));
        label->setFont(kit::font(this, 13, QFont::Bold));
        label->setAlignment(align | Qt::AlignVCenter);
        return label;
    };
    m_hName = headerLabel(QStringLiteral("articleName"), Qt::AlignLeft, "billHeaderName");
    m_hPrice = headerLabel(QStringLiteral("price"), Qt::AlignRight, "billHeaderPrice");
    m_hDiscount = headerLabel(QStringLiteral("shortDiscount"), Qt::AlignRight, "billHeaderDiscount");
    m_hQuantity = headerLabel(QStringLiteral("quantityShort"), Qt::AlignRight, "billHeaderQuantity");
    m_hTotal = headerLabel(QStringLiteral("total"), Qt::AlignRight, "billHeaderTotal");
    // Ten above the text and six below. For text 17 high the header is 33, of which
    // relayoutColumns() gives the titles 33 - 10 - 4 = 19.
    m_header->setFixedHeight(10 + QFontMetrics(m_hName->font()).height() + 6);

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    QPalette dividerPalette = divider->palette();
    dividerPalette.setColor(QPalette::WindowText, theme::divider());
    divider->setPalette(dividerPalette);

    m_view->setObjectName(QStringLiteral("billLinesView"));
    m_view->setModel(m_model);
    m_view->setItemDelegate(m_delegate);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setFocusPolicy(Qt::NoFocus);
    // An item view gets its mouse events on the viewport, and the viewport can also change size
    // without the table doing so.
    m_view->viewport()->installEventFilter(this);
    kit::enableKineticScroll(m_view);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(int(BillTableMetrics::kSideSpace), 0, int(BillTableMetrics::kSideSpace), 0);
    column->setSpacing(0);
    column->addWidget(m_header);
    column->addWidget(divider);
    column->addWidget(m_view, 1);

    // Keys already on the bill when the table comes are not new.
    rememberKeys(0, m_model->rowCount() - 1, false);
    // The keys are noted before the layout, so a repaint it causes already finds the line new. The
    // layout is needed because the line may bring the bill's first discount and with it the
    // discount column.
    connect(m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) {
                rememberKeys(first, last, true);
                relayoutColumns();
            });
    // A changed row glows only if its key was not seen before; with the same key it keeps its
    // first time.
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &from, const QModelIndex &to) {
                rememberKeys(from.row(), to.row(), true);
                relayoutColumns();
            });
    // The last discounted line may be gone, and its column with it. The removed key stays
    // remembered, so the same key coming back before a reset does not glow.
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this] { relayoutColumns(); });
    // After a reset the rows are taken as known from the start, so a bill loaded as a whole does
    // not light up.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        m_keySeen.clear();
        rememberKeys(0, m_model->rowCount() - 1, false);
        relayoutColumns();
    });
    DataService::followInstalled(this, [this](DataService *state) {
        // Rights, the e-invoice mode and the line order come from the data service and can change
        // without any row changing.
        connect(state, &DataService::changed, this, [this] { relayoutColumns(); });
        relayoutColumns();
    });
    relayoutColumns();
}

BillLinesTable::~BillLinesTable() = default;

bool BillLinesTable::rowIsNew(int row) const
{
    // A set override answers alone; keys and clock are then not consulted.
    if (m_rowIsNewOverride)
        return m_rowIsNewOverride(row);
    const QString key = m_model->index(row, 0).data(BillLinesModel::SweepKeyRole).toString();
    const auto it = m_keySeen.constFind(key);
    // New means seen with a time of its own, less than kSweepMs ago. A key marked -1 was there
    // from the start, and an unknown key is not new either.
    return it != m_keySeen.cend() && *it >= 0 && m_clock.elapsed() - *it < kSweepMs;
}

// Takes the rows from first to last inclusive; an empty table passes last = -1 and the loop does
// not run. Fresh keys are stamped with the clock, the others with -1.
void BillLinesTable::rememberKeys(int first, int last, bool fresh)
{
    bool any = false;
    for (int row = first; row <= last; ++row) {
        const QString key = m_model->index(row, 0).data(BillLinesModel::SweepKeyRole).toString();
        // A known key keeps its first stamp, otherwise each change to a line would start its glow
        // again.
        if (key.isEmpty() || m_keySeen.contains(key))
            continue;
        m_keySeen.insert(key, fresh ? m_clock.elapsed() : -1);
        any = any || fresh;
    }
    // Starting a running timer begins its full time again, which is enough for the newest key and
    // so for the older ones.
    if (any)
        m_sweepEnd->start(kSweepMs);
}

void BillLinesTable::setDiscountColumnAllowed(bool allowed)
{
    if (allowed == m_discountAllowed)
        return;
    m_discountAllowed = allowed;
    relayoutColumns();
}

// Runs on many signals, so it works everything out afresh but lays out or repaints the view only
// when something visible differs.
void BillLinesTable::relayoutColumns()
{
    DataService *state = DataService::instance();
    bool anyDiscount = false;
    for (const Item &line : state->currentInvoice().items) {
        if (line.discount > 0) {
            anyDiscount = true;
            break;
        }
    }
    // The panel's width; a row has 24 less than that (the side space less what the remove
    // button and the block leave over), and a scroll bar takes its part too.
    const double width = std::min<double>(this->width(), m_view->viewport()->width() + 24);
    // With the table 400 wide and the viewport 364, a scroll bar has taken its part and 364 + 24 =
    // 388 is used; without one the table's own width is the limit.
    const BillTableMetrics next = BillTableMetrics::forWidth(width, m_discountAllowed, anyDiscount);
    const bool removeAllowed = state->hasInvoiceEditRight(QStringLiteral("removeItems"));
    const bool eInvoice = state->bill()->eInvoiceMode();
    const bool reverse = state->reverseReceiptItems();
    // Compared with the old values before they are overwritten below; after that, a change could
    // no longer be noticed.
    const bool widthsChanged = next.lineBlock != m_metrics.lineBlock || next.discount != m_metrics.discount;
    const bool looksChanged = removeAllowed != m_delegate->removeAllowed || eInvoice != m_delegate->eInvoiceMode
                              || reverse != m_delegate->reverse;
    m_metrics = next;
    m_delegate->metrics = next;
    m_delegate->removeAllowed = removeAllowed;
    m_delegate->eInvoiceMode = eInvoice;
    m_delegate->reverse = reverse;

    // Titles 10 below the top; their widths as the figure columns below them.
    const int top = 10;
    const int h = m_header->height() - top - 4;
    int x = 0;
    // Sets each title where the last one ended and moves x on, as the delegate does with the
    // figures. Negative widths count as 0, so a narrow panel cannot push x back.
    auto place = [&](QLabel *label, double w) {
        label->setGeometry(x, top, std::max(0, int(w)), h);
        x += std::max(0, int(w));
    };
    place(m_hName, BillTableMetrics::kNameHeader);
    place(m_hPrice, next.priceHeader());
    m_hDiscount->setVisible(next.hasDiscountColumn());
    // A hidden discount title takes no room, just as its figures take none in the lines.
    if (next.hasDiscountColumn())
        place(m_hDiscount, next.discount);
    place(m_hQuantity, next.quantity);
    place(m_hTotal, next.price);
    if (widthsChanged) {
        // The kept heights go first, because the layout asks for each height again and would
        // otherwise get those of the old width.
        m_delegate->clearCache();
        m_view->doItemsLayout();
    }
    if (widthsChanged || looksChanged)
        m_view->viewport()->update();
}

void BillLinesTable::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayoutColumns();
}

bool BillLinesTable::eventFilter(QObject *watched, QEvent *event)
{
    // Put off until the current event is done, because a new layout of the view can follow and the
    // view is still handling its own resize. With the table as context, the call lapses if the
    // table is deleted first.
    if (watched == m_view->viewport() && event->type() == QEvent::Resize)
        QTimer::singleShot(0, this, [this] { relayoutColumns(); });
    if (watched == m_view->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QModelIndex index = m_view->indexAt(mouse->position().toPoint());
        if (index.isValid() && mouse->button() == Qt::LeftButton) {
            const QRect rect = m_view->visualRect(index);
            // The remove area is the whole strip at the left over the full height of the line, not
            // just the circle; a tap anywhere else on the line edits it.
            if (mouse->position().x() < rect.left() + BillTableMetrics::kRemoveButton)
                removeRow(index.row());
            else
                editRow(index.row());
            // The view does not get a release handled here; releases beside the lines or with
            // other buttons go on to it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void BillLinesTable::editRow(int row)
{
    DataService *state = DataService::instance();
    // The row is used as the index into the bill's items, so it is checked against the bill
    // itself. A read-only bill opens no dialog.
    if (state->bill()->readOnly() || row < 0 || row >= state->currentInvoice().items.size())
        return;
    ItemQuantity::openForLine(this, row, width());
}

void BillLinesTable::removeRow(int row)
{
    DataService *state = DataService::instance();
    if (state->bill()->readOnly() || row < 0 || row >= state->currentInvoice().items.size())
        return;
    // The delegate only greys the button when the right is missing; the tap still arrives, so the
    // right is asked for here before anything is removed.
    if (!state->checkCanRemoveItems())
        return;
    state->removeItemFromInvoice(row);
    // Tested after the removal, so it is the last line's going that closes the sheet. A window 634
    // wide closes it, one of 635 does not, and a table outside any modal layer has nothing to
    // dismiss.
    if (state->currentInvoice().items.isEmpty() && window()->width() < kSheetWidth) {
        if (ModalLayer *layer = ModalLayer::enclosing(this))
            layer->dismiss();
    }
}
