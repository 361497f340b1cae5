// The session's screens: intro, cashier login, loader and the security-element PIN entry.
#pragma once

void registerSessionScreens();
