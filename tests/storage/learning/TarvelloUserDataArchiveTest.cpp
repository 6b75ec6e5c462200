#include "LearningRecorderFixture.h"

#include "foundation/TarvelloSettings.h"
#include "platform/core/UserDefaults.h"
#include "platform/fs/AtomicFile.h"
#include "storage/learning/TarvelloUserDataArchive.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

using namespace tarvello;
using namespace tarvello::platform;
using namespace tarvello::testing;
using nlohmann::json;

namespace {

using Error = TarvelloUserDataArchiveError;
using Failure = TarvelloUserDataArchiveFailure;

const std::string editor = "/Applications/Editor.app";

class TarvelloUserDataArchiveTest : public LearningRecorderFixture {
protected:
    TarvelloUserDataArchiveTest() {
        TarvelloUserDataArchive::setPruneAfterImport(
            [this](std::set<std::string> keys) { prunedKeys.push_back(std::move(keys)); });
    }
    ~TarvelloUserDataArchiveTest() override { TarvelloUserDataArchive::setPruneAfterImport({}); }

    std::string archivePath = temporary / "Tarvello Data.tarvellobackup";

    json exportedJSON() {
        EXPECT_EQ(TarvelloUserDataArchive::exportArchive(archivePath), std::nullopt);
        return json::parse(readFile(archivePath).value_or("null"));
    }
    std::optional<Failure> importJSON(const json& document) {
        EXPECT_TRUE(writeFileAtomically(archivePath, document.dump()));
        return TarvelloUserDataArchive::importArchive(archivePath);
    }
    static Failure archiveFailure(Error error) {
        return Failure{Failure::Kind::archive, error, description(error)};
    }
    // Settings and learning that differ from a fresh installation's.
    void changeEverything() {
        auto snapshot = TarvelloSettings::makeUserSettingsSnapshot();
        snapshot.interfaceStyle = "dark";
        snapshot.clockDisplayMode = "analog";
        snapshot.isHintModeEnabled = true;
        TarvelloSettings::applyUserSettingsSnapshot(snapshot);
        database->recordApplicationUsage(editor, at(100));
        database->recordMenuCommandUsage(editor, "File > Save");
    }

    std::vector<std::set<std::string>> prunedKeys;
};

TEST_F(TarvelloUserDataArchiveTest, AnExportIsSortedPrettyJSONWithTheArchiveKeys) {
    database->recordApplicationUsage(editor, at(100));
    auto document = exportedJSON();
    std::vector<std::string> keys;
    for (const auto& [key, value] : document.items()) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys,
              (std::vector<std::string>{"appVersion", "buildVersion", "exportedAt",
                                        "launcherLearning", "product", "schema", "settings"}));
    EXPECT_EQ(document["schema"], 4);
    EXPECT_EQ(document["product"], "Tarvello");
    EXPECT_EQ(document["exportedAt"], "2026-05-09T06:13:20Z");
    EXPECT_TRUE(document["settings"].contains("isAutomaticVimiumEnabled"));
    EXPECT_FALSE(document["settings"].contains("launcherTerminalApplicationPath"));
    EXPECT_FALSE(document["settings"].contains("launcherEditorApplicationPath"));
    EXPECT_EQ(document["launcherLearning"]["applicationUsage"],
              json::parse(R"([{"selectionKey":"/Applications/Editor.app","usageCount":1,
                              "lastUsedAt":"2001-01-01T00:01:40Z"}])"));

    auto text = readFile(archivePath).value_or("");
    EXPECT_THAT(text, ::testing::StartsWith("{\n  \"appVersion\": "));
    EXPECT_LT(text.find("\"interfaceStyle\""), text.find("\"isAutomaticVimiumEnabled\""));
}

