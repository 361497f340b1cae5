// A kitchen or bar work order sent by hand for lines of the current bill, before or without
// a receipt: the cashier ticks the lines and picks the printer of each; print sends one
// order, which the middleware prints or, in the cloud variants, renders for local printing.
#pragma once

#include "core/rules/order_selection.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class DataService;
class KitButton;
class OrderUtils;
class QCheckBox;
class QLabel;
class QRadioButton;
class QVBoxLayout;

// One row: a check box, the text, and under it the two printer choices. A choice shows as
// chosen only while the row is ticked. A tap on the row inverts the tick.
class OrderItem : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        QString title;
        std::function<void(bool)> onTicked;
        std::function<void(QString)> onPrinter;
    };

    explicit OrderItem(Options options, QWidget *parent = nullptr);

    void setState(bool ticked, const QString &printer);

    // Objects: "orderItemTick", "orderItemTitle", "orderItemKitchen", "orderItemBar".

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    Options m_options;
    QCheckBox *m_tick;
    QLabel *m_title;
    QRadioButton *m_kitchen;
    QRadioButton *m_bar;
    bool m_ticked = false;
};

class OrderDialog : public QWidget
{
    Q_OBJECT
public:
    explicit OrderDialog(DataService *data, QWidget *parent = nullptr);

    // Objects: "orderDialog"; the select-all row "orderSelectAll", the line rows
    // "orderLine<index>" (OrderItem); "orderPrint" and "orderClose".

Q_SIGNALS:
    // A press of print has run to its end, sent or not (tests wait for it).
    void printFinished(bool sent);

private:
    QCoro::Task<> printOrder();
    void closeForm();
    void refresh();

    QPointer<DataService> m_data;
    OrderUtils *m_orders;
    order_selection::Selection m_selection;
    OrderItem *m_selectAll;
    QList<OrderItem *> m_rows;
    KitButton *m_print;
    bool m_sending = false;
};

// Opens the dialog as a sheet (or in the pane) with its help anchor.
void openOrderDialog(QWidget *context, DataService *data);
