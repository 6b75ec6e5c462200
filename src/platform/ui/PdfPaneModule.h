#pragma once

#include <string>

class QWidget;

namespace tarvello::platform {

// A scrolling view of the PDF at `path`, made by the PDF pane module, which is loaded at the
// first call (beside the program, else where this build wrote it). Null when the file is no
// readable PDF or the module cannot be loaded; the latter is logged once.
QWidget* makePdfPane(const std::string& path, QWidget* parent);

} // namespace tarvello::platform