// The badge key the program reads at run time is exported, and imports again, whether or not the
// settings window would offer it.
TEST_F(TarvelloUserDataArchiveTest, ExportThenImportGivesTheSameSettingsAndLearning) {
    changeEverything();
    UserDefaults::standard().set(TarvelloSettingsKeys::badgeTriggerModifierKey,
                                 std::string("leftCommand"));
    auto settings = TarvelloSettings::makeUserSettingsSnapshot();
    ASSERT_EQ(settings.badgeTriggerModifierKey, "leftCommand");
    auto learning = onQueue([&] { return database->exportLearningData(); });
    ASSERT_EQ(TarvelloUserDataArchive::exportArchive(archivePath), std::nullopt);

    TarvelloSettings::applyUserSettingsSnapshot(
        TarvelloUserSettingsSnapshot::fromJSON(
            json::parse(R"({"badgeTriggerModifierKey":"leftOrRightOption",
            "launcherTriggerModifierKey":"rightCommand","interfaceStyle":"light",
            "itemNavigationShortcut":{"left":{"keyCode":1,"displayName":"S"},
                                      "right":{"keyCode":2,"displayName":"D"}},
            "isPerformanceMonitorEnabled":true,"isClockEnabled":true,"isStashEnabled":true})"))
            .value());
    database->resetLearningData();
    ASSERT_NE(TarvelloSettings::makeUserSettingsSnapshot(), settings);

    std::vector<TarvelloSettingLeftUnchanged> left{{"stale", "entry"}};
    std::vector<TarvelloSettingLeftUnchanged> leftOut{{"stale", "entry"}};
    EXPECT_EQ(TarvelloUserDataArchive::importArchive(archivePath, &left, &leftOut), std::nullopt);
    EXPECT_TRUE(left.empty()) << left.front().key << ": " << left.front().reason;
    EXPECT_TRUE(leftOut.empty());
    EXPECT_EQ(TarvelloSettings::makeUserSettingsSnapshot(), settings);
    EXPECT_EQ(onQueue([&] { return database->exportLearningData(); }), learning);
    EXPECT_EQ(prunedKeys, (std::vector<std::set<std::string>>{{editor}}));
}

TEST_F(TarvelloUserDataArchiveTest, LastUseDatesTheTextFormCannotHoldAreExportedAsAbsent) {
    const double lastWritable = 253402300799.0 - 978307200.0; // 9999-12-31T23:59:59Z
    insertUsageRow("/Apps/Infinite.app", "2", "9e999");       // SQLite reads this as infinity
    insertUsageRow("/Apps/Huge.app", "3", "1e300");
    insertUsageRow("/Apps/Year12000.app", "4", "3.2e11");
    insertUsageRow("/Apps/Last.app", "5", std::to_string(lastWritable));
    insertUsageRow("/Apps/Next.app", "6", std::to_string(lastWritable + 1));

    auto exported = exportedJSON()["launcherLearning"]["applicationUsage"];
    ASSERT_EQ(exported.size(), 5u);
    EXPECT_EQ(exported[2]["lastUsedAt"], "9999-12-31T23:59:59Z");
    EXPECT_TRUE(logged("exporting 4 launcher application last-used dates outside years "
                       "0000-9999 as absent"));

    database->resetLearningData();
    ASSERT_EQ(TarvelloUserDataArchive::importArchive(archivePath), std::nullopt);
    EXPECT_EQ(load(), (TarvelloSettingsDatabase::ApplicationUsageTable{
                          {"/Apps/Infinite.app", {2, std::nullopt}},
                          {"/Apps/Huge.app", {3, std::nullopt}},
                          {"/Apps/Year12000.app", {4, std::nullopt}},
                          {"/Apps/Last.app", {5, at(lastWritable)}},
                          {"/Apps/Next.app", {6, std::nullopt}},
                      }));
    // What was imported exports the same again.
    auto again = exportedJSON()["launcherLearning"]["applicationUsage"];
    EXPECT_EQ(again, exported);
}

TEST_F(TarvelloUserDataArchiveTest, RefusedArchivesChangeNothing) {
    changeEverything();
    auto valid = exportedJSON();
    auto settings = TarvelloSettings::makeUserSettingsSnapshot();
    auto withValue = [&](const json::json_pointer& pointer, json value) {
        auto document = valid;
        document[pointer] = std::move(value);
        return document;
    };
    auto without = [&](const std::string& section, const std::string& key) {
        auto document = valid;
        (section.empty() ? document : document[section]).erase(key);
        return document;
    };
    const Failure decoding{Failure::Kind::decoding, std::nullopt,
                           "The data couldn’t be read because it isn’t in the correct format."};
    struct Case {
        const char* name;
        json document;
        Failure failure;
    };
    const std::vector<Case> cases = {
        {"schema 3", withValue("/schema"_json_pointer, 3),
         archiveFailure(Error::unsupportedArchive)},
        {"schema 5", withValue("/schema"_json_pointer, 5),
         archiveFailure(Error::unsupportedArchive)},
        {"product case", withValue("/product"_json_pointer, "tarvello"),
         archiveFailure(Error::unsupportedArchive)},
        {"no interface style", without("settings", "interfaceStyle"), decoding},
        {"no build version", without("", "buildVersion"), decoding},
        {"fractional date", withValue("/exportedAt"_json_pointer, "2026-05-09T22:13:20.5Z"),
         decoding},
        {"numeric date", withValue("/exportedAt"_json_pointer, 800000000), decoding},
        {"not an object", json::array(), decoding},
    };
    for (const auto& [name, document, failure] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(importJSON(document), failure);
        EXPECT_EQ(TarvelloSettings::makeUserSettingsSnapshot(), settings);
        EXPECT_EQ(usage(editor), (Usage{1, at(100)}));
    }
    EXPECT_TRUE(prunedKeys.empty());
    EXPECT_EQ(TarvelloUserDataArchive::importArchive(temporary / "missing.tarvellobackup"),
              (Failure{Failure::Kind::fileReading, std::nullopt, "The file couldn’t be opened."}));

    // A valid archive padded past the limit is refused before it is read whole or decoded.
    auto padded = valid.dump();
    padded.append(TarvelloUserDataArchive::maximumImportSize + 1 - padded.size(), ' ');
    ASSERT_TRUE(writeFileAtomically(archivePath, padded));
    EXPECT_EQ(TarvelloUserDataArchive::importArchive(archivePath),
              (Failure{Failure::Kind::fileReading, std::nullopt,
                       "The file is too large to be a Tarvello data archive."}));
    padded.pop_back(); // at the limit it is read
    ASSERT_TRUE(writeFileAtomically(archivePath, padded));
    EXPECT_EQ(TarvelloUserDataArchive::importArchive(archivePath), std::nullopt);
}

