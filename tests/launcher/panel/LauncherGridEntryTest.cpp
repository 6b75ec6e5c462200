#include "launcher/panel/LauncherGridEntry.h"

#include <gtest/gtest.h>

namespace tarvello {
namespace {

LauncherApplicationItem application(std::string name, std::string url) {
    return {.name = std::move(name),
            .target = LauncherApplicationTarget::installedApplication(std::move(url))};
}

TEST(LauncherGridEntryTest, KeysIdentifyTheTargetWhateverItsSpelling) {
    const auto plain = LauncherGridEntry::recentItem({.title = "a", .url = "/tmp/docs/a.txt"});
    const auto dotted =
        LauncherGridEntry::recentItem({.title = "a", .url = "/tmp/./docs/x/../a.txt"});
    EXPECT_EQ(plain.selectionKey(), "file:/tmp/docs/a.txt");
    EXPECT_EQ(dotted.selectionKey(), plain.selectionKey());

    const auto app = LauncherGridEntry::application(application("A", "/nonexistent/A.app"));
    const auto file = LauncherGridEntry::recentItem({.title = "A", .url = "/nonexistent/A.app"});
    EXPECT_EQ(app.selectionKey(), "app:/nonexistent/A.app");
    EXPECT_NE(app.selectionKey(), file.selectionKey());
}

TEST(LauncherGridEntryTest, TitlesDropTheBundleSuffixOfApplicationsOnly) {
    struct Case {
        std::string name;
        std::string title;
    };
    for (const auto& [name, title] : std::vector<Case>{{"  Preview.app \n", "Preview"},
                                                       {"Notes.APP", "Notes"},
                                                       {".app", ".app"},
                                                       {"app", "app"},
                                                       {"Mail", "Mail"}}) {
        EXPECT_EQ(LauncherGridEntry::application(application(name, "/x/Y.app")).displayTitle(),
                  title)
            << name;
    }
    EXPECT_EQ(LauncherGridEntry::recentItem({.title = " Report.app ", .url = "/r"}).displayTitle(),
              " Report.app ");
}

// Copies share what they show, yet entries are equal by what they show, wherever made.
TEST(LauncherGridEntryTest, EntriesAreEqualByWhatTheyShow) {
    const auto mail = LauncherGridEntry::application(application("Mail", "/x/Mail.app"));
    const auto copy = mail;
    EXPECT_EQ(copy.applicationItem(), mail.applicationItem());
    EXPECT_EQ(LauncherGridEntry::application(application("Mail", "/x/Mail.app")), mail);
    auto running = application("Mail", "/x/Mail.app");
    running.runningState = LauncherApplicationItem::RunningState::noWindows;
    EXPECT_NE(LauncherGridEntry::application(running), mail);
    EXPECT_NE(LauncherGridEntry::recentItem({.title = "Mail", .url = "/x/Mail.app"}), mail);
}

TEST(LauncherGridEntryTest, BundlelessProcessesHaveNoURL) {
    LauncherRuntimeProcessIdentity identity{
        .processIdentifier = 42, .startTimeSeconds = 7, .executablePath = "/opt/wine/game.exe"};
    const auto wine = LauncherGridEntry::application(
        {.name = "Game", .target = LauncherApplicationTarget::bundlelessWine(identity)});
    EXPECT_EQ(wine.url(), std::nullopt);
    EXPECT_EQ(wine.selectionKey(), "app:" + identity.runtimeKey());
    EXPECT_EQ(LauncherGridEntry::application(application("A", "/x/A.app")).url(), "/x/A.app");
}

} // namespace
} // namespace tarvello
