// The bill's lines in the bill panel: a header row and one row per line (name with its tax
// labels, unit price, discount, quantity, total), a remove button per line and a tap that
// opens the line editor. Rows follow the bill line by line through BillLinesModel; a row
// whose key (the line's identity and total) is new is highlighted for a moment.
#pragma once

#include "ui/screens/bill/bill_table_metrics.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>

class BillLinesModel;
class QLabel;
class QListView;
class QModelIndex;
class QTimer;
class BillLineDelegate;

class BillLinesTable : public QWidget
{
    Q_OBJECT
public:
    // discountColumnAllowed: the panel may show a discount column.
    explicit BillLinesTable(bool discountColumnAllowed = true, QWidget *parent = nullptr);
    ~BillLinesTable() override;

    QListView *view() const { return m_view; }
    BillLinesModel *model() const { return m_model; }
    BillTableMetrics metrics() const { return m_metrics; }
    // The panel's permission follows the state; a change lays the columns out again.
    void setDiscountColumnAllowed(bool allowed);
    bool discountColumnAllowed() const { return m_discountAllowed; }

    // Whether the row's key is new (it has just come or its total has just changed). The
    // highlight sweep decides with this; replaceable for another effect.
    virtual bool rowIsNew(int row) const;
    void setRowIsNew(std::function<bool(int)> test) { m_rowIsNewOverride = std::move(test); }
    // How long a new key counts as new.
    static constexpr int kSweepMs = 500;

    // The line editor opens for the row (the view's tap), unless the bill is read-only.
    void editRow(int row);
    // The row's remove button: the right first, then the line goes.
    void removeRow(int row);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void relayoutColumns();
    void rememberKeys(int first, int last, bool fresh);

    bool m_discountAllowed;
    BillTableMetrics m_metrics;
    BillLinesModel *m_model;
    QListView *m_view;
    BillLineDelegate *m_delegate;
    QWidget *m_header;
    QLabel *m_hName;
    QLabel *m_hPrice;
    QLabel *m_hDiscount;
    QLabel *m_hQuantity;
    QLabel *m_hTotal;
    // Sweep key -> when it first came.
    QHash<QString, qint64> m_keySeen;
    QElapsedTimer m_clock;
    QTimer *m_sweepEnd;
    std::function<bool(int)> m_rowIsNewOverride;
    bool m_anyDiscount = false;
};
