// The split of an advance receipt over the bill's tax labels: one amount per label, a
// proposed split, the checks of the cashier's split, then the fiscalisation goes on. Opened
// as a sheet; closing it without an accepted split stores nothing and stops there. The
// rules are advance_split's.
#pragma once

#include "core/rules/advance_split.h"

#include <QMap>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class QLabel;
class QLineEdit;

class AdvancePaymentDialog : public QWidget
{
    Q_OBJECT
public:
    explicit AdvancePaymentDialog(std::function<void()> onContinue, QWidget *parent = nullptr);

    static QCoro::Task<> open(QWidget *context, std::function<void()> onContinue);

    // Parts: "advanceField_<label>", "advanceAmountSum", "advanceBillSum", and the confirm and
    // cancel buttons of ActionButtons.
private:
    void sumFields();
    void confirm();

    std::function<void()> m_onContinue;
    advance_split::Input m_input;
    advance_split::Proposal m_proposal;
    QStringList m_labels; // first occurrence on the bill
    QMap<QString, QLineEdit *> m_fields;
    QLabel *m_billSum;
    QLabel *m_advanceSum;
};
