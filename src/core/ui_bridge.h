// What core code may ask of the user. The program installs the real implementation at
// start-up; tests install a scripted one. Core code never includes a widget.
#pragma once

#include <qcoro/qcorotask.h>

class UiBridge
{
public:
    virtual ~UiBridge() = default;

    // The missing-right sign-in: the login screen in its temporary mode, on top of
    // everything; completes when that page closes (signed in or not).
    virtual QCoro::Task<> showTemporaryLogin() = 0;

    // The installed bridge, or nullptr while none is (before start-up shows the root).
    static UiBridge *instance();
    static void install(UiBridge *bridge);
};
