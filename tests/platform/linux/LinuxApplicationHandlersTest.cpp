#include "platform/linux/LinuxApplicationHandlers.h"

#include "platform/fs/URL.h"
#include "support/FixtureDesktopEntries.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace tarvello::platform {
namespace {

// Desktop entries and a mimeapps.list in XDG folders of their own. GIO reads these folders once
// per process, and each test suite runs in a process of its own.
class LinuxApplicationHandlersTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = std::make_unique<testing::TemporaryFolder>();
        testing::useFixtureDesktopEntries(*folder);
    }
    static void TearDownTestSuite() { folder.reset(); }
    static std::string desktopFile(const std::string& name) {
        return testing::fixtureDesktopFile(*folder, name);
    }

    static inline std::unique_ptr<testing::TemporaryFolder> folder;
    LinuxApplicationHandlers handlers;
};

// The default leads; the user's own editor counts though only the shared folder has a type
// cache; and nothing of the machine's joins.
TEST_F(LinuxApplicationHandlersTest, HandlersOfFilesFoldersAndTypes) {
    const auto notes = *folder / "notes.txt";
    std::ofstream(notes) << "text";
    const auto viewer = desktopFile("fixture-viewer.desktop");
    EXPECT_EQ(handlers.applicationURLsToOpenURL(notes),
              (std::vector<std::string>{viewer, desktopFile("fixture-editor.desktop")}));
    EXPECT_EQ(handlers.applicationURLToOpenURL(notes), viewer);

    EXPECT_EQ(handlers.applicationURLToOpenURL(folder->path()),
              desktopFile("fixture-files.desktop"));
    EXPECT_EQ(handlers.applicationURLToOpenContentType("public.folder"),
              desktopFile("fixture-files.desktop"));
    EXPECT_EQ(handlers.applicationURLsToOpenContentType("public.png"),
              std::vector<std::string>{viewer});
    EXPECT_EQ(handlers.applicationURLToOpenContentType("public.png"), viewer);
    EXPECT_TRUE(handlers.applicationURLsToOpenContentType("dyn.ext.00").empty());

    EXPECT_EQ(handlers.applicationURLsWithBundleIdentifier("fixture-editor.desktop"),
              std::vector<std::string>{desktopFile("fixture-editor.desktop")});
    EXPECT_TRUE(handlers.applicationURLsWithBundleIdentifier("absent.desktop").empty());
}

TEST_F(LinuxApplicationHandlersTest, LinksGoToTheirSchemesHandlerAndFileURLsToTheFilesOwn) {
    const auto browser = desktopFile("fixture-browser.desktop");
    EXPECT_EQ(handlers.applicationURLToOpenURL("https://example.org/page"), browser);
    EXPECT_EQ(handlers.applicationURLsToOpenURL("HTTPS://example.org/page"),
              std::vector<std::string>{browser});
    EXPECT_TRUE(handlers.applicationURLsToOpenURL("nobody-handles://example.org").empty());
    EXPECT_FALSE(handlers.applicationURLToOpenURL("nobody-handles://example.org"));

    const auto notes = *folder / "notes.txt";
    std::ofstream(notes) << "text";
    EXPECT_EQ(handlers.applicationURLToOpenURL(URL::fileURL(notes).absoluteString()),
              desktopFile("fixture-viewer.desktop"));
}

TEST_F(LinuxApplicationHandlersTest, TypesComeFromTheNameAlone) {
    // Text inside a file named as a picture is still a picture.
    std::ofstream(*folder / "picture.png") << "plain text";
    std::ofstream(*folder / "notes.txt") << "text";
    EXPECT_EQ(handlers.contentTypeOfURL(*folder / "picture.png"), "public.png");
    EXPECT_EQ(handlers.contentTypeOfURL(*folder / "notes.txt"), "public.plain-text");
    EXPECT_EQ(handlers.contentTypeOfURL(folder->path()), "public.folder");
}

TEST_F(LinuxApplicationHandlersTest, ADesktopEntryReadsAsOneDocumentTypeOfItsMIMETypes) {
    const auto information = handlers.applicationInformation(desktopFile("fixture-files.desktop"));
    ASSERT_TRUE(information);
    const auto& types = information->at("CFBundleDocumentTypes").get<PropertyArray>()->front();
    EXPECT_EQ(types.get<PropertyDictionary>()->at("LSItemContentTypes"),
              PropertyValue(PropertyArray{"public.folder"}));
    EXPECT_FALSE(information->contains("NSServices"));
    EXPECT_EQ(information->at("CFBundleDisplayName"), PropertyValue("Fixture Files"));
    EXPECT_FALSE(handlers.applicationInformation(*folder / "Some.app"));
    EXPECT_FALSE(handlers.applicationInformation(*folder / "missing.desktop"));
}

// The user's own folder without a type cache, holding an entry in a subfolder (its ID
// "tools-notes.desktop"), a hidden entry and an entry that stands in for a shared one of its ID.
class LinuxApplicationHandlersUncachedFolderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = std::make_unique<testing::TemporaryFolder>();
        const auto shared = folder->makeFolder("xdg/data/applications");
        const auto own = folder->makeFolder("xdg/home/applications");
        folder->makeFolder("xdg/home/applications/tools");
        folder->makeLink("xdg/data/mime", "/usr/share/mime");
        folder->makeFolder("xdg/config");
        const auto entry = [](const std::string& file, const std::string& extra) {
            std::ofstream(file) << "[Desktop Entry]\nType=Application\nName=Entry\nExec=/bin/true "
                                   "%F\nMimeType=text/plain;\n"
                                << extra;
        };
        entry(shared + "/viewer.desktop", "");
        entry(shared + "/replaced.desktop", "");
        std::ofstream(shared + "/mimeinfo.cache")
            << "[MIME Cache]\ntext/plain=viewer.desktop;replaced.desktop;\n";
        entry(own + "/tools/notes.desktop", "");
        entry(own + "/hidden.desktop", "Hidden=true\n");
        std::ofstream(own + "/replaced.desktop")
            << "[Desktop Entry]\nType=Application\nName=Own\nExec=/bin/true "
               "%F\nMimeType=image/png;\n";
        std::ofstream(*folder / "notes.txt") << "text";
        ::setenv("XDG_DATA_DIRS", (*folder / "xdg/data").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (*folder / "xdg/home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (*folder / "xdg/config").c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (*folder / "xdg/config").c_str(), 1);
    }
    static void TearDownTestSuite() { folder.reset(); }

    static inline std::unique_ptr<testing::TemporaryFolder> folder;
    LinuxApplicationHandlers handlers;
};

TEST_F(LinuxApplicationHandlersUncachedFolderTest, ReadsTheEntriesOfAFolderWithoutTypeCache) {
    EXPECT_EQ(handlers.applicationURLsToOpenURL(*folder / "notes.txt"),
              (std::vector<std::string>{*folder / "xdg/data/applications/viewer.desktop",
                                        *folder / "xdg/home/applications/tools/notes.desktop"}));
}

} // namespace
} // namespace tarvello::platform
