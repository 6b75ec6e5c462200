#include "platform/fs/AtomicFile.h"
#include "platform/text/CurrentLocale.h"
#include "storage/TarvelloLauncherLearningData.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <unordered_set>

using namespace tarvello;
using nlohmann::json;
using platform::Date;
using ApplicationRecord = TarvelloLauncherApplicationUsageRecord;
using CommandRecord = TarvelloLauncherMenuCommandUsageRecord;

namespace {

// 2025-06-01 08:30:00 UTC.
constexpr Date june1 = Date::fromUnixTime(1748766600);

TEST(LearningRecordsTest, ApplicationRecordWritesItsDateOnlyWhenThereIsOne) {
    ApplicationRecord used{"bundle:com.example.editor", 12, june1};
    EXPECT_EQ(used.toJson(), json::parse(R"({"selectionKey": "bundle:com.example.editor",
        "usageCount": 12, "lastUsedAt": "2025-06-01T08:30:00Z"})"));
    ApplicationRecord never{"bundle:com.example.editor", 12, std::nullopt};
    EXPECT_FALSE(never.toJson().contains("lastUsedAt"));
    // Past year 9999 the text form has no date to write; an empty text would not read back.
    ApplicationRecord farFuture{"bundle:com.example.editor", 12, Date{3.2e11}};
    EXPECT_EQ(farFuture.toJson(), never.toJson());

    EXPECT_EQ(ApplicationRecord::fromJson(used.toJson()), used);
    EXPECT_EQ(ApplicationRecord::fromJson(never.toJson()), never);
    auto withNull = never.toJson();
    withNull["lastUsedAt"] = nullptr;
    EXPECT_EQ(ApplicationRecord::fromJson(withNull), never);
}

TEST(LearningRecordsTest, ValuesOutsideTheUsualRangesStillRead) {
    auto record =
        ApplicationRecord::fromJson(json::parse(R"({"selectionKey": "", "usageCount": -5})"));
    EXPECT_EQ(record, (ApplicationRecord{"", -5, std::nullopt}));
    auto command = CommandRecord::fromJson(json::parse(
        R"({"applicationSelectionKey": "", "commandKey": "", "usageCount": 250000.0})"));
    EXPECT_EQ(command, (CommandRecord{"", "", 250000}));
}

TEST(LearningRecordsTest, MalformedRecordsFailWithAReason) {
    const std::pair<const char*, const char*> applications[] = {
        {R"({"selectionKey": "a"})", "missing key \"usageCount\""},
        {R"({"usageCount": 1})", "missing key \"selectionKey\""},
        {R"({"selectionKey": 7, "usageCount": 1})", "\"selectionKey\" is not a text"},
        {R"({"selectionKey": "a", "usageCount": "1"})",
         "\"usageCount\" is not a 64-bit whole number"},
        {R"({"selectionKey": "a", "usageCount": 1.5})",
         "\"usageCount\" is not a 64-bit whole number"},
        {R"({"selectionKey": "a", "usageCount": 9223372036854775808})",
         "\"usageCount\" is not a 64-bit whole number"},
        {R"({"selectionKey": "a", "usageCount": 1, "lastUsedAt": "2025-06-01T08:30:00.5Z"})",
         "\"lastUsedAt\" is not an ISO 8601 date"},
        {R"({"selectionKey": "a", "usageCount": 1, "lastUsedAt": 770428800})",
         "\"lastUsedAt\" is not an ISO 8601 date"},
        {R"(["a", 1])", "expected an object"},
    };
    for (auto [text, reason] : applications) {
        std::string error;
        EXPECT_EQ(ApplicationRecord::fromJson(json::parse(text), &error), std::nullopt) << text;
        EXPECT_EQ(error, reason) << text;
    }
    EXPECT_EQ(CommandRecord::fromJson(
                  json::parse(R"({"applicationSelectionKey": "a", "usageCount": 1})")),
              std::nullopt);
}

TEST(LearningRecordsTest, LearningDataReadsTheArchiveMemberWhole) {
    auto text =
        platform::readFile(tarvello::testing::fixturePath("storage/launcher-learning.json"));
    ASSERT_TRUE(text);
    auto data = TarvelloLauncherLearningData::fromJson(json::parse(*text));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->applicationUsage,
              (std::vector<ApplicationRecord>{
                  {"bundle:com.example.editor", 12, june1},
                  {"path:/Applications/Old Tool.app", 1, std::nullopt},
                  {"runtime:wine:/home/user/.wine/drive_c/Game/game.exe", 3, std::nullopt}}));
    EXPECT_EQ(data->menuCommandUsage,
              (std::vector<CommandRecord>{{"bundle:com.example.editor", "File > Close", 4}}));
    EXPECT_EQ(TarvelloLauncherLearningData::fromJson(data->toJson()), data);

