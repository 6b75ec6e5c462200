#include "platform/linux/GioURLApplications.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace tarvello::platform {
namespace {

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

std::string desktopEntry(const std::string& name, const std::string& mimeTypes) {
    return "[Desktop Entry]\nType=Application\nName=" + name +
           "\nExec=/bin/true %u\nMimeType=" + mimeTypes + "\n";
}

// GIO reads the XDG folders once, at its first use in the process: every answer here comes
// from desktop entries and associations this test writes.
class GioURLApplicationsTest : public ::testing::Test {
protected:
    GioURLApplicationsTest() {
        auto applications = folder.makeFolder("data/applications");
        folder.makeFolder("config");
        folder.makeFolder("system");
        ::setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
        ::setenv("XDG_DATA_DIRS", (folder / "system").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (folder / "system").c_str(), 1);
        ::setenv("GIO_USE_VFS", "local", 1);
        writeText(applications + "/zeta-browser.desktop",
                  desktopEntry("Zeta Browser", "x-scheme-handler/tarvellotest;"));
        writeText(applications + "/alpha-viewer.desktop",
                  desktopEntry("Alpha Viewer", "x-scheme-handler/tarvellotest;"));
        // What update-desktop-database writes from the entries' MimeType keys.
        writeText(applications + "/mimeinfo.cache",
                  "[MIME Cache]\nx-scheme-handler/tarvellotest=zeta-browser.desktop;"
                  "alpha-viewer.desktop;\n");
        writeText(folder / "config/mimeapps.list",
                  "[Default Applications]\nx-scheme-handler/tarvellotest=zeta-browser.desktop\n");
    }

    testing::TemporaryFolder folder;
};

TEST_F(GioURLApplicationsTest, HandlersOfASchemeComeFromDesktopEntries) {
    GioURLApplications handlers;
    auto link = *URL::parse("TarvelloTest://example.org/page");
    EXPECT_EQ(handlerContentType(link), "x-scheme-handler/tarvellotest");

    auto defaultHandler = handlers.defaultApplicationToOpen(link);
    ASSERT_TRUE(defaultHandler);
    EXPECT_EQ(defaultHandler->url.path(), folder / "data/applications/zeta-browser.desktop");
    EXPECT_EQ(defaultHandler->name, "Zeta Browser");

    std::vector<std::string> names;
    for (const auto& application : handlers.applicationsToOpen(link)) {
        names.push_back(application.name.value_or(""));
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha Viewer", "Zeta Browser"}));

    auto unknown = *URL::parse("nobodyhandles://x");
    EXPECT_FALSE(handlers.defaultApplicationToOpen(unknown));
    EXPECT_TRUE(handlers.applicationsToOpen(unknown).empty());
    EXPECT_TRUE(handlerContentType(URL::fileURL(folder / "missing.bin")).has_value());
}

} // namespace
} // namespace tarvello::platform
