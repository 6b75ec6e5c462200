#include "platform/core/UserDefaults.h"

#include "platform/core/PropertyList.h"
#include "platform/core/RealScheduler.h"
#include "support/RealWaits.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <unistd.h>

using namespace tarvello::platform;
namespace fs = std::filesystem;

namespace {

std::string readBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A writer that counts its calls and can be made to fail.
struct RecordingWriter {
    std::atomic<int> writes{0};
    std::atomic<bool> fails{false};
    std::atomic<int> failure{EIO}; // the system's cause of a failure

    UserDefaults::FileWriter callback() {
        return [this](const std::string& path, std::string_view contents, mode_t) {
            if (fails) {
                errno = failure;
                return false;
            }
            ++writes;
            auto temporary = path + ".tmp";
            writeBytes(temporary, std::string(contents));
            fs::rename(temporary, path);
            return true;
        };
    }
};

class UserDefaultsTest : public ::testing::Test {
protected:
    UserDefaultsTest() {
        std::string pattern = (fs::temp_directory_path() / "tarvello-defaults-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        path = (folder / "co.morvane.Tarvello" / "co.morvane.Tarvello.plist").string();
    }
    ~UserDefaultsTest() override { fs::remove_all(folder); }

    std::shared_ptr<UserDefaults> open() {
        return UserDefaults::makePersistent(path, writer.callback());
    }

    tarvello::testing::TestEnvironment env;
    fs::path folder;
    std::string path;
    RecordingWriter writer;
};

TEST_F(UserDefaultsTest, EveryTypeSurvivesTheFile) {
    const PropertyArray list{1, "two", Date{3.5}};
    const PropertyDictionary dictionary{{"inner", PropertyDictionary{{"flag", true}}}};
    {
        auto defaults = open();
        EXPECT_TRUE(defaults->set("TarvelloBool", true));
        defaults->set("TarvelloInteger", std::int64_t{-1234567890123});
        defaults->set("TarvelloDouble", 2.75);
        defaults->set("TarvelloString", "d\xC3\xA9j\xC3\xA0 vu");
        defaults->set("TarvelloData", PropertyData{0, 0xFF, 7});
        defaults->set("TarvelloDate", Date{757382400.125});
        defaults->set("TarvelloArray", list);
        defaults->set("TarvelloDictionary", dictionary);
        EXPECT_TRUE(defaults->synchronize());
    }
    auto reopened = open();
    EXPECT_TRUE(reopened->boolForKey("TarvelloBool"));
    EXPECT_EQ(reopened->integerForKey("TarvelloInteger"), -1234567890123);
    EXPECT_EQ(reopened->doubleForKey("TarvelloDouble"), 2.75);
    EXPECT_EQ(reopened->string("TarvelloString"), "d\xC3\xA9j\xC3\xA0 vu");
    EXPECT_EQ(reopened->data("TarvelloData"), (PropertyData{0, 0xFF, 7}));
    EXPECT_EQ(reopened->date("TarvelloDate"), Date{757382400.125});
    EXPECT_EQ(reopened->array("TarvelloArray"), list);
    EXPECT_EQ(reopened->dictionary("TarvelloDictionary"), dictionary);
    EXPECT_EQ(reopened->keys(),
              (std::vector<std::string>{"TarvelloArray", "TarvelloBool", "TarvelloData",
                                        "TarvelloDate", "TarvelloDictionary", "TarvelloDouble",
                                        "TarvelloInteger", "TarvelloString"}));
}

TEST_F(UserDefaultsTest, DatesReadBackExactlyAfterTheProgramSavesItsFile) {
    // A clock reading finer than a microsecond, before 1970, in the second before the reference
    // date, and past the 32-bit seconds around it.
    const std::vector<Date> dates = {Date{787654321.123456789}, Date{-1e9}, Date{-0.25}, Date{5e9},
                                     Date{-3e9}};
    {
        auto defaults = open();
        for (std::size_t index = 0; index < dates.size(); ++index) {
            defaults->set("TarvelloDate" + std::to_string(index), dates[index]);
        }
        ASSERT_TRUE(defaults->synchronize());
    }
    auto reopened = open();
    for (std::size_t index = 0; index < dates.size(); ++index) {
        EXPECT_EQ(reopened->date("TarvelloDate" + std::to_string(index)), dates[index])
            << dates[index].secondsSinceReferenceDate;
    }
}

TEST_F(UserDefaultsTest, ChangesAreSavedOnceOnTheBackgroundQueue) {
    auto defaults = open();
    defaults->set("TarvelloClockEnabled", false);
    defaults->set("TarvelloRunMode", "bar");
    defaults->removeObject("TarvelloClockEnabled");
    EXPECT_FALSE(fs::exists(path));

    env.scheduler().runUntilIdle();
    EXPECT_EQ(writer.writes, 1);
    EXPECT_EQ(PropertyList::decode(readBytes(path)),
              PropertyValue(PropertyDictionary{{"TarvelloRunMode", "bar"}}));

    // Nothing new to write: neither a save nor a repeated value costs a write.
    EXPECT_TRUE(defaults->synchronize());
    defaults->set("TarvelloRunMode", "bar");
    env.scheduler().runUntilIdle();
    EXPECT_EQ(writer.writes, 1);
}

TEST_F(UserDefaultsTest, APendingSaveNeitherKeepsTheDomainAliveNorLosesItsChanges) {
    auto defaults = open();
    defaults->set("TarvelloHintModeEnabled", true);
    defaults.reset();
    EXPECT_EQ(writer.writes, 1);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(writer.writes, 1);
    EXPECT_TRUE(open()->boolForKey("TarvelloHintModeEnabled"));
}

TEST(UserDefaultsReading, BooleanReadingOfEveryKindOfValue) {
    const std::vector<std::pair<PropertyValue, bool>> table = {
        {true, true},
        {false, false},
        {0, false},
        {1, true},
        {-3, true},
        {0.0, false},
        {0.25, true},
        {std::nan(""), false},
        {"YES", true},
        {"yes", true},
        {"yEs", true},
        {"true", true},
        {"TRUE", true},
        {"1", true},
        {"-7", true},
        {"+2", true},
        {"007", true},
        {"99999999999999999999999", true},
        {"NO", false},
        {"false", false},
        {"0", false},
        {"-000", false},
        {"", false},
        {"Y", false},
        {"t", false},
        {"1.5", false},
        {" 1", false},
        {"yes ", false},
        {"12a", false},
        {"+", false},
        {PropertyData{1}, false},
        {Date{1}, false},
        {PropertyArray{true}, false},
        {PropertyDictionary{{"a", true}}, false},
    };
    auto defaults = UserDefaults::makeInMemory();
    for (const auto& [value, expected] : table) {
        defaults->set("TarvelloFlag", value);
        EXPECT_EQ(defaults->boolForKey("TarvelloFlag"), expected)
            << PropertyList::encode(value, PropertyList::Format::xml).value_or("?");
    }
    EXPECT_FALSE(defaults->boolForKey("TarvelloMissing"));
}

TEST(UserDefaultsReading, WrongTypesReadAsAbsent) {
    auto defaults = UserDefaults::makeInMemory({
        {"text", "42"},
        {"number", 3},
        {"real", -2.9},
        {"huge", 1e300},
        {"flag", true},
        {"texts", PropertyArray{"b", "a", "b"}},
        {"mixed", PropertyArray{"a", 1}},
        {"empty", PropertyArray{}},
    });
    EXPECT_EQ(defaults->stringArray("texts"), (std::vector<std::string>{"b", "a", "b"}));
    EXPECT_EQ(defaults->stringArray("empty"), std::vector<std::string>{});
    EXPECT_EQ(defaults->stringArray("mixed"), std::nullopt);
    EXPECT_EQ(defaults->stringArray("text"), std::nullopt);
    EXPECT_EQ(defaults->integerForKey("text"), 0);
    EXPECT_EQ(defaults->integerForKey("flag"), 0);
    EXPECT_EQ(defaults->integerForKey("real"), -2);
    EXPECT_EQ(defaults->integerForKey("huge"), 0);
    EXPECT_EQ(defaults->integerForKey("missing"), 0);
    EXPECT_EQ(defaults->doubleForKey("number"), 3.0);
    EXPECT_EQ(defaults->doubleForKey("text"), 0.0);
    EXPECT_EQ(defaults->string("number"), std::nullopt);
    EXPECT_EQ(defaults->data("text"), std::nullopt);
    EXPECT_EQ(defaults->date("real"), std::nullopt);
    EXPECT_EQ(defaults->array("flag"), std::nullopt);
    EXPECT_EQ(defaults->dictionary("text"), std::nullopt);
    EXPECT_EQ(defaults->object("text"), PropertyValue("42"));
    EXPECT_EQ(defaults->object("missing"), std::nullopt);
    EXPECT_EQ(UserDefaults::integerValue(std::nan("")), std::nullopt);
    EXPECT_EQ(UserDefaults::integerValue(9223372036854775808.0), std::nullopt);
}

TEST_F(UserDefaultsTest, AnUnreadableFileIsKeptAsideAndTheDomainStartsEmpty) {
    const std::vector<std::string> unreadable = {
        "garbage",
        "",
        *PropertyList::encode(PropertyArray{"not a dictionary"}, PropertyList::Format::xml),
    };
    fs::create_directories(fs::path(path).parent_path());
    for (std::size_t index = 0; index < unreadable.size(); ++index) {
        writeBytes(path, unreadable[index]);
        auto defaults = open();
        EXPECT_TRUE(defaults->keys().empty());
        auto aside = path + ".unreadable" + (index ? "-" + std::to_string(index + 1) : "");
        EXPECT_EQ(readBytes(aside), unreadable[index]) << aside;
        EXPECT_TRUE(env.log().contains("[UserDefaults] Could not read the settings file " + path +
                                       "; moved it to " + aside));

        EXPECT_TRUE(defaults->set("TarvelloRunMode", "dockLauncher"));
        EXPECT_TRUE(defaults->synchronize());
        EXPECT_EQ(open()->string("TarvelloRunMode"), "dockLauncher");
    }
}

TEST_F(UserDefaultsTest, AFileThatCannotBeMovedAsideIsNeverOverwritten) {
    // Not a property list, and nobody may rename it.
    path = "/proc/self/status";
    auto defaults = open();
    EXPECT_TRUE(defaults->set("TarvelloRunMode", "bar"));
    EXPECT_EQ(defaults->string("TarvelloRunMode"), "bar");
    EXPECT_FALSE(defaults->synchronize());
    env.scheduler().runUntilIdle();
    EXPECT_EQ(writer.writes, 0);
    EXPECT_FALSE(defaults->canSave());
    EXPECT_TRUE(env.log().contains("nor move it aside; changes are kept in memory only"));
}

TEST_F(UserDefaultsTest, AFailedSaveIsReportedOncePerCauseAndRetried) {
    auto defaults = open();
    EXPECT_TRUE(defaults->canSave());
    writer.fails = true;
    writer.failure = ENOSPC;
    defaults->set("TarvelloStashEnabled", false);
    EXPECT_FALSE(defaults->synchronize());
    EXPECT_FALSE(defaults->synchronize());
    EXPECT_FALSE(defaults->canSave());
    writer.failure = EROFS;
    EXPECT_FALSE(defaults->synchronize());
    EXPECT_EQ(env.log().lines(),
              (std::vector<std::string>{"[UserDefaults] Could not save the settings file " + path +
                                            ": No space left on device",
                                        "[UserDefaults] Could not save the settings file " + path +
                                            ": Read-only file system"}));
    EXPECT_FALSE(defaults->boolForKey("TarvelloStashEnabled"));

    writer.fails = false;
    EXPECT_TRUE(defaults->synchronize());
    EXPECT_TRUE(defaults->canSave());
    EXPECT_EQ(open()->object("TarvelloStashEnabled"), PropertyValue(false));
}

TEST_F(UserDefaultsTest, AFileWeMayNotOpenIsLeftAloneAndTheSessionKeepsChangesInMemory) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "permissions do not stop the superuser";
    }
    fs::create_directories(fs::path(path).parent_path());
    auto saved = *PropertyList::encode(PropertyDictionary{{"TarvelloClockEnabled", false}},
                                       PropertyList::Format::binary);
    writeBytes(path, saved);
    fs::permissions(path, fs::perms::none);
    auto defaults = open();
    EXPECT_TRUE(defaults->keys().empty());
    EXPECT_FALSE(defaults->canSave());
    EXPECT_TRUE(defaults->set("TarvelloRunMode", "bar"));
    EXPECT_FALSE(defaults->synchronize());
    env.scheduler().runUntilIdle();
    EXPECT_EQ(writer.writes, 0);
    EXPECT_FALSE(fs::exists(path + ".unreadable"));
    EXPECT_TRUE(env.log().contains("[UserDefaults] Cannot open the settings file " + path +
                                   ": Permission denied; it is left as it is"));
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(readBytes(path), saved);
}

