#include "foundation/LauncherFileExtensions.h"

namespace tarvello {

const std::set<std::string>& makeLauncherExcludedFileExtensionSet() {
    static const std::set<std::string> extensions{
        "action",      "alias",    "app",     "appex",           "bundle",
        "command",     "dmg",      "fileloc", "framework",       "inetloc",
        "kext",        "mpkg",     "pkg",     "plugin",          "prefpane",
        "qlgenerator", "scpt",     "scptd",   "systemextension", "terminal",
        "webloc",      "workflow",
    };
    return extensions;
}

const std::set<std::string>& makeLauncherProjectBundleExtensionSet() {
    static const std::set<std::string> extensions{"playground", "xcodeproj", "xcworkspace"};
    return extensions;
}

} // namespace tarvello
