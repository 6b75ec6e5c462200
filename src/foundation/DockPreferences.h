#pragma once

#include <optional>
#include <string>

namespace tarvello {

// The screen edge the Dock sits on. A Dock at the top edge counts as bottom.
enum class DockEdge { left, bottom, right };

// The Dock's preference domain and the keys the settings window and the Dock launcher read.
const std::string& initDockPreferencesDomain();
const std::string& initDockAutohideDelayKey();
const std::string& initDockAutohideTimeModifierKey();
const std::string& initDockMagnificationKey();

// Main thread.
std::optional<DockEdge> currentDockEdge();
// Ends every Dock process; the system starts the Dock again, which rereads its preferences.
// Nothing waits for the new Dock.
void restartDock();

} // namespace tarvello
