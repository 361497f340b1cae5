/*
 * Holds one flag in memory, off at start; setting it notifies nobody, so callers have to ask for
 * it.
 */
#include "ui/screens/tiles/tile_edit_mode.h"

namespace tiles {

namespace {
bool g_editMode = false;
} // namespace

bool shortcutEditMode()
{
    return g_editMode;
}

void setShortcutEditMode(bool on)
{
    g_editMode = on;
}

} // namespace tiles