TEST_F(UserDefaultsTest, AValueNoFileCanHoldIsRefusedAndTheOldOneKept) {
    auto defaults = open();
    defaults->set("TarvelloRunMode", "bar");
    EXPECT_FALSE(defaults->set("TarvelloRunMode", std::string("b\0r", 3)));
    EXPECT_FALSE(defaults->set("TarvelloList", PropertyArray{"\xFF"}));
    EXPECT_FALSE(defaults->set("Tarvello\xFF", 1));
    EXPECT_TRUE(
        env.log().contains("[UserDefaults] Refused to store a value under \"TarvelloList\""));
    EXPECT_EQ(defaults->keys(), std::vector<std::string>{"TarvelloRunMode"});
    EXPECT_EQ(defaults->string("TarvelloRunMode"), "bar");
    EXPECT_TRUE(defaults->synchronize());
}

TEST_F(UserDefaultsTest, ForeignDomainsAreReadOnly) {
    const PropertyDictionary dock{
        {"persistent-apps",
         PropertyArray{PropertyDictionary{
             {"tile-data",
              PropertyDictionary{
                  {"file-data",
                   PropertyDictionary{{"_CFURLString", "file:///Applications/Ledger.app/"}}}}}}}},
        {"autohide-delay", 0.5},
    };
    fs::create_directories(fs::path(path).parent_path());
    writeBytes(path, *PropertyList::encode(dock, PropertyList::Format::xml));
    for (const auto& domain :
         {UserDefaults::makeReadOnly(dock), UserDefaults::openReadOnly(path)}) {
        ASSERT_TRUE(domain);
        EXPECT_TRUE(domain->isReadOnly());
        EXPECT_EQ(domain->doubleForKey("autohide-delay"), 0.5);
        EXPECT_FALSE(domain->set("autohide-delay", 1.0));
        EXPECT_FALSE(domain->removeObject("persistent-apps"));
        EXPECT_EQ(domain->array("persistent-apps"),
                  *dock.at("persistent-apps").get<PropertyArray>());
        EXPECT_EQ(domain->doubleForKey("autohide-delay"), 0.5);
        EXPECT_TRUE(domain->synchronize());
    }

    writeBytes(path, "garbage");
    EXPECT_EQ(UserDefaults::openReadOnly(path), nullptr);
    EXPECT_EQ(UserDefaults::openReadOnly(path + ".missing"), nullptr);
    EXPECT_EQ(readBytes(path), "garbage");
}

