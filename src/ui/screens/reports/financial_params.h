// The amount of a cash deposit or withdrawal. A booked movement closes the form; a refused
// one says so and keeps the form open, so the cashier never takes a failure for a booking.
#pragma once

#include "ui/screens/reports/report_utils.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

class KitButton;
class QLineEdit;

class FinancialParams : public QWidget
{
    Q_OBJECT
public:
    // Parts: "financialAmount", "financialConfirm".
    FinancialParams(QString title, bool isDeposit, ReportUtils utils, QWidget *parent = nullptr);

    double amount() const { return m_amount; }

Q_SIGNALS:
    // The middleware answered a confirmed amount (tests wait for it).
    void answered(bool booked);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> setData();

    bool m_isDeposit;
    ReportUtils m_utils;
    double m_amount = 0;
    bool m_sending = false;
    QLineEdit *m_field;
    KitButton *m_confirm;
};
