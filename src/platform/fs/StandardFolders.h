#pragma once

#include <optional>
#include <string>

namespace tarvello::platform {

// The user's folders on Linux, read from the current process environment on every call (the
// runtime guard and tests move HOME and the XDG variables). Paths carry no trailing slash.
struct StandardFolders {
    static constexpr const char* bundleIdentifier = "co.morvane.Tarvello";

    static std::string home();               // HOME, else the password database
    static std::string applicationSupport(); // XDG_DATA_HOME, else ~/.local/share
    static std::string caches();             // XDG_CACHE_HOME, else ~/.cache
    static std::string configuration();      // XDG_CONFIG_HOME, else ~/.config
    static std::string temporary();          // TMPDIR, else /tmp
    static std::string desktop();            // XDG_DESKTOP_DIR from user-dirs.dirs, else ~/Desktop
    static std::string pictures();           // XDG_PICTURES_DIR, else ~/Pictures
    static std::string documents();          // XDG_DOCUMENTS_DIR, else ~/Documents
    static std::string downloads();          // XDG_DOWNLOAD_DIR, else ~/Downloads

    // Where the applications' desktop entries live: the system's, and the user's own
    // (applicationSupport()/applications).
    static constexpr const char* systemApplications = "/usr/share/applications";
    static std::string userApplications() { return applicationSupport() + "/applications"; }

    // The program's own folders, named by its bundle identifier.
    static std::string programSupport() { return applicationSupport() + "/" + bundleIdentifier; }
    static std::string programCaches() { return caches() + "/" + bundleIdentifier; }
    static std::string userDefaultsFile() {
        return configuration() + "/" + bundleIdentifier + "/" + bundleIdentifier + ".plist";
    }

    // The login home of the real user from the password database, ignoring HOME.
    static std::optional<std::string> passwordDatabaseHome();
};

} // namespace tarvello::platform