TEST_F(UserDefaultsTest, EachEnvironmentHasItsOwnEmptyStandardDomain) {
    EXPECT_EQ(&UserDefaults::standard(), &env.defaults());
    env.defaults().set("TarvelloRunMode", "dockLauncher");
    {
        tarvello::testing::TestEnvironment inner;
        EXPECT_TRUE(UserDefaults::standard().keys().empty());
    }
    EXPECT_EQ(UserDefaults::standard().string("TarvelloRunMode"), "dockLauncher");
}

// Real threads: eight writers, each also forcing saves, while readers read.
TEST_F(UserDefaultsTest, ConcurrentWritersLoseNoKeyAndSavesNeverGoBackwards) {
    ScopedScheduler realTime(std::make_shared<RealScheduler>());
    std::mutex mutex;
    std::vector<std::size_t> savedKeyCounts;
    auto defaults = UserDefaults::makePersistent(
        path, [&](const std::string& target, std::string_view contents, mode_t) {
            auto decoded = PropertyList::decode(contents);
            std::lock_guard lock(mutex);
            savedKeyCounts.push_back(decoded->get<PropertyDictionary>()->size());
            writeBytes(target, std::string(contents));
            return true;
        });

    constexpr int writers = 8;
    constexpr int keysPerWriter = 200;
    std::atomic<bool> writing{true};
    tarvello::testing::RealThreads readers;
    for (int reader = 0; reader < 2; ++reader) {
        readers.start([&] {
            while (writing) {
                for (const auto& key : defaults->keys()) {
                    EXPECT_TRUE(defaults->integerForKey(key) >= 0);
                }
            }
        });
    }
    tarvello::testing::RealThreads writerThreads;
    std::atomic<std::uint64_t> written{0};
    for (int writer = 0; writer < writers; ++writer) {
        writerThreads.start([&, writer] {
            for (int index = 0; index < keysPerWriter; ++index) {
                auto key = "Tarvello." + std::to_string(writer) + "." + std::to_string(index);
                EXPECT_TRUE(defaults->set(key, index));
                if (index % 50 == 49) {
                    EXPECT_TRUE(defaults->synchronize());
                }
                ++written;
            }
        });
    }
    // On a loaded machine the writers take as long as their share of the processor allows (the
    // readers and the saver keep working meanwhile): only a stall of their count fails the wait.
    writerThreads.joinAll("writers", [&] { return written.load(); });
    writing = false;
    readers.joinAll("readers");
    EXPECT_TRUE(defaults->synchronize());

    auto reopened = open();
    EXPECT_EQ(reopened->keys().size(), std::size_t{writers * keysPerWriter});
    EXPECT_EQ(reopened->integerForKey("Tarvello.7.199"), 199);
    std::lock_guard lock(mutex);
    EXPECT_TRUE(std::is_sorted(savedKeyCounts.begin(), savedKeyCounts.end()));
    EXPECT_EQ(savedKeyCounts.back(), std::size_t{writers * keysPerWriter});
}

} // namespace
