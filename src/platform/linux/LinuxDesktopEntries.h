#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvello::platform {

// One installed application as the desktop's menus know it: a desktop entry found through the
// XDG data folders. It stands for an application bundle: its file for the bundle's path, its
// desktop file id for the bundle identifier.
struct DesktopEntry {
    std::string identifier;      // "org.example.Editor.desktop"
    std::string name;            // in the user's language where the entry has one
    std::string desktopFilePath; // absolute
    std::string executable;      // as written in Exec, without arguments
    std::optional<std::string> icon;
    std::vector<std::string> mimeTypes;
    // The WM_CLASS its windows carry, where the entry says.
    std::optional<std::string> startupWMClass{};

    bool operator==(const DesktopEntry&) const = default;
};

// The entries the desktop shows: those marked NoDisplay, Hidden, or not for this desktop are
// left out. Each id once (the first data folder's), ordered by id.
std::vector<DesktopEntry> shownDesktopEntries();
// Every installed entry, shown or not, each id once, ordered by id.
std::vector<DesktopEntry> installedDesktopEntries();
// Any installed entry by its desktop file id, shown or not.
std::optional<DesktopEntry> desktopEntryWithIdentifier(const std::string& identifier);
// The entry in that file, wherever it lies; outside the data folders its id is the file name.
// None when the file is no valid application entry.
std::optional<DesktopEntry> desktopEntryAtPath(const std::string& path);

// Tells when entries are installed, changed or removed. The calls come from the default GLib
// main context: in the program Qt's event loop on the main thread. Stops with the object.
class DesktopEntryMonitor final {
public:
    explicit DesktopEntryMonitor(std::function<void()> changed);
    ~DesktopEntryMonitor();
    DesktopEntryMonitor(const DesktopEntryMonitor&) = delete;
    DesktopEntryMonitor& operator=(const DesktopEntryMonitor&) = delete;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace tarvello::platform
