// Which payment types this register offers, which one a new bill starts with, and whether
// cash is entered with banknote buttons: local preferences, each written at once. The
// middleware's own list bounds which types have a row.
#pragma once

#include "core/rules/settings_choices.h"
#include "ui/widgets/settings/settings_rows.h"

class PaymentTypesForm : public RowsPage
{
    Q_OBJECT
public:
    // Objects: per type code c the boxes "paymentActive_<c>" and "paymentDefault_<c>", the
    // switch "switch_denominationsPaymentInput".
    explicit PaymentTypesForm(DataService *data, QWidget *parent = nullptr);

protected:
    void buildRows(SettingsRows &rows) override;

private:
    void store(settings_choices::PaymentChoice choice);

    settings_choices::PaymentChoice m_choice;
};
