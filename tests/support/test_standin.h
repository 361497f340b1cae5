// The stand-in the tests start: seeded from the tests' own shop, so that editing the demo
// shop that run.sh shows never changes what a test sees.
#pragma once

#include "mw_standin.h"

#include <QString>

class TestShopStandin : public MwStandin
{
public:
    explicit TestShopStandin(QObject *parent = nullptr);

    // The tests' shop, compiled into the test support library.
    static QString fixturePath();
};
