// The program's choose-a-file dialog behind files::pickFile (core/platform/file_picking.h).
#pragma once

namespace file_dialogs {

// Installs the dialog as the program's file chooser ("fileChooserDialog", on the active
// window).
void install();

} // namespace file_dialogs
