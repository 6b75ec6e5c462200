#pragma once

#include "support/TemporaryFolder.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace tarvello::testing {

// Four desktop entries — "fixture-editor.desktop" (text), "fixture-viewer.desktop" (PNG and
// text, the default for text), "fixture-files.desktop" (folders, their default) and
// "fixture-browser.desktop" (https links, their default) — in XDG
// folders of their own under `folder`, made the process's XDG folders with the system's data
// folder last (its MIME database names the types). GIO reads its folders once per process: call
// this before its first use, as a suite's SetUpTestSuite does (ctest runs each suite apart).
inline void useFixtureDesktopEntries(const TemporaryFolder& folder) {
    const auto applications = folder.makeFolder("xdg/data/applications");
    folder.makeFolder("xdg/config");
    const auto entry = [&](const std::string& name, const std::string& title,
                           const std::string& mimeTypes) {
        std::ofstream(applications + "/" + name)
            << "[Desktop Entry]\nType=Application\nName=" << title
            << "\nExec=/bin/true %F\nMimeType=" << mimeTypes << "\n";
    };
    entry("fixture-editor.desktop", "Fixture Editor", "text/plain;");
    entry("fixture-viewer.desktop", "Fixture Viewer", "image/png;text/plain;");
    entry("fixture-files.desktop", "Fixture Files", "inode/directory;");
    entry("fixture-browser.desktop", "Fixture Browser", "x-scheme-handler/https;");
    std::ofstream(applications + "/mimeapps.list")
        << "[Default Applications]\ntext/plain=fixture-viewer.desktop\n"
           "inode/directory=fixture-files.desktop\n"
           "x-scheme-handler/https=fixture-browser.desktop\n";
    ::setenv("XDG_DATA_DIRS", (folder / "xdg/data:/usr/share").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (folder / "xdg/home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (folder / "xdg/config").c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", (folder / "xdg/config").c_str(), 1);
}

inline std::string fixtureDesktopFile(const TemporaryFolder& folder, const std::string& name) {
    return folder / ("xdg/data/applications/" + name);
}

} // namespace tarvello::testing
