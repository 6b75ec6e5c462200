#include "LearningRecorderFixture.h"

#include "platform/core/PropertyValue.h"
#include "platform/sim/SimulatedDesktop.h"
#include "storage/learning/TarvelloSettingsUsageRecords.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

using namespace tarvello;
using namespace tarvello::platform;
using namespace tarvello::testing;

namespace {

const std::string editor = "/Applications/Editor.app";
const std::string mail = "/Applications/Mail.app";

class LauncherApplicationUsageRecorderTest : public LearningRecorderFixture {
protected:
    void advance(double seconds) { env.scheduler().advance(seconds); }
};

TEST_F(LauncherApplicationUsageRecorderTest, OneApplicationIsWrittenOnceWithinTwoSeconds) {
    auto editorProcess = runningApplication(editor);
    TarvelloSettings::recordLauncherApplicationLaunch(editor);
    advance(0.5);
    TarvelloSettings::recordApplicationUse(*editorProcess); // the workspace's launch notice
    advance(0.5);
    TarvelloSettings::recordApplicationActivation(*editorProcess);
    EXPECT_EQ(usage(editor), (Usage{1, at(800000000)}));

    advance(1.5); // 2.5 s after the counted launch
    TarvelloSettings::recordApplicationUse(*editorProcess);
    EXPECT_EQ(usage(editor), (Usage{2, at(800000002.5)}));

    advance(0.5);
    TarvelloSettings::recordApplicationUse(*runningApplication(mail)); // disjoint keys
    EXPECT_EQ(usage(mail), (Usage{1, at(800000003)}));
}

TEST_F(LauncherApplicationUsageRecorderTest, ApplicationsWithoutKeysWriteNothingAndKeepTheSlot) {
    TarvelloSettings::recordApplicationUse(*runningApplication(editor));
    TarvelloSettings::recordApplicationUse(*runningApplication(std::nullopt));
    TarvelloSettings::recordApplicationUse(*runningApplication(""));
    TarvelloSettings::recordLauncherApplicationItemLaunch(LauncherApplicationItem{});
    advance(1);
    TarvelloSettings::recordApplicationActivation(*runningApplication(editor)); // still dropped
    EXPECT_EQ(load().size(), 1u);
    EXPECT_EQ(usage(editor), (Usage{1, at(800000000)}));
}

TEST_F(LauncherApplicationUsageRecorderTest, DuplicateRuleSharesAnyKeyAndCountsClockSteps) {
    struct Case {
        const char* name;
        std::set<std::string> second;
        double after;
        bool admitted;
    };
    const std::vector<Case> cases = {
        {"same keys at 1.9 s", {"/A.app"}, 1.9, false},
        {"one shared key", {"/B.app", "/C.app"}, 0.1, false},
        {"clock stepped back", {"/A.app"}, -30, false},
        {"exactly 2 s", {"/A.app"}, 2, true},
        {"disjoint keys", {"/C.app"}, 0, true},
    };
    for (const auto& [name, second, after, admitted] : cases) {
        SCOPED_TRACE(name);
        LauncherApplicationUsageRecorder fresh;
        ASSERT_TRUE(fresh.shouldRecordApplicationUsage({"/A.app", "/B.app"}, at(1000)));
        EXPECT_EQ(fresh.shouldRecordApplicationUsage(second, at(1000 + after)), admitted);
    }
}

TEST_F(LauncherApplicationUsageRecorderTest, TheOwnPathIsThePrimaryKeyElseTheSmallestKey) {
    struct Case {
        const char* name;
        std::set<std::string> keys;
        std::string ownPath;
        std::optional<std::string> primary;
    };
    const std::vector<Case> cases = {
        {"own path among the keys", {"/A.app", "/B.app"}, "/B.app", "/B.app"},
        {"own path not among them", {"/C.app", "/B.app"}, "/Z.app", "/B.app"},
        {"byte order, capitals first", {"/a.app", "/B.app"}, "/z.app", "/B.app"},
        {"empty keys dropped", {"", "/B.app"}, "", "/B.app"},
        {"only empty keys", {""}, "", std::nullopt},
        {"no keys", {}, "/A.app", std::nullopt},
    };
    for (const auto& [name, keys, ownPath, primary] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(LauncherApplicationUsageRecorder::primarySelectionKey(keys, ownPath), primary);
    }
}

TEST_F(LauncherApplicationUsageRecorderTest, ApplicationsInTheUserFoldersKeepTheirLinkedPath) {
    auto home = temporary.makeFolder("home");
    env.process().setEnvironment({{"HOME", home}});
    auto real = makeBundle("home/Apps/Real.app");
    for (const char* folder : {"Desktop", "Documents", "Downloads", "DesktopOld", "Apps"}) {
        temporary.makeFolder(std::string("home/") + folder);
    }
    auto game = makeBundle("home/Documents/Game.app/Wrapper/Game.app");
    struct Case {
        const char* name;
        std::string bundle;
        std::string written;
    };
    const std::vector<Case> cases = {
        {"Desktop", temporary.makeLink("home/Desktop/Link.app", real), home + "/Desktop/Link.app"},
        {"Downloads, below a link",
         temporary.makeLink("home/Downloads/Linked", home + "/Apps") + "/Real.app",
         home + "/Downloads/Linked/Real.app"},
        {"Documents, wrapped", game, game},
        {"a look-alike folder", temporary.makeLink("home/DesktopOld/Link.app", real), real},
        {"outside the user folders", temporary.makeLink("home/Apps/Link.app", real), real},
    };
    for (const auto& [name, bundle, written] : cases) {
        SCOPED_TRACE(name);
        TarvelloSettings::recordApplicationUse(*runningApplication(bundle));
        EXPECT_EQ(usage(written), (Usage{1, now()}));
        database->resetLearningData();
        advance(3);
    }
    // The outer bundle of the wrapped application is one of its keys: a launch seen through it
    // within 2 seconds is the same launch.
    TarvelloSettings::recordApplicationUse(*runningApplication(game));
    advance(1);
    TarvelloSettings::recordLauncherApplicationLaunch(home + "/Documents/Game.app");
    EXPECT_EQ(load().size(), 1u);
}

TEST_F(LauncherApplicationUsageRecorderTest, LookUpsCombineTheRowsOfEveryKey) {
    insertUsageRow("/Apps/A.app", "3", "100");
    insertUsageRow("/Apps/Wrapped.app", "-2", "300");
    insertUsageRow("/Apps/Zero.app", "0", "NULL");
    insertUsageRow("/Apps/Activated.app", "0", "50");
    auto usage = TarvelloSettings::launcherApplicationUsageForSelectionKeys({
        {"/Apps/A.app", {"/Apps/A.app", "/Apps/Wrapped.app", ""}},
        {"/Apps/Zero.app", {"/Apps/Zero.app"}},
        {"/Apps/Activated.app", {"/Apps/Activated.app"}},
        {"/Apps/None.app", {"/Apps/None.app"}},
    });
    EXPECT_EQ(usage, (LauncherApplicationUsageTable{
                         {"/Apps/A.app", {3, at(300)}},
                         {"/Apps/Activated.app", {0, at(50)}},
                     }));
    EXPECT_TRUE(TarvelloSettings::launcherApplicationUsageForSelectionKeys({{"/x", {""}}}).empty());

    auto items = TarvelloSettings::launcherApplicationUsageForItems(
        {item("/Apps/A.app"), LauncherApplicationItem{}});
    EXPECT_EQ(items, (LauncherApplicationUsageTable{{"/Apps/A.app", {3, at(100)}}}));
}

// Look-ups are answered from memory: each kind of change must reach them.
TEST_F(LauncherApplicationUsageRecorderTest, LookUpsFollowEveryChangeOfTheStoredUsage) {
    insertUsageRow("/Apps/A.app", "8", "100");
    auto lookUp = [] {
        return TarvelloSettings::launcherApplicationUsageForSelectionKeys(
            {{"/Apps/A.app", {"/Apps/A.app"}}, {"/Apps/B.app", {"/Apps/B.app"}}});
    };
    EXPECT_EQ(lookUp(), (LauncherApplicationUsageTable{{"/Apps/A.app", {8, at(100)}}}));

    TarvelloSettings::recordLauncherApplicationLaunch("/Apps/B.app");
    EXPECT_EQ(lookUp().at("/Apps/B.app").usageCount, 1); // at once, not after the re-read

    database->decayUsageCountsIfDue(at(800000000)); // on the store's queue
    env.scheduler().runUntilIdle();
    EXPECT_EQ(lookUp().at("/Apps/A.app").usageCount, 6);

    // Another store of the same file, with a row its predecessor never wrote.
    insertUsageRow("/Apps/C.app", "2", "NULL");
    database = makeDatabase();
    EXPECT_EQ(TarvelloSettings::launcherApplicationUsageForSelectionKeys({{"/C", {"/Apps/C.app"}}}),
              (LauncherApplicationUsageTable{{"/C", {2, std::nullopt}}}));

    database->resetLearningData();
    EXPECT_TRUE(lookUp().empty());
}

TEST_F(LauncherApplicationUsageRecorderTest, LearnedUsageIsReadOnceAndAgainAfterEachChange) {
    insertUsageRow("/Apps/A.app", "3", "100");
    SettingsDatabaseApplicationUsageProvider provider;
    auto first = provider.learnedUsage();
    EXPECT_EQ(*first, (LauncherApplicationUsageTable{{"/Apps/A.app", {3, at(100)}}}));
    EXPECT_EQ(provider.learnedUsage(), first); // from memory

    TarvelloSettings::recordLauncherApplicationLaunch("/Apps/B.app");
    // Read again in the background, so the next reader finds the new table in memory.
    env.scheduler().runUntilIdle();
    auto second = provider.learnedUsage();
    EXPECT_NE(second, first);
    EXPECT_EQ(second->at("/Apps/B.app").usageCount, 1);
    EXPECT_EQ(provider.learnedUsage(), second);

    TarvelloSettings::pruneLauncherApplicationUsage({item("/Apps/B.app")}, true);
    EXPECT_FALSE(provider.learnedUsage()->contains("/Apps/A.app"));
}

// The settings store's own changes reach the table in memory without passing the recorder.
TEST_F(LauncherApplicationUsageRecorderTest, TheDecayAndAResetReachTheUsageInMemory) {
    insertUsageRow("/Apps/A.app", "8", "100");
    SettingsDatabaseApplicationUsageProvider provider;
    EXPECT_EQ(provider.learnedUsage()->at("/Apps/A.app").usageCount, 8);

    database->decayUsageCountsIfDue(at(800000000));
    env.scheduler().runUntilIdle();
    EXPECT_EQ(provider.learnedUsage()->at("/Apps/A.app").usageCount, 6);

    database->resetLearningData();
    env.scheduler().runUntilIdle();
    EXPECT_TRUE(provider.learnedUsage()->empty());
}

TEST_F(LauncherApplicationUsageRecorderTest, UsageKeysTakeTheItemsOwnBundleIdentifier) {
    auto declare = [](const std::string& bundle, const std::string& identifier) {
        std::filesystem::create_directories(bundle + "/Contents");
        std::ofstream(bundle + "/Contents/Info.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
            << "<key>CFBundleIdentifier</key><string>" << identifier << "</string></dict></plist>";
    };
    auto outer = makeBundle("Applications/Phone.app");
    auto inner = makeBundle("Applications/Phone.app/Wrapper/Inner.app");
    declare(outer, "com.example.wrapper");
    declare(inner, "com.example.phone");
    auto phone = item(outer);
    phone.bundleIdentifier = "com.example.phone";
    SettingsDatabaseApplicationUsageProvider provider;
    CanonicalPathResolver paths;
    paths.canonicalPath(outer);
    paths.canonicalPath(outer); // looked in twice: its folder is open
    // The item's identifier, not the outer bundle's, decides which inner bundle is the same.
    EXPECT_EQ(provider.usageKeys(phone, outer, paths), (std::set<std::string>{outer, inner}));
    // Resolved as an item entering its list is: the wrapped bundle is found then, once.
    auto notes = makeBundle("Applications/Notes.app");
    std::vector<LauncherApplicationItem> resolved{phone, item(notes)};
    resolveCanonicalPaths(resolved);
    EXPECT_TRUE(resolved[0].wrapsApplications);
    EXPECT_FALSE(resolved[1].wrapsApplications);
    EXPECT_EQ(provider.usageKeys(resolved[0], outer, paths), (std::set<std::string>{outer, inner}));
    makeBundle("Applications/Notes.app/Wrapper/Late.app");
    EXPECT_EQ(provider.usageKeys(resolved[1], notes, paths), (std::set<std::string>{notes}))
        << "a resolved item without wrapped bundles is not looked at again";
    phone.bundleIdentifier.reset();
    EXPECT_EQ(provider.usageKeys(phone, outer, paths), (std::set<std::string>{outer}));
    EXPECT_TRUE(provider.usageKeys(LauncherApplicationItem{}, "", paths).empty());
}

TEST_F(LauncherApplicationUsageRecorderTest, PruneUsesTheItemsKeysAndSkipsWithoutAny) {
    insertUsageRow(editor, "1", "1");
    insertUsageRow(mail, "1", "1");
    TarvelloSettings::pruneLauncherApplicationUsage({LauncherApplicationItem{}}, true);
    EXPECT_EQ(load().size(), 2u); // no key: nothing asked of the store
    TarvelloSettings::pruneLauncherApplicationUsage({item(editor)}, false);
    EXPECT_EQ(load().size(), 1u);
    EXPECT_TRUE(usage(editor));
}

TEST_F(LauncherApplicationUsageRecorderTest,
       APruneAfterImportKeepsImportedApplicationsInstalledHere) {
    auto elsewhere = makeBundle("Projects/Build/Tool.app");
    auto listed = makeBundle("Applications/Listed.app");
    insertUsageRow(elsewhere, "4", std::to_string(now().secondsSinceReferenceDate));
    insertUsageRow(listed, "4", "NULL");
    insertUsageRow("/Elsewhere/NotHere.app", "4", std::to_string(now().secondsSinceReferenceDate));
    recorder->pruneLauncherApplicationUsageAfterImport(
        {item(listed)}, {elsewhere, listed, "/Elsewhere/NotHere.app"});
    auto records = load();
    EXPECT_EQ(records.size(), 2u);
    EXPECT_TRUE(records.contains(elsewhere));
    EXPECT_TRUE(records.contains(listed));
}

TEST_F(LauncherApplicationUsageRecorderTest, DockPinsAreReadAtMostEveryTwoSeconds) {
    auto desktop = SimulatedDesktop::make();
    ScopedDesktop installed(desktop);
    auto tile = [](const std::string& url) {
        return PropertyValue(PropertyDictionary{
            {"tile-data",
             PropertyDictionary{{"file-data", PropertyDictionary{{"_CFURLString", url}}}}}});
    };
    desktop->setPreferenceValue("com.apple.dock", "persistent-apps",
                                PropertyArray{tile("file:///Applications/Mail.app/")});
    SettingsDatabaseApplicationUsageProvider provider;
    EXPECT_EQ(provider.dockPinnedApplicationSelectionKeys(),
              (std::unordered_set<std::string>{mail}));

    desktop->setPreferenceValue("com.apple.dock", "persistent-apps",
                                PropertyArray{tile("file:///Applications/Editor.app/"), 7});
    advance(1.9);
    EXPECT_EQ(provider.dockPinnedApplicationSelectionKeys(),
              (std::unordered_set<std::string>{mail}));
    advance(0.1);
    EXPECT_TRUE(provider.dockPinnedApplicationSelectionKeys().empty()); // one non-dictionary

    desktop->setPreferenceValue("com.apple.dock", "persistent-apps",
                                PropertyArray{tile("file:///Applications/Editor.app/")});
    advance(2);
    EXPECT_EQ(provider.dockPinnedApplicationSelectionKeys(),
              (std::unordered_set<std::string>{editor}));
}

TEST_F(LauncherApplicationUsageRecorderTest, QuickLookRecordsKeepTheNewest256) {
    auto file = temporary / "note.txt";
    std::ofstream(file) << "x";
    TarvelloSettings::recordQuickLookAccess(file);
    auto record = recorder->quickLookAccessRecord(file);
    ASSERT_TRUE(record);
    EXPECT_GT(record->originalAccessAt, 0);
    EXPECT_EQ(record->previewRecordedAt, 800000000);
    TarvelloSettings::recordQuickLookAccess("/missing/file.txt");
    EXPECT_EQ(recorder->quickLookAccessRecord("/missing/file.txt")->originalAccessAt, -1);

    for (int index = 0; index < 256; ++index) {
        advance(1);
        TarvelloSettings::recordQuickLookAccess("/files/" + std::to_string(index));
    }
    EXPECT_FALSE(recorder->quickLookAccessRecord(file));
    EXPECT_FALSE(recorder->quickLookAccessRecord("/missing/file.txt"));
    EXPECT_TRUE(recorder->quickLookAccessRecord("/files/0"));
    TarvelloSettings::forgetQuickLookAccess("/files/0");
    EXPECT_FALSE(recorder->quickLookAccessRecord("/files/0"));
}

} // namespace
