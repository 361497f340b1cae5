// The preferences the sales hosts read, with their meaning when absent.
#pragma once

#include <optional>

namespace sales_prefs {

bool expandableOnLarge();   // "homeThemeName" is "expandableOnLarge"
bool showInputBill();       // absent: true
bool showLists();           // absent: true
std::optional<long long> homeTabIndex();
bool horeca();              // DataService::isHorecaEnabled
void setShowInputBill(bool show);

} // namespace sales_prefs