TEST_F(TarvelloUserDataArchiveTest, AbsentOptionalSettingsTakeTheirDefaults) {
    changeEverything();
    auto document = exportedJSON();
    document["settings"]["runMode"] = "dockLauncher";
    ASSERT_EQ(importJSON(document), std::nullopt);
    for (const auto* key : {"runMode", "clockDisplayMode", "performanceBarConfiguration"}) {
        document["settings"].erase(key);
    }
    document["launcherLearning"] =
        json{{"applicationUsage", json::array()}, {"menuCommandUsage", json::array()}};
    ASSERT_EQ(importJSON(document), std::nullopt);
    auto settings = TarvelloSettings::makeUserSettingsSnapshot();
    EXPECT_EQ(settings.runMode, TarvelloRunMode::bar);
    EXPECT_EQ(settings.clockDisplayMode, "digital");
    EXPECT_EQ(settings.performanceBarConfiguration, PerformanceBarConfiguration::makeDefault());
    EXPECT_TRUE(load().empty()); // empty lists clear the learned usage
}

// Values this program cannot use keep the stored ones and are named with the reason; the rest
// of the archive is imported.
TEST_F(TarvelloUserDataArchiveTest, ValuesThatCannotBeUsedAreLeftAsTheyWereAndNamed) {
    changeEverything();
    TarvelloSettings::setRunMode(TarvelloRunMode::dockLauncher);
    auto document = exportedJSON();
    auto before = TarvelloSettings::makeUserSettingsSnapshot();
    document["settings"]["interfaceStyle"] = "purple";
    document["settings"]["runMode"] = "flying";
    document["settings"]["clockDisplayMode"] = "sundial";
    document["settings"]["isHintModeEnabled"] = false;
    ASSERT_TRUE(writeFileAtomically(archivePath, document.dump()));
    std::vector<TarvelloSettingLeftUnchanged> left;
    ASSERT_EQ(TarvelloUserDataArchive::importArchive(archivePath, &left), std::nullopt);
    EXPECT_EQ(left, (std::vector<TarvelloSettingLeftUnchanged>{
                        {"interfaceStyle", "\"purple\" is not an appearance Tarvello knows"},
                        {"clockDisplayMode", "\"sundial\" is not a clock style Tarvello knows"},
                        {"runMode", "\"flying\" is not a run mode Tarvello knows"}}));
    auto expected = before;
    expected.isHintModeEnabled = false;
    EXPECT_EQ(TarvelloSettings::makeUserSettingsSnapshot(), expected)
        << "the three keep their values and everything else is imported";

    // The trigger keys travel as a pair: a bad one keeps its partner too, and is one bad value.
    struct Case {
        std::string badge;
        std::string launcher;
        std::vector<TarvelloSettingLeftUnchanged> left;
    };
    const Case cases[] = {
        {"leftHyper",
         "leftControl",
         {{"badgeTriggerModifierKey", "\"leftHyper\" is not a key Tarvello knows; the Launcher "
                                      "key, imported only with it, stays too"}}},
        {"rightOption",
         "RightCommand",
         {{"launcherTriggerModifierKey", "\"RightCommand\" is not a key Tarvello knows; the "
                                         "badge key, imported only with it, stays too"}}},
        {"leftHyper",
         "",
         {{"badgeTriggerModifierKey", "\"leftHyper\" is not a key Tarvello knows"},
          {"launcherTriggerModifierKey", "\"\" is not a key Tarvello knows"}}},
        {"leftOption",
         "leftOrRightOption",
         {{"badgeTriggerModifierKey and launcherTriggerModifierKey",
           "\"leftOption\" and \"leftOrRightOption\" share a key, so both keys stay as they "
           "were"}}},
    };
    for (const auto& c : cases) {
        document = exportedJSON();
        document["settings"]["badgeTriggerModifierKey"] = c.badge;
        document["settings"]["launcherTriggerModifierKey"] = c.launcher;
        ASSERT_TRUE(writeFileAtomically(archivePath, document.dump()));
        ASSERT_EQ(TarvelloUserDataArchive::importArchive(archivePath, &left), std::nullopt);
        EXPECT_EQ(left, c.left) << c.badge << " " << c.launcher;
        EXPECT_EQ(TarvelloSettings::makeUserSettingsSnapshot(), expected);
    }
}

