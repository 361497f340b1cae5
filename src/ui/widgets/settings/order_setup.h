// The work orders of HoReCa bills: where a line goes when its article names no work-order
// printer ("kitchen" or "bar", exactly one always on) and whether a work order repeats the
// whole bill or only what changed since the table's last one.
#pragma once

#include "ui/widgets/settings/settings_rows.h"

class OrderSetup : public RowsPage
{
    Q_OBJECT
public:
    // Objects: "switch_kitchen", "switch_bar", "choice_orderPrintMode".
    explicit OrderSetup(DataService *data, QWidget *parent = nullptr);

protected:
    std::optional<std::pair<QString, QString>> requiredRight() const override;
    void buildRows(SettingsRows &rows) override;
};
