#pragma once

namespace tarvello {

// The Launcher's grid tabs; the active one decides the sidebar's global entries.
enum class LauncherContentTab { applications, files };

} // namespace tarvello
