// The cash summary of the running period: when it started, the total and the cash in the
// drawer, with the actions on it (details, deposit, withdrawal, the two resets). A card in
// the reports screen on narrow windows (actions in its menu), a page of its own on large
// ones (actions as rows).
#pragma once

#include "core/models/internal/summary_status.h"
#include "ui/screens/reports/report_utils.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class DataService;
class QLabel;

class CashData : public QWidget
{
    Q_OBJECT
public:
    // Parts: "cashPeriodStart", "cashTotal", "cashTotalCash"; the card's menu button
    // "cashActions" (its actions "cashAction_<key>"); the page's list "cashActionList".
    CashData(DataService *state, bool fullView, ReportUtils utils, QWidget *parent = nullptr);

    const std::optional<SummaryStatus> &summary() const { return m_summary; }
    // Loads the summary; a failure leaves what is shown.
    QCoro::Task<> initData();
    // Runs an action by its number.
    void runAction(int number);

Q_SIGNALS:
    // A summary was read (tests wait for it).
    void loaded();

private:
    QCoro::Task<> handle(int number);
    void show(const SummaryStatus &summary);

    DataService *m_state;
    bool m_fullView;
    ReportUtils m_utils;
    std::optional<SummaryStatus> m_summary;
    QLabel *m_periodStart;
    QLabel *m_total;
    QLabel *m_totalCash;
};
