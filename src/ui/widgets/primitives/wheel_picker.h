// A turning wheel of values for touch: drag it, flick the mouse wheel, press the arrow keys
// or tap a row above or below the middle; it settles on the row in the middle, which is
// drawn larger in the primary colour.
#pragma once

#include <QColor>
#include <QStringList>

#include <optional>
#include <QWidget>

class QVariantAnimation;

class WheelPicker : public QWidget
{
    Q_OBJECT
public:
    explicit WheelPicker(QStringList values = {}, QWidget *parent = nullptr);

    QStringList values() const { return m_values; }
    int currentIndex() const { return m_index; }
    QString currentText() const { return m_values.value(m_index); }
    // Moves to the row without telling anyone (the start position).
    void setCurrentIndexSilently(int index);
    // Moves to the row as if the user had turned the wheel there.
    void turnTo(int index);

    void setRowHeight(int height);
    void setTextPixelSize(int px);
    // The colour of the page behind the wheel, into which the edge rows fade.
    void setPageColor(const QColor &color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // The user turned the wheel to another row.
    void turned(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void settleAt(int index, bool notify);
    int clampIndex(int index) const;

    QStringList m_values;
    int m_index = 0;
    double m_offset = 0; // the row in the middle, fractional while moving
    int m_rowHeight = 48;
    int m_textPx = 42;
    QPoint m_pressPos;
    double m_pressOffset = 0;
    bool m_dragging = false;
    QVariantAnimation *m_settle;
    int m_wheelAccumulator = 0;
    std::optional<QColor> m_pageColor;
};
