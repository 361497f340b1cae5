/*
 * Reads the sales preferences through DataService on every call and caches nothing, so a value
 * written by setShowInputBill is seen by the next read.
 */
#include "ui/screens/sales/sales_prefs.h"

#include "core/services/data_service.h"
#include "core/prefs/preference_keys.h"
#include "core/prefs/preferences.h"

namespace sales_prefs {

namespace {
const Preferences *prefs()
{
    return DataService::instance()->prefs();
}
} // namespace

bool expandableOnLarge()
{
    const Preferences *p = prefs();
    return p && pref::kHomeThemeName.get(*p) == QStringLiteral("expandableOnLarge");
}

bool showInputBill()
{
    const Preferences *p = prefs();
    // Without a preferences object the form counts as shown, the same as when the key is absent.
    return !p || pref::kShowInputBill.get(*p).value_or(true);
}

bool showLists()
{
    const Preferences *p = prefs();
    return !p || pref::kShowLists.get(*p).value_or(true);
}

std::optional<long long> homeTabIndex()
{
    const Preferences *p = prefs();
    if (!p)
        return std::nullopt;
    const std::optional<qint64> stored = pref::kHomeTabIndex.get(*p);
    if (!stored)
        return std::nullopt;
    return *stored;
}

bool horeca()
{
    return DataService::instance()->isHorecaEnabled();
}

void setShowInputBill(bool show)
{
    // Without a preferences object the choice is dropped, and showInputBill keeps answering true.
    if (Preferences *p = DataService::instance()->prefs())
        pref::kShowInputBill.set(*p, show);
}

} // namespace sales_prefs
