#pragma once

#include "support/TemporaryFolder.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace tarvello::testing {

// Four desktop entries — "fixture-editor.desktop" (text), "fixture-viewer.desktop" (PNG and
// text, the default for text), "fixture-files.desktop" (folders, their default) and
// "fixture-browser.desktop" (https links, their default) — made the process's only ones: the
// XDG data and config folders all lie under `folder`, and the system's MIME database (which
// names the types) is reached through a link, without the machine's entries or defaults. As on
// a desktop, the shared folder has a mimeinfo.cache and the user's own one, holding the editor,
// has none. GIO reads its folders once per process: call this before its first use, as a
// suite's SetUpTestSuite does (ctest runs each suite apart).
inline void useFixtureDesktopEntries(const TemporaryFolder& folder) {
    const auto shared = folder.makeFolder("xdg/data/applications");
    const auto own = folder.makeFolder("xdg/home/applications");
    folder.makeLink("xdg/data/mime", "/usr/share/mime");
    folder.makeFolder("xdg/config");
    const auto entry = [&](const std::string& applications, const std::string& name,
                           const std::string& title, const std::string& mimeTypes) {
        std::ofstream(applications + "/" + name)
            << "[Desktop Entry]\nType=Application\nName=" << title
            << "\nExec=/bin/true %F\nMimeType=" << mimeTypes << "\n";
    };
    entry(own, "fixture-editor.desktop", "Fixture Editor", "text/plain;");
    entry(shared, "fixture-viewer.desktop", "Fixture Viewer", "image/png;text/plain;");
    entry(shared, "fixture-files.desktop", "Fixture Files", "inode/directory;");
    entry(shared, "fixture-browser.desktop", "Fixture Browser", "x-scheme-handler/https;");
    std::ofstream(shared + "/mimeinfo.cache")
        << "[MIME Cache]\nimage/png=fixture-viewer.desktop;\ntext/plain=fixture-viewer.desktop;\n"
           "inode/directory=fixture-files.desktop;\n"
           "x-scheme-handler/https=fixture-browser.desktop;\n";
    std::ofstream(folder / "xdg/config/mimeapps.list")
        << "[Default Applications]\ntext/plain=fixture-viewer.desktop\n"
           "inode/directory=fixture-files.desktop\n"
           "x-scheme-handler/https=fixture-browser.desktop\n";
    ::setenv("XDG_DATA_DIRS", (folder / "xdg/data").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (folder / "xdg/home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (folder / "xdg/config").c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", (folder / "xdg/config").c_str(), 1);
}

inline std::string fixtureDesktopFile(const TemporaryFolder& folder, const std::string& name) {
    const bool own = name == "fixture-editor.desktop";
    return folder / ((own ? "xdg/home/applications/" : "xdg/data/applications/") + name);
}

} // namespace tarvello::testing
