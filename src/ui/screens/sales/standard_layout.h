// The sales menu on medium and large windows: the bill panel beside the entry form and the
// tab host, in the fixed three columns, the expandable large row, or the medium split.
// The parts keep their state across relayouts; only showing or hiding the entry form in
// the expandable row makes a new tab host.
#pragma once

#include "ui/screens/sales/sales_parts.h"

#include <QPointer>
#include <QWidget>

class HelpIcon;
class InputBill;
class TabsContainer;

class StandardLayout : public QWidget
{
    Q_OBJECT
public:
    enum class Arrangement { Standard, Expandable, Medium };

    // Boxes: "billBox", "entryBox", "tabsBox"; the help button "salesHelp".
    explicit StandardLayout(sales::Parts parts, QWidget *parent = nullptr);

    Arrangement arrangement() const { return m_arrangement; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void relayout();
    // A new tab host; the entry form's arrow in it relayouts the row.
    TabsContainer *tabs();
    QWidget *box(const QString &name, QWidget *content);
    void place(QWidget *box, double x, double y, double w, double h);

    sales::Parts m_parts;
    bool m_expandableTheme;
    Arrangement m_arrangement = Arrangement::Medium;
    QWidget *m_billBox;
    QWidget *m_entryBox;
    QPointer<QWidget> m_tabsBox;
    InputBill *m_entry;
    bool m_tabsBuiltWithEntry = true;
    HelpIcon *m_help = nullptr;
};
