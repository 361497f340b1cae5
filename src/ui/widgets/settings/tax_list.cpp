/*
 * Shows one switch for each label row of the fiscal processor's status, on where it matches the
 * stored default; a toggle writes the preference and queues a rebuild from the store.
 */
#include "ui/widgets/settings/tax_list.h"

#include "core/prefs/preference_keys.h"
#include "core/rules/tax_defaults.h"
#include "core/services/data_service.h"

TaxList::TaxList(DataService *data, QWidget *parent) : RowsPage(data, parent)
{
    // Called here because the base constructor cannot reach this class's buildRows() and
    // requiredRight().
    build();
}

std::optional<std::pair<QString, QString>> TaxList::requiredRight() const
{
    return std::pair(QStringLiteral("settings"), QStringLiteral("articles"));
}

void TaxList::buildRows(SettingsRows &rows)
{
    rows.addHeading(QStringLiteral("vatGroups"));
    Preferences *prefs = state()->prefs();
    const QString stored = prefs ? pref::kDefaultTax.get(*prefs).value_or(QString()) : QString();
    const QList<tax_defaults::LabelRow> labels = tax_defaults::labelRows(state()->lpfrStatus());
    for (qsizetype index = 0; index < labels.size(); ++index) {
        const tax_defaults::LabelRow &row = labels.at(index);
        // With nothing stored no switch is on, not even for an empty label.
        const bool on = !stored.isEmpty() && row.label == stored;
        rows.addSwitchText(QStringLiteral("vatLabel_%1").arg(index), tax_defaults::labelRowText(row), on,
                           [this, row](bool checked) {
                               // The row is captured by value, since the list ends with
                               // buildRows().
                               Preferences *store = state()->prefs();
                               if (!store || !pref::kDefaultTax.set(*store, tax_defaults::labelAfterSwitch(row, checked)))
                                   settings_rows::toast(QStringLiteral("preferenceNotSaved"));
                               // Also after a failed write, so the switch returns to what is
                               // stored.
                               refresh();
                           });
    }
}
