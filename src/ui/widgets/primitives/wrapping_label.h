// A word-wrapped label that remembers its height for a width. A layout asks a wrapped label
// for it many times per pass, and QLabel lays the whole text out for every answer; the totals
// under the bill change on every edit, and each change lays the sales page out again.
#pragma once

#include <QHash>
#include <QLabel>

class WrappingLabel : public QLabel
{
    Q_OBJECT
public:
    explicit WrappingLabel(QWidget *parent = nullptr);
    explicit WrappingLabel(const QString &text, QWidget *parent = nullptr);

    int heightForWidth(int width) const override;

private:
    // Heights by width for m_text in m_font; a layout pass asks at several widths.
    mutable QHash<int, int> m_heights;
    mutable QString m_text;
    mutable QFont m_font;
};
