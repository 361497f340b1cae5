// The cash summary's details: totals by article, tax label, payment type and cashier in
// one scrolling list.
#pragma once

#include "core/models/internal/summary_status.h"

#include <QWidget>

class QListView;

class TotalDetails : public QWidget
{
    Q_OBJECT
public:
    // The list is "totalDetailsList".
    explicit TotalDetails(SummaryStatus summary, QWidget *parent = nullptr);

    QSize sizeHint() const override;

private:
    QListView *m_view;
};
