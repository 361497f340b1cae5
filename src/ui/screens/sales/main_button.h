// The total button at the bottom of the narrow sales screen: the bill's total, a flash on
// every change of the sales state, the table's bill stored after the last of a quick run
// of changes, a tap that opens the bill, and a long press that discards it.
#pragma once

#include <QColor>
#include <QPushButton>

class QTimer;
class QVariantAnimation;

class MainButton : public QPushButton
{
    Q_OBJECT
public:
    static constexpr int kFlashMs = 300;
    static constexpr int kLongPressMs = 600;

    explicit MainButton(QWidget *parent = nullptr);

    // The label for a total.
    static QString labelFor(double total);
    QColor currentColor() const { return m_color; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void stateChanged();
    void flashEnded();
    void tapped();
    void longPressed();

    QVariantAnimation *m_flash;
    QTimer *m_longPress;
    QColor m_color;
    bool m_longPressFired = false;
    bool m_returning = false;
};
