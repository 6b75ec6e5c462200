#pragma once

#include <optional>
#include <string>

namespace tarvello {

// The name of the application that shows folders on this desktop (the default one for folders,
// by its own name: "Files", "Dolphin"); none when nothing opens folders.
std::optional<std::string> launcherFileManagerName();

} // namespace tarvello
