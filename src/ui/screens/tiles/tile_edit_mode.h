// The process-wide edit mode of the tile grids: a grid created while it is on starts in
// edit mode, so switching tabs keeps it.
#pragma once

namespace tiles {

bool shortcutEditMode();
void setShortcutEditMode(bool on);

} // namespace tiles
