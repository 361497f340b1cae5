// How the cashier rings up a bill on this register: entry mode, keyboards, quantity
// decimals, line order and merging, line discounts, tax-label changes, stock check,
// refunds, cash drawer, weight barcodes, and the highest bill total. Device-local
// preferences only, each written at once.
#pragma once

#include "ui/widgets/settings/settings_rows.h"

class InvoiceInputSettings : public RowsPage
{
    Q_OBJECT
public:
    // Objects: the switches "switch_<title key>", the drop-down "choice_selectBillInputType",
    // the amount field "maxInvoiceAmountField" with "maxInvoiceAmountConfirm".
    explicit InvoiceInputSettings(DataService *data, QWidget *parent = nullptr);

protected:
    std::optional<std::pair<QString, QString>> requiredRight() const override;
    void buildRows(SettingsRows &rows) override;

private:
    void confirmAmount(const QString &shown);
};
