// The buyer picker of the bill's dialogs: one sheet with the tabs "clients" (the buyer
// list in picker mode) and "companies" (the registry search). A stored buyer, one just
// created through the list's add button, or a registry hit goes back to the caller, and
// the sheet closes.
#pragma once

#include "core/models/client.h"
#include "core/models/company_search.h"

#include <functional>

class DataService;
class QWidget;

namespace clients {

struct PickerAnswers
{
    std::function<void(const Client &)> onClient;
    // The registry hit as it came, also when it was stored as a buyer first; turning it
    // into a buyer identification is the caller's.
    std::function<void(const CompanySearch &)> onCompany;
};

// Opens the picker sheet on the context's window; the page is "buyerPicker" with the tabs
// "buyerPickerTabs".
QWidget *showBuyerPicker(QWidget *context, DataService *state, PickerAnswers answers);

} // namespace clients
