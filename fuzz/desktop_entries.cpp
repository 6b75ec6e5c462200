// Desktop entries, which any program the user installs or runs may write: the input is an entry,
// read straight from its file as an application file (the Launcher's information, the window's
// application) and as the autostart entry. Nothing waits for GIO's folder monitor, whose answers
// are GIO's own: each input costs its parses alone.

#include "FuzzEnvironment.h"
#include "FuzzSupport.h"
#include "platform/linux/LinuxApplicationHandlers.h"
#include "platform/linux/LinuxDesktopEntries.h"
#include "platform/linux/XdgAutostartLoginItem.h"
#include "platform/x11/X11DesktopEntryIndex.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace tarvello::platform;
using tarvello::fuzz::require;

namespace {

constexpr const char* entryName = "fuzz-entry.desktop";

// Before GLib first reads the environment: the data and configuration folders are the fuzzer's.
void useOwnFolders() {
    static bool done = [] {
        const auto& root = tarvello::fuzz::temporaryFolder();
        // Every folder GIO watches exists, and the entry lies in none of them: GIO watches a
        // missing folder's parent, and an event for each input would cost more than its parse.
        std::filesystem::create_directories(root / "config" / "autostart");
        std::filesystem::create_directories(root / "data" / "applications");
        std::filesystem::create_directories(root / "none");
        std::filesystem::create_directories(root / "entry");
        ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        ::setenv("XDG_DATA_DIRS", (root / "none").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (root / "none").c_str(), 1);
        ::setenv("XDG_CURRENT_DESKTOP", "Fuzz", 1);
        return true;
    }();
    (void)done;
}

// Written in place and cut to its length afterwards: a file synced to the disk, or one emptied
// first (which the file system then writes back at its close), would cost more than all the
// parsing.
void write(const std::string& path, std::string_view text) {
    int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    require(file >= 0, "the entry's file opens");
    auto written = ::pwrite(file, text.data(), text.size(), 0);
    require(written == static_cast<ssize_t>(text.size()) &&
                ::ftruncate(file, static_cast<off_t>(text.size())) == 0,
            "the entry is written");
    ::close(file);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tarvello::fuzz::environment();
    useOwnFolders();
    auto entry = tarvello::fuzz::textOf(data, size);

    auto loose = (tarvello::fuzz::temporaryFolder() / "entry" / entryName).string();
    write(loose, entry);
    if (auto read = desktopEntryAtPath(loose)) {
        require(read->desktopFilePath == loose, "an entry is its file");
        require(!read->identifier.empty(), "an entry has an identifier");
        auto matched = X11DesktopEntryIndex::matchIn({*read}, read->startupWMClass.value_or("x"),
                                                     read->name, read->executable);
        require(!matched || *matched == *read, "a match is the entry");
    }
    LinuxApplicationHandlers handlers;
    handlers.applicationInformation(loose);

    write(XdgAutostartLoginItem::entryPath(), entry);
    XdgAutostartLoginItem("/usr/bin/tarvello").status();
    return 0;
}
