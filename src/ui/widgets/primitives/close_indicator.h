// The close handle at the top of a modal sheet: a short rounded bar in the primary colour,
// centred across the sheet even when a help button stands at the right of the header.
#pragma once

#include <QWidget>

class CloseIndicator : public QWidget
{
    Q_OBJECT
public:
    // helpInset: the width of the help button beside the handle (54), or 0 without one.
    explicit CloseIndicator(int helpInset = 0, QWidget *parent = nullptr);

    int helpInset() const { return m_helpInset; }
    // The bar, in the indicator's own coordinates.
    QRect barRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // Emitted before the sheet is closed by a tap.
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int m_helpInset;
    bool m_pressed = false;
};
