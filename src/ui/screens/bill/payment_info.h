// The totals under the bill's lines: the payments with their icons, the total (with the
// whole-bill discount note), the sum paid and the change, the change in the error colour
// when the change rule refuses it.
#pragma once

#include "ui/widgets/primitives/size_fence.h"

#include <QList>

class QGridLayout;
class QLabel;
class QVBoxLayout;

// Behind a fence: its texts change with every line, its size seldom.
class PaymentInfo : public SizeFence
{
    Q_OBJECT
public:
    explicit PaymentInfo(QWidget *parent = nullptr);

    // The icon of a payment type in this block.
    static QString iconPath(int paymentTypeIndex);

    // Parts: "paymentInfoTotal", "paymentInfoPaid", "paymentInfoRest", and one
    // "paymentInfoPayment" per payment.
protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void applyWidths();

    struct PaymentRow
    {
        QWidget *line = nullptr;
        QLabel *icon = nullptr;
        QLabel *text = nullptr;
        int type = -1;
    };

    QWidget *m_left;
    QVBoxLayout *m_payments;
    QWidget *m_right;
    QLabel *m_total;
    QLabel *m_paid;
    QLabel *m_rest;
    QList<PaymentRow> m_rows;
    bool m_hasPayments = false;
};
