/*
 * Paints a document row and turns mouse releases on its two button areas into signals.
 * refreshRect() and commentRect() give the geometry to both paint() and editorEvent(), so what is
 * drawn and what answers a tap stay in the same place. A release on a button also sets m_consumed,
 * which the list takes back in its click handler to tell a button tap from a tap on the row.
 */
#include "ui/screens/transactions/e_document_row_delegate.h"

#include "ui/models/e_document_list_model.h"
#include "ui/utils/theme.h"

#include <QMouseEvent>
#include <QPainter>

QSize EDocumentRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return {option.rect.width(), kRowHeight};
}

QRect EDocumentRowDelegate::refreshRect(const QRect &row)
{
    // For a row at 0,0 that is 400 wide, right() is 399, so this button covers x 303 to 346 and
    // the comment button 351 to 394, both y 34 to 77.
    return {row.right() - 96, row.top() + 34, 44, 44};
}

QRect EDocumentRowDelegate::commentRect(const QRect &row)
{
    return {row.right() - 48, row.top() + 34, 44, 44};
}

void EDocumentRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The view uses one painter for its rows, so the font and pen set here must be undone by the
    // restore at the end.
    painter->save();
    const QRect row = option.rect;
    const QColor text = option.palette.text().color();
    QFont titleFont = option.font;
    titleFont.setWeight(index.data(EDocumentListModel::UnreadRole).toBool() ? QFont::Bold : QFont::Normal);
    painter->setFont(titleFont);
    painter->setPen(text);
    const QRect title(row.left() + 8, row.top() + 4, row.width() - 16, 24);
    painter->drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(index.data().toString(), Qt::ElideRight, title.width()));
    painter->fillRect(QRect(row.left() + 8, row.top() + 32, 10, 46), index.data(EDocumentListModel::ColorRole).value<QColor>());
    painter->setFont(option.font);
    const int textLeft = row.left() + 26;
    // Text stops 4 pixels short of the refresh button: in a row 400 wide that is 303 - 26 - 4 =
    // 273. The room of the comment button stays free even when the row has none.
    const int textWidth = refreshRect(row).left() - textLeft - 4;
    const QFontMetrics metrics(option.font);
    painter->drawText(QRect(textLeft, row.top() + 32, textWidth, 22), Qt::AlignLeft | Qt::AlignVCenter,
                      metrics.elidedText(index.data(EDocumentListModel::CounterpartRole).toString(), Qt::ElideRight, textWidth));
    painter->drawText(QRect(textLeft, row.top() + 56, textWidth, 22), Qt::AlignLeft | Qt::AlignVCenter,
                      metrics.elidedText(index.data(EDocumentListModel::StatusLineRole).toString(), Qt::ElideRight, textWidth));
    // Trimming 10 pixels from each side leaves a 24 pixel icon inside the 44 pixel touch area.
    theme::icon(QStringLiteral("refresh"), theme::primary()).paint(painter, refreshRect(row).adjusted(10, 10, -10, -10));
    if (index.data(EDocumentListModel::HasCommentRole).toBool())
        theme::icon(QStringLiteral("info"), theme::primary()).paint(painter, commentRect(row).adjusted(10, 10, -10, -10));
    painter->setPen(QPen(QColor(0xBD, 0xBD, 0xBD), 1.2));
    painter->drawLine(row.left(), row.bottom(), row.right(), row.bottom());
    painter->restore();
}

bool EDocumentRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                       const QModelIndex &index)
{
    // A release on a button may bring no click, for instance when the press began on another row.
    // Clearing the mark on each press keeps it from swallowing the next tap.
    if (event->type() == QEvent::MouseButtonPress)
        m_consumed = false;
    if (event->type() == QEvent::MouseButtonRelease) {
        const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
        if (refreshRect(option.rect).contains(at)) {
            m_consumed = true;
            Q_EMIT refreshPressed(index);
            return true;
        }
        // The comment area answers only when the icon is painted; otherwise the release falls
        // through and counts as a tap on the row.
        if (index.data(EDocumentListModel::HasCommentRole).toBool() && commentRect(option.rect).contains(at)) {
            m_consumed = true;
            Q_EMIT commentPressed(index);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
