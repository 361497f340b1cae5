// Payment entry for the current bill: one amount per payment type, a check button that puts
// the whole remainder on a type, and a denominations mode with banknote keys and a rest key.
// Opened as a sheet (myModal); its only effect is the bill's payment list (and the
// remembered input mode). The rules are PaymentModel's.
#pragma once

#include "core/rules/payment_model.h"

#include <QMap>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class KitButton;

class PaymentDialog : public QWidget
{
    Q_OBJECT
public:
    explicit PaymentDialog(double billTotal, QWidget *parent = nullptr);
    ~PaymentDialog() override;

    // Opens it as a sheet on the context; the panel's payment button uses the help anchor.
    static QCoro::Task<> open(QWidget *context, double billTotal, bool withHelp);

    const PaymentModel &model() const { return *m_model; }
    // Parts: "paymentTotal", "paymentPaid", "denominationsSwitch", the fields "payment_<type>"
    // (type in lower case), "paymentCheck_<type>", "denomination_<label>", "denominationRest"
    // and the confirm and cancel buttons of ActionButtons.

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Q_INVOKABLE void confirmNow() { setPayments(); }
    void buildFields();
    void refreshHeader();
    void writeFields();
    void setDenominationsMode(bool on);
    void checkPressed(PaymentType type);
    void denominationPressed(const QString &label);
    void confirmAfterPause();
    void setPayments();
    void close();

    std::unique_ptr<PaymentModel> m_model;
    double m_advancePaid = 0;
    bool m_denominations = false;
    bool m_busy = false;
    std::optional<PaymentType> m_active;
    QLabel *m_totalLabel;
    QLabel *m_paidLabel;
    QCheckBox *m_switch;
    QVBoxLayout *m_fieldsColumn;
    QWidget *m_fieldsHost = nullptr;
    QMap<PaymentType, QLineEdit *> m_fields;
    KitButton *m_restButton = nullptr;
};
