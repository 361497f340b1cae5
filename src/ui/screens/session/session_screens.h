// The session's screens: intro, cashier login, loader and the security-element PIN entry.
#pragma once

class ScreenCatalog;

void registerSessionScreens(ScreenCatalog &catalog);
