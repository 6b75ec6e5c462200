#include "launcher/commands/LauncherOpenWithCandidates.h"

#include "foundation/ApplicationLookup.h"
#include "platform/core/ServiceSlot.h"
#include "platform/fs/URL.h"
#include "platform/sim/SimulatedApplicationHandlers.h"
#include "platform/sim/SimulatedDesktop.h"
#include "storage/learning/LearningRecorderFixture.h"
#include "storage/learning/TarvelloSettingsUsageRecords.h"

#include <gmock/gmock.h>

#include <filesystem>

namespace tarvello {
namespace {

using ::testing::ElementsAre;
using Kind = LauncherRecentItem::Kind;

std::vector<std::string> titles(const std::vector<LauncherSidebarFileOpenWithItem>& items) {
    std::vector<std::string> result;
    for (const auto& item : items) {
        result.push_back(item.title);
    }
    return result;
}

class LauncherOpenWithCandidatesTest : public testing::LearningRecorderFixture {
protected:
    // A bundle folder; with `folders` its information declares that it opens folders.
    std::string application(const std::string& name, bool folders = false) {
        const auto path = makeBundle(name + ".app");
        if (folders) {
            handlers->setApplicationInformation(
                path, {{"CFBundleDocumentTypes",
                        platform::PropertyArray{platform::PropertyDictionary{
                            {"LSItemContentTypes", platform::PropertyArray{"public.folder"}}}}}});
        }
        return path;
    }
    static LauncherRecentItem file(const std::string& url, Kind kind = Kind::file) {
        return {.title = platform::lastPathComponent(url), .url = url, .kind = kind};
    }
    void use(const std::string& path, int times, double daysAgo) {
        for (int use = 0; use < times; ++use) {
            TarvelloSettings::recordLauncherApplicationLaunch(path);
            env.scheduler().advance(3);
        }
        env.scheduler().setWallClock(now().addingSeconds(daysAgo * day));
    }

