// The orientation and layout controls of a receipt shown in the page layout "Invoice": a
// change is remembered for the next preview and handed on as "orientation:<value>" or
// "layout:<n>".
#pragma once

#include <QWidget>

#include <functional>

class DataService;
class QToolButton;

class InvoiceViewOptions : public QWidget
{
    Q_OBJECT
public:
    InvoiceViewOptions(DataService *state, bool landscape, qint64 layout,
                       std::function<void(const QString &change)> onChange, QWidget *parent = nullptr);

    // "orientationButton" and "layoutButton" (its QMenu entries "layoutOption1", "layoutOption2").
    QToolButton *orientationButton() const { return m_orientation; }
    QToolButton *layoutButton() const { return m_layoutButton; }
    void chooseLayout(qint64 layout);
    void toggleOrientation();

private:
    DataService *m_state;
    bool m_landscape;
    qint64 m_layout;
    std::function<void(const QString &)> m_onChange;
    QToolButton *m_orientation;
    QToolButton *m_layoutButton;
};
