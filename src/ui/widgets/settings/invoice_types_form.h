// Which invoice types and transaction types the bill panel offers on this register: local
// preferences, each tick written at once. At least one of each stays allowed; the choice
// applies to the next new bill.
#pragma once

#include "core/prefs/preference_keys.h"
#include "ui/widgets/settings/settings_rows.h"

class InvoiceTypesForm : public RowsPage
{
    Q_OBJECT
public:
    // Objects: the boxes "invoiceType_<code>" and "transactionType_<code>".
    explicit InvoiceTypesForm(DataService *data, QWidget *parent = nullptr);

protected:
    void buildRows(SettingsRows &rows) override;

private:
    // A tick on the list shown: stores the new list of the key.
    template<typename E>
    void tick(const pref::CodeList<E> &key, const QList<int> &shown, int code, bool on, E fallback);
};