    std::shared_ptr<platform::SimulatedApplicationHandlers> handlers =
        std::make_shared<platform::SimulatedApplicationHandlers>();
    platform::ScopedServiceOverride<platform::ApplicationHandlers> handlersOverride{handlers};
    std::shared_ptr<platform::SimulatedDesktop> desktop = platform::SimulatedDesktop::make();
    platform::ScopedDesktop installedDesktop{desktop};
};

TEST_F(LauncherOpenWithCandidatesTest, TheDefaultLeadsThenUseAndRunningDecide) {
    const auto editor = application("TextEdit");
    const auto preview = application("Preview");
    const auto pages = application("Pages");
    const auto numbers = application("Numbers");
    handlers->setHandlersForExtension(
        "txt", {.applications = {preview, pages, numbers, editor}, .defaultApplication = editor});
    use(pages, 3, 1);
    desktop->launchApplication({.bundlePath = numbers});

    const auto items = launcherOpenWithCandidates(file("/Users/a/notes.txt"), {});
    EXPECT_THAT(titles(items), ElementsAre("TextEdit", "Pages", "Numbers", "Preview"));
    EXPECT_EQ(items.front().applicationURL, editor);
    EXPECT_EQ(items.front().subtitle, "");
    EXPECT_FALSE(items.front().systemImageName);
    EXPECT_TRUE(items.front().isEnabled);
}

TEST_F(LauncherOpenWithCandidatesTest, AFolderOffersFolderCapableApplicationsButNotItsDefault) {
    const auto finder = application("Finder", true);
    const auto terminal = application("Terminal", true);
    const auto editor = application("Editor");
    std::filesystem::create_directory_symlink(terminal, temporary / "Terminal Link.app");
    handlers->setHandlersForPath(
        "/Users/a/Work",
        {.applications = {finder, temporary / "Terminal Link.app"}, .defaultApplication = finder});
    std::vector<LauncherApplicationItem> catalog = {item(finder), item(terminal), item(editor)};
    catalog.push_back({.name = "Game", .target = LauncherApplicationTarget::bundlelessWine({})});

    const auto items = launcherOpenWithCandidates(file("/Users/a/Work", Kind::folder), catalog);
    EXPECT_THAT(titles(items), ElementsAre("Terminal"));
    EXPECT_EQ(items.front().applicationURL, terminal); // the link resolved, one entry
}

// Names every application by its file name, but "Unnamed" by nothing.
class NamingLookup final : public ApplicationLookup {
public:
    std::string displayName(const platform::URL& bundleURL,
                            const std::optional<std::string>& fallback) const override {
        const auto name = ApplicationLookup::displayName(bundleURL, fallback);
        return name == "Unnamed" ? "" : name;
    }
};

TEST_F(LauncherOpenWithCandidatesTest, EmptyNamesAreLeftOutAndTitlesCompareByNumber) {
    platform::ScopedServiceOverride<ApplicationLookup> naming{std::make_shared<NamingLookup>()};
    const auto ten = application("Preview 10");
    const auto two = application("Preview 2");
    handlers->setHandlersForExtension("png", {.applications = {ten, application("Unnamed"), two}});
    EXPECT_THAT(titles(launcherOpenWithCandidates(file("/a/b.png"), {})),
                ElementsAre("Preview 2", "Preview 10"));
}

TEST_F(LauncherOpenWithCandidatesTest, UsageScores) {
    const auto at = now();
    const auto usage = [&](std::int64_t count, std::optional<double> daysAgo) {
        return LauncherApplicationUsageRecord{
            count, daysAgo ? std::optional(at.addingSeconds(-*daysAgo * day)) : std::nullopt};
    };
    struct Case {
        const char* name;
        std::optional<LauncherApplicationUsageRecord> usage;
        bool running;
        double score;
    };
    const std::vector<Case> cases = {
        {"seven uses yesterday", usage(7, 1), false, 10.1},
        {"the same, running", usage(7, 1), true, 11.1},
        {"never used", std::nullopt, false, 0},
        {"20 days ago", usage(0, 20), false, 0},
        {"2 days ago", usage(0, 2), false, 3},
        {"in the future", usage(0, -1), false, 4},
        {"no date", usage(1, std::nullopt), false, 2.2},
    };
    for (const auto& [name, record, running, score] : cases) {
        SCOPED_TRACE(name);
        EXPECT_NEAR(openWithUsageScore(record, running, at), score, 1e-9);
    }
}

TEST_F(LauncherOpenWithCandidatesTest, DemoModeOffersTheWellKnownApplications) {
    env.process().setArguments({"tarvello", "--tarvello-demo-mode"});
    const auto app = [](std::string name, std::optional<std::string> identifier) {
        return LauncherApplicationItem{
            .name = name,
            .target = LauncherApplicationTarget::installedApplication("/Applications/" + name),
            .bundleIdentifier = std::move(identifier)};
    };
    std::vector<LauncherApplicationItem> catalog = {app("Numbers.app", "com.apple.iWork.Numbers"),
                                                    app("Safari.app", "com.apple.Safari"),
                                                    app("Notes.app", "com.apple.Notes"),
                                                    app("Finder.app", "com.apple.finder"),
                                                    app("Nameless.app", std::nullopt),
                                                    app("Keynote.app", "com.apple.iWork.Keynote")};
    const auto items = launcherOpenWithCandidates(file("/Demo/Projects", Kind::folder), catalog);
    EXPECT_THAT(titles(items), ElementsAre("Finder", "Notes", "Safari", "Numbers"));
    EXPECT_EQ(items.back().subtitle, "Demo app");
    EXPECT_EQ(items.back().applicationURL, "/Applications/Numbers.app");

    catalog[0] = {.name = "Wine Game",
                  .target = LauncherApplicationTarget::bundlelessWine({}),
                  .bundleIdentifier = "com.example.game"};
    EXPECT_THAT(titles(launcherOpenWithCandidates(file("/Demo/Projects", Kind::folder), catalog)),
                ElementsAre("Finder", "Notes", "Safari"));
}

} // namespace
} // namespace tarvello
