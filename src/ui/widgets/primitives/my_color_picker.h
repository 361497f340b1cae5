// A grid of colour dots from which one colour is picked, in a box 100 pixels high that
// scrolls when the colours need more rows. The colour marked at the start is read once.
#pragma once

#include <QColor>
#include <QList>
#include <QScrollArea>

class ColorDotGrid;

class MyColorPicker : public QScrollArea
{
    Q_OBJECT
public:
    static constexpr int kHeight = 100;
    static constexpr int kDot = 42;
    static constexpr int kGap = 10;

    // The grid is "colorDotGrid".
    MyColorPicker(QList<QColor> colors, QColor initialColor, QWidget *parent = nullptr);

    QColor pickedColor() const;
    QList<QColor> colors() const;
    // The grid's shape at the width it has now.
    int columns() const;
    // The centre of a dot, in the grid's coordinates.
    QPoint dotCenter(int index) const;

    // The fewest columns that keep every cell at most 42 wide, with 10 between cells.
    static int columnsFor(int width);

    QSize sizeHint() const override;

Q_SIGNALS:
    void colorChanged(const QColor &color);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    ColorDotGrid *m_grid;
};

class ColorDotGrid : public QWidget
{
    Q_OBJECT
public:
    ColorDotGrid(QList<QColor> colors, QColor picked, QWidget *parent = nullptr);

    void layoutFor(int width);
    int columns() const { return m_columns; }
    int cellSize() const { return m_cell; }
    QRect cellRect(int index) const;
    QColor picked() const { return m_picked; }
    const QList<QColor> &colors() const { return m_colors; }

Q_SIGNALS:
    void tapped(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    friend class MyColorPicker;

    QList<QColor> m_colors;
    QColor m_picked;
    int m_columns = 1;
    int m_cell = MyColorPicker::kDot;
};
