// A box whose content's size wishes reach the parent's layout only when they change. A
// label given a new text asks its parents to lay out again even when it keeps its size;
// behind a fence that ask stops here, and only the box itself is laid out again. The totals
// under the bill change their texts on every line the cashier adds.
#pragma once

#include <QSize>
#include <QWidget>

class SizeFence : public QWidget
{
    Q_OBJECT
public:
    explicit SizeFence(QWidget *parent = nullptr);

    // Where the content goes: give it the layout and the children.
    QWidget *body() const { return m_body; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Wishes
    {
        QSize hint;
        QSize minimum;
        int height = -1; // for the present width
        bool operator==(const Wishes &) const = default;
    };
    Wishes wishes() const;

    QWidget *m_body;
    Wishes m_told;
    bool m_hasTold = false;
};
