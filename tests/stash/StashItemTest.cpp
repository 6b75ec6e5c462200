#include "stash/StashItem.h"

#include "stash/StashOpenWithApplications.h"
#include "stash/StashSourceApplication.h"
#include "stash/StashSourceApplicationTracker.h"
#include "stash/StashTestSupport.h"

#include <gtest/gtest.h>

namespace tarvello {
namespace {

using platform::ActivationPolicy;
using platform::URL;
using testing::StashTest;

platform::RunningApplication running(int pid, std::optional<std::string> bundleIdentifier,
                                     std::optional<std::string> bundlePath,
                                     std::optional<std::string> name = std::nullopt,
                                     ActivationPolicy policy = ActivationPolicy::regular) {
    platform::RunningApplicationState state;
    state.processIdentifier = pid;
    state.bundleIdentifier = std::move(bundleIdentifier);
    state.bundlePath = std::move(bundlePath);
    state.localizedName = std::move(name);
    state.activationPolicy = policy;
    return platform::RunningApplication(std::move(state));
}

StashItem itemWith(StashItemPayload payload, std::optional<StashIcon> icon = std::nullopt) {
    return StashItem{platform::UUID::random(), "title", std::move(icon), std::move(payload),
                     std::nullopt};
}

TEST(StashItem, EqualityIgnoresIconsAndComparesEverythingElse) {
    auto item = itemWith(StashItemPayload::string("abc"), StashIcon::symbol("text.alignleft"));
    auto sameButIcon = item;
    sameButIcon.icon = StashIcon::symbol("curlybraces");
    EXPECT_EQ(item, sameButIcon);

    auto otherSource = item;
    otherSource.sourceApplication = StashSourceApplication{"Notes", std::nullopt, std::nullopt};
    EXPECT_NE(item, otherSource);
    auto withIdentifier = otherSource;
    withIdentifier.sourceApplication->bundleIdentifier = "com.apple.Notes";
    EXPECT_NE(otherSource, withIdentifier);

    EXPECT_NE(StashItemPayload::url(*URL::parse("https://a.example/x")),
              StashItemPayload::fileURL(*URL::parse("https://a.example/x")));
    EXPECT_EQ(StashItemPayload::richText("{\\rtf1}", "a"),
              StashItemPayload::richText("{\\rtf1}", "a"));
    EXPECT_NE(StashItemPayload::richText("{\\rtf1}", "a"),
              StashItemPayload::richText("{\\rtf1}", "b"));
    EXPECT_NE(StashItemPayload::image("one"), StashItemPayload::image("two"));
}

TEST(StashItem, EstimatedByteCountPerPayload) {
    struct Case {
        StashItemPayload payload;
        std::int64_t bytes;
    } cases[] = {
        {StashItemPayload::richText(std::string(1000, 'r'), "abc"), 1003},
        {StashItemPayload::string("abc"), 3},
        {StashItemPayload::string("\u00e9"), 2},
        {StashItemPayload::image(std::string(5000, 'i')), 5000},
        {StashItemPayload::fileURL(URL::fileURL("/tmp/a b")), 17}, // file:///tmp/a%20b
        {StashItemPayload::url(*URL::parse("https://x.org/")), 14},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(itemWith(testCase.payload).estimatedByteCount(), testCase.bytes);
    }
}

class StashSourceApplicationTest : public StashTest {};

TEST_F(StashSourceApplicationTest, ResolvesNameIdentifierAndIcon) {
    struct Case {
        std::optional<std::string> localizedName;
        std::string bundlePath;
        std::string expectedName;
        StashIcon::Kind iconKind;
    } cases[] = {
        {"Notes", "/Applications/Notes.app", "Notes", StashIcon::Kind::applicationIcon},
        {std::nullopt, "/Applications/Notes.app", "Notes", StashIcon::Kind::applicationIcon},
        {" \n\t ", "/Applications/Notes.app", "Notes", StashIcon::Kind::applicationIcon},
        {"Big   \n  Editor", "/opt/Editor.app", "Big Editor", StashIcon::Kind::applicationIcon},
        {std::string(100, 'n'), "/opt/N.app", std::string(80, 'n'),
         StashIcon::Kind::applicationIcon},
        // Inside Downloads the application's own icon is never asked for.
        {"Tool", "/home/ada/Downloads/Tool.app", "Tool", StashIcon::Kind::symbol},
        {"Tool", "/home/ada/Desktop/x/Tool.app", "Tool", StashIcon::Kind::symbol},
    };
    for (const auto& testCase : cases) {
        auto source = makeStashSourceApplication(
            running(77, "com.example.tool", testCase.bundlePath, testCase.localizedName));
        ASSERT_TRUE(source) << testCase.bundlePath;
        EXPECT_EQ(source->displayName, testCase.expectedName);
        EXPECT_EQ(source->bundleIdentifier, "com.example.tool");
        ASSERT_TRUE(source->icon);
        EXPECT_EQ(source->icon->kind, testCase.iconKind) << testCase.bundlePath;
        if (testCase.iconKind == StashIcon::Kind::symbol) {
            EXPECT_EQ(source->icon->symbolName, "app");
        }
    }
}

TEST_F(StashSourceApplicationTest, RefusesOwnProcessUniversalControlAndNonUserProcesses) {
    auto own = running(env.process().processIdentifier(), std::nullopt, "/opt/Tarvello.app");
    auto universalControl = running(5, "com.apple.universalcontrol", "/System/UC.app");
    auto bundleless = running(6, std::nullopt, std::nullopt, "daemon");
    auto prohibited =
        running(7, std::nullopt, "/opt/Helper.app", "Helper", ActivationPolicy::prohibited);
    for (const auto* application : {&own, &universalControl, &bundleless, &prohibited}) {
        EXPECT_FALSE(makeStashSourceApplication(*application));
    }
}

TEST_F(StashSourceApplicationTest,
       OwnPanelOrBackgroundProcessInFrontCreditsLastOutsideApplication) {
    bringForward("Notes", "com.apple.Notes", "/Applications/Notes.app");
    auto& tracker = StashSourceApplicationTracker::shared();
    ASSERT_TRUE(tracker.lastExternalApplication());

    auto own = desktop->launchApplication({.processIdentifier = env.process().processIdentifier(),
                                           .localizedName = "Tarvello",
                                           .bundlePath = "/opt/Tarvello.app"});
    desktop->activateApplication(own);
    env.scheduler().runUntilIdle();
    general->writeString("copied in our own panel");
    EXPECT_EQ(tracker.sourceApplicationForPasteboard(*general)->displayName, "Notes");

    bringForward("Helper", "com.example.helper", "/opt/Helper.app", ActivationPolicy::prohibited);
    bringForward("Universal Control", "com.apple.universalcontrol", "/System/UC.app");
    general->writeString("copied behind a background process");
    EXPECT_EQ(tracker.sourceApplicationForPasteboard(*general)->displayName, "Notes");
    EXPECT_EQ(tracker.lastExternalApplication()->displayName, "Notes");
}

TEST_F(StashSourceApplicationTest, TrackerStartsFromFrontmostAndCreditsNobodyWithoutOne) {
    auto& tracker = StashSourceApplicationTracker::shared();
    EXPECT_FALSE(tracker.lastExternalApplication());
    EXPECT_FALSE(tracker.sourceApplicationForPasteboard(*general));
    EXPECT_TRUE(tracker.sourceByGeneralPasteboardChangeCount().empty());
}

TEST_F(StashSourceApplicationTest, RecordedSourceHoldsForItsChangeCount) {
    bringForward("Safari", "com.apple.Safari", "/Applications/Safari.app");
    auto& tracker = StashSourceApplicationTracker::shared();
    general->writeString("pasted from the Stash");
    StashSourceApplication mail{"Mail", "com.apple.mail", std::nullopt};
    tracker.recordSourceApplication(mail, *general);
    bringForward("Notes", "com.apple.Notes", "/Applications/Notes.app");
    EXPECT_EQ(tracker.sourceApplicationForPasteboard(*general), mail);

    // Drag pasteboards and absent sources record nothing.
    auto drag = platform::SimulatedPasteboard::makeDrag();
    tracker.recordSourceApplication(mail, *drag);
    tracker.recordSourceApplication(std::nullopt, *general);
    EXPECT_EQ(tracker.sourceApplicationForPasteboard(*drag)->displayName, "Notes");
    EXPECT_EQ(tracker.sourceApplicationForPasteboard(*general), mail);

    general->writeString("copied in Notes");
    EXPECT_EQ(tracker.sourceApplicationForPasteboard(*general)->displayName, "Notes");
}

TEST_F(StashSourceApplicationTest, PruningKeepsTheEightMostRecentCounts) {
    auto& tracker = StashSourceApplicationTracker::shared();
    StashSourceApplication source{"Notes", std::nullopt, std::nullopt};
    while (general->changeCount() < 9) {
        general->writeString("x");
    }
    auto pasteboardAt = [&](std::int64_t count) {
        auto board = platform::SimulatedPasteboard::makeGeneral();
        while (board->changeCount() < count) {
            board->writeString("x");
        }
        return board;
    };
    for (std::int64_t count = 1; count <= 8; ++count) {
        tracker.recordSourceApplication(source, *pasteboardAt(count));
    }
    EXPECT_EQ(tracker.sourceByGeneralPasteboardChangeCount().size(), 8u);
    tracker.recordSourceApplication(source, *general);
    std::vector<std::int64_t> counts;
    for (const auto& [count, credited] : tracker.sourceByGeneralPasteboardChangeCount()) {
        counts.push_back(count);
    }
    EXPECT_EQ(counts, (std::vector<std::int64_t>{2, 3, 4, 5, 6, 7, 8, 9}));
}

class StashOpenWithTest : public StashTest {};

TEST_F(StashOpenWithTest, DefaultFirstOnceThenByName) {
    const std::string entries = "/usr/share/applications/";
    auto named = [&](const std::string& file, const std::string& name) {
        handlers->setApplicationInformation(entries + file, {{"CFBundleDisplayName", name}});
        return entries + file;
    };
    auto viewer = named("viewer.desktop", "Viewer");
    handlers->setHandlersForPath(
        "/home/ada/report.pdf",
        {.applications = {named("zathura.desktop", "zathura"), entries + "./viewer.desktop",
                          "/Applications/Atril.app", entries + "zathura.desktop",
                          named("browser.desktop", " Browser\n")},
         .defaultApplication = viewer});
    auto options = stashOpenWithApplications(URL::fileURL("/home/ada/report.pdf"));
    std::vector<std::string> names;
    for (const auto& option : options) {
        names.push_back(option.displayName);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Viewer", "Atril", "Browser", "zathura"}));
    EXPECT_TRUE(options[0].isDefault);
    EXPECT_FALSE(options[1].isDefault);
    EXPECT_EQ(options[1].applicationURL, URL::fileURL("/Applications/Atril.app"));
    ASSERT_TRUE(options[0].icon);
    EXPECT_EQ(options[0].icon->pointSize, 16);

    // A link is asked for by its address.
    handlers->setHandlersForPath("https://example.org/page",
                                 {.applications = {named("browser.desktop", "Browser")}});
    auto linkOptions = stashOpenWithApplications(*URL::parse("https://example.org/page"));
    ASSERT_EQ(linkOptions.size(), 1u);
    EXPECT_FALSE(linkOptions[0].isDefault);

    EXPECT_TRUE(stashOpenWithApplications(URL::fileURL("/nothing")).empty());
}

} // namespace
} // namespace tarvello
