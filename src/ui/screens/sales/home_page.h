// The sales menu of narrow windows: the entry form, the tile grid and the article list as
// segments, with the total button (and the HoReCa button) below. A horizontal swipe moves
// between neighbouring segments.
#pragma once

#include "ui/screens/sales/sales_parts.h"

#include <QElapsedTimer>
#include <QPoint>
#include <QWidget>

class MainButton;
class QButtonGroup;
class QStackedWidget;
class QToolButton;

class HomePage : public QWidget
{
    Q_OBJECT
public:
    // Parts: "homeSegment_0".."homeSegment_2", "homePages", "mainButton", "horecaButton",
    // "homeHelp"; the pages "inputBill", the tile grid, "articlesList".
    explicit HomePage(const sales::Parts &parts, QWidget *parent = nullptr);

    int topIndex() const { return m_index; }
    // Shows that tab; writes no preference.
    void setTopIndex(int index);
    // The end of a horizontal drag with that velocity (negative: the finger moved left).
    void swiped(double velocity);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void relayoutBottom();

    int m_index = 0;
    bool m_horeca = false;
    QButtonGroup *m_segments;
    QStackedWidget *m_pages;
    MainButton *m_total;
    QWidget *m_horecaButton = nullptr;
    QPoint m_dragFrom;
    QElapsedTimer m_dragClock;
    bool m_dragging = false;
};
