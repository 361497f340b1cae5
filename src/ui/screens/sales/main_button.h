// The total button at the bottom of the narrow sales screen: the bill's total, a flash on
// every change of the sales state, a tap that opens the bill panel as a sheet, and a long
// press that discards the bill.
#pragma once

#include "ui/screens/sales/sales_parts.h"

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

    explicit MainButton(sales::Parts parts, QWidget *parent = nullptr);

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

    sales::Parts m_parts;
    QVariantAnimation *m_flash;
    QTimer *m_longPress;
    QColor m_color;
    bool m_longPressFired = false;
    bool m_returning = false;
};
