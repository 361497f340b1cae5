/*
 * Keeps one global bridge pointer that install replaces and never deletes.
 */
#include "core/ui_bridge.h"

namespace {
UiBridge *g_bridge = nullptr;
}

UiBridge *UiBridge::instance()
{
    return g_bridge;
}

void UiBridge::install(UiBridge *bridge)
{
    g_bridge = bridge;
}
