// The stand-ins the sales hosts show until the real parts are installed (sales_hooks.h):
// the bill's lines read-only; the tile grid is built over the state.
#pragma once

#include <QWidget>

class QLabel;
class QTableView;

// The bill's lines as they stand, with the total below; nothing can be changed here.
class BillLinesPanel : public QWidget
{
    Q_OBJECT
public:
    // Parts: "billLinesTable", "billLinesTotal".
    explicit BillLinesPanel(QWidget *parent = nullptr);

private:
    void refreshTotal();

    QTableView *m_table;
    QLabel *m_total;
};

namespace sales {
// The bill panel: the installed one, else BillLinesPanel.
QWidget *createBillPanel(QWidget *parent);
// The tile grid over the installed state.
QWidget *createTileGrid(QWidget *parent);
} // namespace sales
