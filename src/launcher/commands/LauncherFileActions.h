#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarvello {

// The local path of a file URL (an absolute path or a "file:" URL) that the Launcher may open or
// hand on: none for another kind of URL and for the extensions its file lists leave out
// (applications, installers, links, scripts), project packages excepted.
std::optional<std::string> launcherActionableFilePath(std::string_view url);
inline bool isLauncherActionableFileURL(std::string_view url) {
    return launcherActionableFilePath(url).has_value();
}

// The user's recent files changed: the catalog searches its metadata again.
void markLauncherCatalogFilesStale();

// Shows the file selected in its folder in the file manager; false when nothing could.
bool revealInFileViewer(const std::string& path);

// Replaces the clipboard with the file itself (its file URL, no text); false when refused.
bool copyItemsToPasteboard(const std::string& path);

} // namespace tarvello
