// One painted row of an e-document tab: the title (bold while unread), a bar in the
// state's colour beside the counterpart and the amount and status line, and at the end the
// refresh button and, for an answered document with a comment, the comment button.
#pragma once

#include <QStyledItemDelegate>

#include <utility>

class EDocumentRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int kRowHeight = 86;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Where the two buttons of a row lie.
    static QRect refreshRect(const QRect &row);
    static QRect commentRect(const QRect &row);
    // Whether the last release was taken by a button (the view still reports it as a
    // click); clears the mark.
    bool takeConsumed() { return std::exchange(m_consumed, false); }

Q_SIGNALS:
    void refreshPressed(const QModelIndex &index);
    void commentPressed(const QModelIndex &index);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    bool m_consumed = false;
};
