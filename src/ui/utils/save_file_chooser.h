// The desktop's save-file dialog behind saveDialog: opened over the program's window without
// a nested event loop and awaited until it closes.
#pragma once

namespace save_file_chooser {

// Installs it as the chooser of saveDialog.
void install();

} // namespace save_file_chooser