// A negative count is refused row by row; a key listed twice keeps the larger count, not the
// sum.
TEST_F(TarvelloUserDataArchiveTest, NegativeUsageRowsAreLeftOutAndRepeatedRowsKeepTheLarger) {
    changeEverything();
    auto document = exportedJSON();
    const std::string other = "/Applications/Other.app";
    document["launcherLearning"]["applicationUsage"] =
        json::array({{{"selectionKey", editor}, {"usageCount", 3}},
                     {{"selectionKey", editor}, {"usageCount", 5}},
                     {{"selectionKey", other}, {"usageCount", -2}}});
    document["launcherLearning"]["menuCommandUsage"] = json::array(
        {{{"applicationSelectionKey", editor}, {"commandKey", "File > Save"}, {"usageCount", 4}},
         {{"applicationSelectionKey", editor}, {"commandKey", "File > Save"}, {"usageCount", 2}},
         {{"applicationSelectionKey", editor}, {"commandKey", "File > Open"}, {"usageCount", -1}}});
    ASSERT_TRUE(writeFileAtomically(archivePath, document.dump()));
    std::vector<TarvelloSettingLeftUnchanged> left;
    std::vector<TarvelloSettingLeftUnchanged> leftOut;
    ASSERT_EQ(TarvelloUserDataArchive::importArchive(archivePath, &left, &leftOut), std::nullopt);
    EXPECT_TRUE(left.empty()) << "no setting was left as it was";
    EXPECT_EQ(leftOut,
              (std::vector<TarvelloSettingLeftUnchanged>{
                  {"applicationUsage", "1 row has a negative usage count and was left out"},
                  {"menuCommandUsage", "1 row has a negative usage count and was left out"}}));
    ASSERT_TRUE(usage(editor));
    EXPECT_EQ(usage(editor)->usageCount, 5);
    EXPECT_FALSE(usage(other));
    auto learning = onQueue([&] { return database->exportLearningData(); });
    ASSERT_TRUE(learning);
    ASSERT_EQ(learning->menuCommandUsage.size(), 1u);
    EXPECT_EQ(learning->menuCommandUsage[0].commandKey, "File > Save");
    EXPECT_EQ(learning->menuCommandUsage[0].usageCount, 4);
}

TEST_F(TarvelloUserDataArchiveTest, AStoreThatCannotTakeTheLearningLeavesTheSettings) {
    changeEverything();
    auto document = exportedJSON();
    document["settings"]["interfaceStyle"] = "light";
    auto settings = TarvelloSettings::makeUserSettingsSnapshot();
    startNewProcess();
    keychain->setLatency(1.0); // writes are refused
    database = makeDatabase();
    TarvelloSettingsDatabase::serviceSlot().replace(database);
    EXPECT_EQ(importJSON(document), archiveFailure(Error::importFailed));
    EXPECT_EQ(TarvelloSettings::makeUserSettingsSnapshot(), settings);
}

TEST_F(TarvelloUserDataArchiveTest, AnExportThatCannotReadTheLearningWritesNoFile) {
    database->recordApplicationUsage(editor, at(100));
    startNewProcess();
    keychain->setLatency(1.0);
    database = makeDatabase();
    TarvelloSettingsDatabase::serviceSlot().replace(database);
    EXPECT_EQ(TarvelloUserDataArchive::exportArchive(archivePath),
              archiveFailure(Error::learningDataUnavailable));
    EXPECT_FALSE(readFile(archivePath));
}

TEST_F(TarvelloUserDataArchiveTest, TheDefaultPruneKeepsImportedApplicationsInstalledHere) {
    TarvelloUserDataArchive::setPruneAfterImport({});
    auto installed = makeBundle("Elsewhere/Tool.app");
    auto document = exportedJSON();
    document["launcherLearning"]["applicationUsage"] =
        json::parse(R"([{"selectionKey":")" + installed + R"(","usageCount":3},
            {"selectionKey":"/Nowhere/Gone.app","usageCount":2}])");
    ASSERT_EQ(importJSON(document), std::nullopt);
    EXPECT_EQ(load().size(), 2u); // the prune does not hold up the import
    env.scheduler().runUntilIdle();
    auto records = load();
    EXPECT_EQ(records.size(), 1u);
    EXPECT_TRUE(records.contains(installed));
}

} // namespace
