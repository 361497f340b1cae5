#include "ui/widgets/settings/order_setup.h"

#include "core/prefs/preference_keys.h"
#include "core/services/data_service.h"

OrderSetup::OrderSetup(DataService *data, QWidget *parent) : RowsPage(data, parent)
{
    build();
}

std::optional<std::pair<QString, QString>> OrderSetup::requiredRight() const
{
    return std::pair(QStringLiteral("settings"), QStringLiteral("order"));
}

void OrderSetup::buildRows(SettingsRows &rows)
{
    Preferences *prefs = state()->prefs();
    if (!prefs)
        return;
    auto write = [this](const pref::TextOr &key, const QString &value) {
        Preferences *store = state()->prefs();
        if (!store || !key.set(*store, value))
            settings_rows::toast(QStringLiteral("preferenceNotSaved"));
        refresh();
    };
    rows.addHeading(QStringLiteral("defaultOrderType"));
    const QString destination = pref::kDefaultOrder.value(*prefs);
    for (const QString value : {QStringLiteral("kitchen"), QStringLiteral("bar")}) {
        rows.addSwitch(value, value == destination, [this, write, value, destination](bool on) {
            // The one that is on stays on: a line always has a destination.
            if (on && value != destination)
                write(pref::kDefaultOrder, value);
            else
                refresh();
        });
    }
    rows.addChoice(QStringLiteral("orderPrintMode"), {QStringLiteral("all"), QStringLiteral("changesOnly")},
                   QStringLiteral("orderPrintMode_"), pref::kOrderPrintMode.value(*prefs),
                   [write](const QString &value) { write(pref::kOrderPrintMode, value); });
}
