#include "foundation/ApplicationLookup.h"
#include "foundation/SettingsTestSupport.h"
#include "foundation/TarvelloSettings.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace tarvello;
using platform::URL;
using tarvello::testing::bytes;
using tarvello::testing::fixtureData;
using tarvello::testing::PostCounter;
using tarvello::testing::TemporaryFolder;
using tarvello::testing::TestEnvironment;
using Entry = TarvelloHintModeExcludedApplication;
namespace Keys = TarvelloSettingsKeys;

namespace {

class HintModeExclusionsTest : public ::testing::Test {
protected:
    TestEnvironment env;

    void store(const std::string& json) {
        env.defaults().set(Keys::hintModeExcludedApplications, bytes(json));
    }

    static platform::RunningApplication application(std::optional<std::string> identifier,
                                                    std::optional<std::string> path,
                                                    std::optional<std::string> name = {}) {
        platform::RunningApplicationState state;
        state.bundleIdentifier = std::move(identifier);
        state.bundlePath = std::move(path);
        state.localizedName = std::move(name);
        return platform::RunningApplication(state);
    }
};

TEST_F(HintModeExclusionsTest, DuplicatesByIdentifierOrPathAreDroppedOnRead) {
    struct Case {
        std::vector<Entry> stored;
        std::vector<Entry> expected;
    };
    const Entry a{"x", "/A.app", "A"};
    const Entry b{std::nullopt, "/A.app", "B"};
    const Entry c{"x", "/C.app", "C"};
    const Entry plainA{std::nullopt, "/A.app", "A"};
    const Entry plainB{std::nullopt, "/B.app", "B"};
    const Case cases[] = {
        {{a, b, c}, {a}},
        {{plainA, plainB}, {plainA, plainB}},
        {{plainB, {"y", "/B.app", "Other"}}, {plainB}},
    };
    for (const auto& c : cases) {
        env.defaults().set(Keys::hintModeExcludedApplications, *Entry::encodeList(c.stored));
        EXPECT_EQ(TarvelloSettings::hintModeExcludedApplications(), c.expected);
    }
}

TEST_F(HintModeExclusionsTest, StoredFormIsACompactArrayWithoutAnAbsentIdentifier) {
    TarvelloSettings::setHintModeExcludedApplications(
        {{"com.example.Editor", "/Applications/Editor.app", "Editor"},
         {std::nullopt, "/Applications/Tool.app", "Tool"}});
    auto data = env.defaults().data(Keys::hintModeExcludedApplications);
    ASSERT_TRUE(data);
    EXPECT_EQ(
        std::string(data->begin(), data->end()),
        R"([{"bundleIdentifier":"com.example.Editor","bundlePath":"/Applications/Editor.app",)"
        R"("displayName":"Editor"},{"bundlePath":"/Applications/Tool.app","displayName":"Tool"}])");
}

TEST_F(HintModeExclusionsTest, ADamagedEntryHidesOnlyItselfAndASaveKeepsTheOthers) {
    env.defaults().set(Keys::hintModeExcludedApplications,
                       fixtureData("hint-exclusions-one-damaged.json"));
    const std::vector<Entry> readable{{"com.example.Editor", "/Applications/Editor.app", "Editor"},
                                      {std::nullopt, "/Applications/Tools/Viewer.app", "Viewer"}};
    EXPECT_EQ(TarvelloSettings::hintModeExcludedApplications(), readable);

    // The settings window adds one entry to what it read and saves.
    auto edited = TarvelloSettings::hintModeExcludedApplications();
    edited.push_back({"com.example.New", "/Applications/New.app", "New"});
    TarvelloSettings::setHintModeExcludedApplications(edited);
    EXPECT_EQ(TarvelloSettings::hintModeExcludedApplications(), edited);
}

TEST_F(HintModeExclusionsTest, UnreadableListsReadEmpty) {
    for (const char* json :
         {R"([{"bundlePath":"/A.app"}])", R"({"bundlePath":"/A.app"})", "not json",
          R"([{"bundlePath":"/A.app","displayName":"A","bundleIdentifier":7}])"}) {
        store(json);
        EXPECT_TRUE(TarvelloSettings::hintModeExcludedApplications().empty()) << json;
    }
    env.defaults().set(Keys::hintModeExcludedApplications, "[]");
    EXPECT_TRUE(TarvelloSettings::hintModeExcludedApplications().empty());
    store(R"([{"bundleIdentifier":null,"bundlePath":"/A.app","displayName":"A"}])");
    EXPECT_EQ(TarvelloSettings::hintModeExcludedApplications(),
              (std::vector<Entry>{{std::nullopt, "/A.app", "A"}}));
}

TEST_F(HintModeExclusionsTest, EverySaveDeduplicatesAndPostsButAnUnencodableListChangesNothing) {
    PostCounter posts({tarvelloHintModeExcludedApplicationsDidChange});
    const Entry a{"x", "/A.app", "A"};
    TarvelloSettings::setHintModeExcludedApplications({a, {"x", "/Other.app", "Dup"}});
    TarvelloSettings::setHintModeExcludedApplications({a});
    EXPECT_EQ(posts.total(), 2);
    EXPECT_EQ(TarvelloSettings::hintModeExcludedApplications(), (std::vector<Entry>{a}));

    TarvelloSettings::setHintModeExcludedApplications({{"y", "/B.app", "bad \xff name"}});
    EXPECT_EQ(posts.total(), 2);
    EXPECT_EQ(TarvelloSettings::hintModeExcludedApplications(), (std::vector<Entry>{a}));
}

TEST_F(HintModeExclusionsTest, ApplicationsMatchByIdentifierOrStandardizedBundlePath) {
    TarvelloSettings::setHintModeExcludedApplications(
        {{"com.example.Editor", "/Applications/Editor.app", "Editor"},
         {std::nullopt, "/Applications/Tool.app", "Tool"}});
    struct Case {
        std::optional<std::string> identifier;
        std::optional<std::string> path;
        bool excluded;
    };
    const Case cases[] = {
        {"com.example.Editor", std::nullopt, true},
        {"com.example.editor", std::nullopt, false},
        {"com.example.Other", "/Applications/Editor.app", true},
        {"com.example.Other", "/Applications/./Extras/../Tool.app/", true},
        {"com.example.Other", "/Applications/tool.app", false},
        {std::nullopt, std::nullopt, false},
    };
    for (const auto& c : cases) {
        auto app = application(c.identifier, c.path);
        EXPECT_EQ(TarvelloSettings::isHintModeExcluded(app), c.excluded)
            << c.identifier.value_or("-") << " " << c.path.value_or("-");
    }
}

class FakeLookup final : public ApplicationLookup {
public:
    std::optional<std::string> bundleIdentifier(const URL& url) const override {
        if (url.path().ends_with("Editor.app")) {
            return "  com.example.Editor \n";
        }
        if (url.path().ends_with("Blank.app")) {
            return "   ";
        }
        return std::nullopt;
    }
    std::string displayName(const URL& url,
                            const std::optional<std::string>& fallback) const override {
        if (url.path().ends_with("Editor.app")) {
            return "Editor Pro";
        }
        return fallback.value_or("bundle name");
    }
    std::optional<URL> applicationURL(std::string_view identifier) const override {
        if (identifier == "com.example.Terminal") {
            return URL::fileURL("/Applications/Utilities/../Terminal.app", true);
        }
        return std::nullopt;
    }
    bool isInsideLauncherReadableFolders(const URL& url) const override {
        return url.path().starts_with(readable);
    }
    std::string readable = "/nowhere";
};

class ApplicationEntriesTest : public HintModeExclusionsTest {
protected:
    std::shared_ptr<FakeLookup> lookup = std::make_shared<FakeLookup>();
    platform::ScopedServiceOverride<ApplicationLookup> installedLookup{lookup};
};

TEST_F(ApplicationEntriesTest, EntriesFromABundleURLOrARunningApplication) {
    auto editor = URL::fileURL("/Applications/./Editor.app", true);
    EXPECT_EQ(TarvelloSettings::makeHintModeExcludedApplicationFromURL(editor),
              (Entry{"com.example.Editor", "/Applications/Editor.app", "Editor Pro"}));
    EXPECT_EQ(TarvelloSettings::makeHintModeExcludedApplicationFromURL(
                  URL::fileURL("/Applications/Blank.app", true)),
              (Entry{std::nullopt, "/Applications/Blank.app", "bundle name"}));

    auto running = application(" com.example.Viewer ", "/Applications/Viewer.app", " Viewer ");
    auto viewerURL = URL::fileURL("/Applications/Viewer.app", true);
    EXPECT_EQ(TarvelloSettings::makeHintModeExcludedApplicationFromRunningApplication(
                  running, viewerURL, false),
              (Entry{"com.example.Viewer", "/Applications/Viewer.app", "Viewer"}));
    EXPECT_EQ(TarvelloSettings::makeHintModeExcludedApplicationFromRunningApplication(
                  running, viewerURL, true),
              (Entry{"com.example.Viewer", "/Applications/Viewer.app", "Viewer"}));
    auto unnamed = application(std::nullopt, "/Applications/Viewer.app", "  ");
    EXPECT_EQ(TarvelloSettings::makeHintModeExcludedApplicationFromRunningApplication(
                  unnamed, viewerURL, false)
                  .displayName,
              "Viewer");
}

TEST_F(ApplicationEntriesTest, DisplayNameOnlyForExistingItemsTheLauncherMayRead) {
    TemporaryFolder folder;
    auto editor = folder.makeFolder("Editor.app");
    EXPECT_EQ(TarvelloSettings::applicationDisplayNameIfAccessible(editor, "fallback"), "fallback");
    lookup->readable = folder.path();
    EXPECT_EQ(TarvelloSettings::applicationDisplayNameIfAccessible(editor, "fallback"),
              "Editor Pro");
    EXPECT_EQ(TarvelloSettings::applicationDisplayNameIfAccessible(folder.path() + "/Gone.app",
                                                                   "fallback"),
              "fallback");
}

TEST_F(ApplicationEntriesTest, PreferredApplicationByIdentifierThenByExistingPath) {
    TemporaryFolder folder;
    auto second = folder.makeFolder("Second.app");
    using Candidate = TarvelloSettings::PreferredApplicationCandidate;
    EXPECT_EQ(TarvelloSettings::resolveInstalledApplicationURL(
                  {{"Terminal", "com.example.Terminal", {second}}}),
              URL::fileURL("/Applications/Terminal.app", true));
    EXPECT_EQ(TarvelloSettings::resolveInstalledApplicationURL(
                  {Candidate{"Gone", "com.example.Gone", {folder.path() + "/Gone.app"}},
                   Candidate{"Second", std::nullopt, {folder.path() + "/Missing.app", second}}}),
              URL::fileURL(second, true));
    EXPECT_EQ(TarvelloSettings::resolveInstalledApplicationURL(
                  {{"Gone", std::nullopt, {folder.path() + "/Gone.app"}}}),
              std::nullopt);
}

} // namespace
