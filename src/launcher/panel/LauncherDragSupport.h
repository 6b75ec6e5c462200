#pragma once

#include "launcher/panel/LauncherGridEntry.h"
#include "platform/desktop/Pasteboard.h"

#include <optional>
#include <string_view>

namespace tarvello {

// Puts a file on a drag's pasteboard item: its file URL, then the one-path list older readers
// take. False, with nothing written, when `url` is not a file URL or a local path.
bool writeLauncherFileDragPasteboard(std::string_view url, platform::PasteboardItem& item);

// What a grid tile drags: a recent file or folder, unless its extension is one the Launcher
// never hands out (applications, installers, links) and not a project package. None otherwise.
std::optional<platform::PasteboardItem>
launcherGridDragPasteboardItem(const LauncherGridEntry& entry);

} // namespace tarvello
