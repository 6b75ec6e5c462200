#include "platform/x11/X11DesktopEntryIndex.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tarvello::platform {
namespace {

DesktopEntry entry(std::string identifier, std::string executable,
                   std::optional<std::string> windowClass = std::nullopt) {
    DesktopEntry made;
    made.identifier = std::move(identifier);
    made.name = made.identifier;
    made.desktopFilePath = "/usr/share/applications/" + made.identifier;
    made.executable = std::move(executable);
    made.startupWMClass = std::move(windowClass);
    return made;
}

TEST(X11DesktopEntryIndex, ClassThenIdentifierThenExecutableFindTheEntry) {
    std::vector<DesktopEntry> entries{
        entry("debian-uxterm.desktop", "uxterm", "UXTerm"),
        entry("debian-xterm.desktop", "xterm", "XTerm"),
        entry("gtk3-widget-factory.desktop", "gtk3-widget-factory"),
        entry("org.example.Shell.desktop", "/bin/sh"),
    };
    struct Case {
        std::string className, instance;
        std::optional<std::string> executable;
        std::optional<std::string> expected;
    } cases[] = {
        {"XTerm", "xterm", std::nullopt, "debian-xterm.desktop"},
        {"UXTerm", "xterm", std::nullopt, "debian-uxterm.desktop"},
        {"Gtk3-widget-factory", "gtk3-widget-factory", std::nullopt, "gtk3-widget-factory.desktop"},
        // By the program it starts, links resolved (/bin/sh is a link on Debian).
        {"Shell", "shell", std::filesystem::canonical("/bin/sh").string(),
         "org.example.Shell.desktop"},
        {"Shell", "shell", std::string("/nowhere/shell"), std::nullopt},
        {"", "", std::nullopt, std::nullopt},
    };
    for (const auto& test : cases) {
        auto found =
            X11DesktopEntryIndex::matchIn(entries, test.className, test.instance, test.executable);
        EXPECT_EQ(found ? std::optional(found->identifier) : std::nullopt, test.expected)
            << test.className;
    }
}

TEST(X11DesktopEntryIndex, ALookupThatFindsNothingReadsTheEntriesAgainOnlyAfterAWhile) {
    int reads = 0;
    X11DesktopEntryIndex index([&] {
        ++reads;
        return std::vector<DesktopEntry>{entry("debian-xterm.desktop", "xterm", "XTerm")};
    });
    EXPECT_TRUE(index.match("XTerm", "xterm", std::nullopt));
    EXPECT_FALSE(index.match("Nothing", "nothing", std::nullopt));
    EXPECT_FALSE(index.match("Nothing", "nothing", std::nullopt));
    EXPECT_EQ(reads, 1);
}

} // namespace
} // namespace tarvello::platform
