// The session's screens: intro, cashier login, loader and the security-element PIN entry.
#pragma once

class DataService;
class ScreenCatalog;

// state: the state the info screen's cashier form works on (none: it opens nothing).
void registerSessionScreens(ScreenCatalog &catalog, DataService *state = nullptr);
