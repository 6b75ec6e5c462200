// Desktop entries and mimeapps.list, which any program the user installs or runs may write: the
// input is an entry, then (after a line "--mimeapps--") the user's mimeapps.list. The entry is
// read as an application file (the Launcher's information, the window's application), as the
// autostart entry, and from the data folder where mimeapps.list may name it the default.

#include "FuzzEnvironment.h"
#include "FuzzSupport.h"
#include "platform/fs/AtomicFile.h"
#include "platform/linux/LinuxApplicationHandlers.h"
#include "platform/linux/LinuxDesktopEntries.h"
#include "platform/linux/XdgAutostartLoginItem.h"
#include "platform/x11/X11DesktopEntryIndex.h"

#include <gio/gio.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>

using namespace tarvello::platform;
using tarvello::fuzz::require;

namespace {

constexpr const char* entryName = "fuzz-entry.desktop";

struct Folders {
    std::filesystem::path data;
    std::filesystem::path config;
    GAppInfoMonitor* monitor = nullptr;
    bool changed = false;
};

// Before GIO first reads the environment: the data and configuration folders are the fuzzer's.
Folders& folders() {
    static Folders* made = [] {
        auto* result = new Folders;
        const auto& root = tarvello::fuzz::temporaryFolder();
        result->data = root / "data";
        result->config = root / "config";
        std::filesystem::create_directories(result->data / "applications");
        std::filesystem::create_directories(result->config / "autostart");
        ::setenv("XDG_DATA_HOME", result->data.c_str(), 1);
        ::setenv("XDG_DATA_DIRS", (root / "none").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", result->config.c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (root / "none").c_str(), 1);
        ::setenv("XDG_CURRENT_DESKTOP", "Fuzz", 1);
        result->monitor = g_app_info_monitor_get();
        g_signal_connect(
            result->monitor, "changed",
            G_CALLBACK(+[](GAppInfoMonitor*, gpointer flag) { *static_cast<bool*>(flag) = true; }),
            &result->changed);
        return result;
    }();
    return *made;
}

// GIO keeps what it read of the folders until its monitor hears of a change.
void waitForGIO(Folders& place) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    while (!place.changed && std::chrono::steady_clock::now() < end) {
        g_main_context_iteration(nullptr, FALSE);
    }
    place.changed = false;
}

void checkPaths(const std::vector<std::string>& paths) {
    std::set<std::string> seen;
    for (const auto& path : paths) {
        require(!path.empty() && path.front() == '/', "an application is a file");
        require(seen.insert(path).second, "an application is listed once");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tarvello::fuzz::environment();
    auto& place = folders();
    auto input = tarvello::fuzz::textOf(data, size);
    auto split = input.find("\n--mimeapps--\n");
    auto entry = input.substr(0, split);
    auto mimeapps = split == std::string_view::npos ? std::string_view() : input.substr(split + 14);

    auto loose = tarvello::fuzz::temporaryFolder() / entryName;
    require(writeFileAtomically(loose.string(), std::string(entry), 0600), "the entry is written");
    if (auto read = desktopEntryAtPath(loose.string())) {
        require(read->desktopFilePath == loose.string(), "an entry is its file");
        require(!read->identifier.empty(), "an entry has an identifier");
        auto matched = X11DesktopEntryIndex::matchIn({*read}, read->startupWMClass.value_or("x"),
                                                     read->name, read->executable);
        require(!matched || *matched == *read, "a match is the entry");
    }
    LinuxApplicationHandlers handlers;
    handlers.applicationInformation(loose.string());

    auto autostart = XdgAutostartLoginItem::entryPath();
    require(writeFileAtomically(autostart, std::string(entry), 0600), "autostart is written");
    XdgAutostartLoginItem("/usr/bin/tarvello").status();

    require(writeFileAtomically((place.data / "applications" / entryName).string(),
                                std::string(entry), 0600),
            "the installed entry is written");
    require(
        writeFileAtomically((place.config / "mimeapps.list").string(), std::string(mimeapps), 0600),
        "mimeapps.list is written");
    waitForGIO(place);
    for (const char* type : {"public.plain-text", "public.png", "public.html"}) {
        checkPaths(handlers.applicationURLsToOpenContentType(type));
        if (auto chosen = handlers.applicationURLToOpenContentType(type)) {
            checkPaths({*chosen});
        }
    }
    checkPaths(handlers.applicationURLsWithBundleIdentifier(entryName));
    return 0;
}