    // One record that fails fails everything.
    auto broken = json::parse(*text);
    broken["applicationUsage"][1].erase("usageCount");
    std::string error;
    EXPECT_EQ(TarvelloLauncherLearningData::fromJson(broken, &error), std::nullopt);
    EXPECT_EQ(error, "applicationUsage[1]: missing key \"usageCount\"");
    auto withoutCommands = json::parse(*text);
    withoutCommands.erase("menuCommandUsage");
    EXPECT_EQ(TarvelloLauncherLearningData::fromJson(withoutCommands, &error), std::nullopt);
    EXPECT_EQ(error, "missing key \"menuCommandUsage\"");
}

TEST(LearningRecordsTest, EqualityIsCanonicalForTextsAndExactForDates) {
    const std::string composed = "path:/Applications/Caf\u00e9.app";
    const std::string decomposed = "path:/Applications/Cafe\u0301.app";
    ApplicationRecord first{composed, 2, june1};
    ApplicationRecord second{decomposed, 2, june1};
    EXPECT_EQ(first, second);
    EXPECT_EQ(std::hash<ApplicationRecord>{}(first), std::hash<ApplicationRecord>{}(second));
    EXPECT_NE(first, (ApplicationRecord{composed, 2, std::nullopt}));
    EXPECT_NE(first, (ApplicationRecord{composed, 2, june1.addingSeconds(0.5)}));
    EXPECT_NE(first, (ApplicationRecord{"path:/Applications/cafe\u0301.app", 2, june1}));

    CommandRecord command{composed, "Edit > Copy", 1};
    EXPECT_EQ(command, (CommandRecord{decomposed, "Edit > Copy", 1}));
    EXPECT_EQ(std::hash<CommandRecord>{}(command),
              std::hash<CommandRecord>{}(CommandRecord{decomposed, "Edit > Copy", 1}));

    TarvelloLauncherLearningData data{{first, second}, {command}};
    TarvelloLauncherLearningData swapped{{second, first}, {command}};
    EXPECT_EQ(data, swapped);
    EXPECT_NE(data, (TarvelloLauncherLearningData{{first}, {command}}));
    std::unordered_set<TarvelloLauncherLearningData> set{data, swapped};
    EXPECT_EQ(set.size(), 1u);
}

std::vector<std::string> selectionKeys(const TarvelloLauncherLearningData& data) {
    std::vector<std::string> keys;
    for (const auto& record : data.applicationUsage) {
        keys.push_back(record.selectionKey);
    }
    return keys;
}

std::vector<std::string> commandKeys(const TarvelloLauncherLearningData& data) {
    std::vector<std::string> keys;
    for (const auto& record : data.menuCommandUsage) {
        keys.push_back(record.applicationSelectionKey + " | " + record.commandKey);
    }
    return keys;
}

TEST(LearningRecordsTest, ExportOrdersApplicationsLikeTheFileBrowser) {
    TarvelloLauncherLearningData data;
    for (auto key : {"path:/Apps/Tool 10.app", "bundle:b", "path:/Apps/Tool 2.app", "bundle:X",
                     "bundle:A", "bundle:x"}) {
        data.applicationUsage.push_back({key, 1, std::nullopt});
    }
    data.sortForExport("en_US");
    EXPECT_EQ(selectionKeys(data),
              (std::vector<std::string>{"bundle:A", "bundle:b", "bundle:X", "bundle:x",
                                        "path:/Apps/Tool 2.app", "path:/Apps/Tool 10.app"}));

    platform::ScopedLocaleOverride locale("en_US");
    std::swap(data.applicationUsage[4], data.applicationUsage[5]);
    data.sortForExport();
    EXPECT_EQ(selectionKeys(data)[4], "path:/Apps/Tool 2.app");
}

TEST(LearningRecordsTest, ExportOrdersCommandsWithinTheSameApplicationOnly) {
    TarvelloLauncherLearningData data;
    data.menuCommandUsage = {
        {"bundle:editor", "File > Print", 1}, {"bundle:browser", "View > Zoom", 1},
        {"bundle:editor", "File > Close", 1}, {"bundle:app", "File > Print", 1},
        {"bundle:APP", "File > Close", 1},
    };
    data.sortForExport("en_US");
    EXPECT_EQ(commandKeys(data), (std::vector<std::string>{
                                     "bundle:app | File > Print", "bundle:APP | File > Close",
                                     "bundle:browser | View > Zoom", "bundle:editor | File > Close",
                                     "bundle:editor | File > Print"}));
}

} // namespace
