#include "platform/linux/XdgAutostartLoginItem.h"
#include "platform/fs/AtomicFile.h"
#include "support/TemporaryFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace tarvello::platform;
using tarvello::testing::TemporaryFolder;

namespace {

class XdgAutostartLoginItemTest : public ::testing::Test {
protected:
    TemporaryFolder folder;
    std::optional<std::string> previous;
    const std::string executable = "/opt/Tar vello/bin/tarvello";

    XdgAutostartLoginItemTest() {
        if (const char* value = std::getenv("XDG_CONFIG_HOME")) {
            previous = value;
        }
        ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    }
    ~XdgAutostartLoginItemTest() override {
        if (previous) {
            ::setenv("XDG_CONFIG_HOME", previous->c_str(), 1);
        } else {
            ::unsetenv("XDG_CONFIG_HOME");
        }
    }
    std::string entry() const { return folder / "config/autostart/co.morvane.Tarvello.desktop"; }
    void writeEntry(const std::string& text) const {
        std::filesystem::create_directories(folder / "config/autostart");
        std::ofstream(entry()) << text;
    }
};

TEST_F(XdgAutostartLoginItemTest, RegisteringWritesAnEntryThatRunsThisExecutable) {
    XdgAutostartLoginItem item(executable);
    EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);
    ASSERT_TRUE(item.registerMainApplication());
    EXPECT_EQ(item.status(), LoginItemStatus::enabled);
    auto text = readFile(entry());
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("[Desktop Entry]\nType=Application\n"), std::string::npos);
    EXPECT_NE(text->find("\nExec=\"/opt/Tar vello/bin/tarvello\"\n"), std::string::npos);

    ASSERT_TRUE(item.unregisterMainApplication());
    EXPECT_FALSE(std::filesystem::exists(entry()));
    EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);
    EXPECT_TRUE(item.unregisterMainApplication()); // nothing left to remove
}

TEST_F(XdgAutostartLoginItemTest, OnlyAShownEntryForThisExecutableCounts) {
    XdgAutostartLoginItem item(executable);
    const std::string exec = "Exec=" + XdgAutostartLoginItem::execValue(executable) + "\n";
    struct Case {
        std::string text;
        LoginItemStatus expected;
    };
    const Case cases[] = {
        {"[Desktop Entry]\nType=Application\n" + exec, LoginItemStatus::enabled},
        {"[Desktop Entry]\nHidden=true\n" + exec, LoginItemStatus::notRegistered},
        {"[Desktop Entry]\nExec=/usr/bin/other\n", LoginItemStatus::notRegistered},
        // An action's Exec is not the entry's.
        {"[Desktop Entry]\nType=Application\n[Desktop Action x]\n" + exec,
         LoginItemStatus::notRegistered},
    };
    for (const auto& c : cases) {
        writeEntry(c.text);
        EXPECT_EQ(item.status(), c.expected) << c.text;
    }
    // Another program's entry under the name survives unregistering.
    writeEntry("[Desktop Entry]\nExec=/usr/bin/other\n");
    EXPECT_TRUE(item.unregisterMainApplication());
    EXPECT_TRUE(std::filesystem::exists(entry()));
    // Registering takes the name over.
    EXPECT_TRUE(item.registerMainApplication());
    EXPECT_EQ(item.status(), LoginItemStatus::enabled);
}

TEST_F(XdgAutostartLoginItemTest, UnknownExecutableIsNotFoundAndRefusesChanges) {
    XdgAutostartLoginItem item(std::nullopt);
    EXPECT_EQ(item.status(), LoginItemStatus::notFound);
    EXPECT_FALSE(item.registerMainApplication());
    EXPECT_FALSE(item.unregisterMainApplication());
    EXPECT_FALSE(std::filesystem::exists(entry()));
}

TEST_F(XdgAutostartLoginItemTest, ExecQuotesTheSpecialCharactersOfThePath) {
    EXPECT_EQ(XdgAutostartLoginItem::execValue("/a b/c"), "\"/a b/c\"");
    EXPECT_EQ(XdgAutostartLoginItem::execValue("/x\"$`y"), "\"/x\\\\\"\\\\$\\\\`y\"");
    EXPECT_EQ(XdgAutostartLoginItem::execValue("/50%/z\\"), "\"/50%%/z\\\\\\\\\"");
}

} // namespace
