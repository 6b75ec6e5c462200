#pragma once

#include "platform/linux/LinuxDesktopEntries.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tarvello::platform {

// Finds the desktop entry of a running program: the entry whose StartupWMClass is the windows'
// class (or instance) name, else the one whose desktop file id is that name, else the one whose
// program is the process's executable. The installed entries are read once and again when a
// lookup finds nothing and the last reading is some seconds old. Any thread.
class X11DesktopEntryIndex final {
public:
    using Source = std::function<std::vector<DesktopEntry>()>;

    explicit X11DesktopEntryIndex(Source source = installedDesktopEntries);

    std::optional<DesktopEntry> match(const std::string& className, const std::string& instanceName,
                                      const std::optional<std::string>& executable);

    // Each rule alone, on a list of entries, for tests and for the index itself.
    static std::optional<DesktopEntry> matchIn(const std::vector<DesktopEntry>& entries,
                                               const std::string& className,
                                               const std::string& instanceName,
                                               const std::optional<std::string>& executable);

private:
    Source source_;
    std::mutex mutex_;
    std::vector<DesktopEntry> entries_;
    std::optional<std::chrono::steady_clock::time_point> readAt_;
};

} // namespace tarvello::platform
