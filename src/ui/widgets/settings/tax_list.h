// The default VAT label that the article form proposes for a new article: one switch per
// rate the fiscal processor applies now, the chosen label kept in "defaultTax". At most the
// rows of one label are on; switching the default off leaves none.
#pragma once

#include "ui/widgets/settings/settings_rows.h"

class TaxList : public RowsPage
{
    Q_OBJECT
public:
    // Objects: the switches "vatLabel_<n>", n counted from 0 in the order shown.
    explicit TaxList(DataService *data, QWidget *parent = nullptr);

protected:
    std::optional<std::pair<QString, QString>> requiredRight() const override;
    void buildRows(SettingsRows &rows) override;
};
