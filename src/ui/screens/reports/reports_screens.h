// The reports screen in the catalog: the route "reports" (with its own bottom bar) and the
// shell's menu 2 (without) build it over the state they are given.
#pragma once

#include "ui/screens/screen_factories.h"

#include <memory>

class DataService;

// screens: where the e-mail question finds the buyer list; held weakly, the catalog holds
// this factory.
void registerReportsScreens(ScreenCatalog &catalog, DataService *state,
                            std::weak_ptr<const ScreenCatalog> screens = {});
