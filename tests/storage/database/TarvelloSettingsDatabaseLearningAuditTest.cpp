#include "SettingsDatabaseFixture.h"

#include "platform/security/Bytes.h"
#include "platform/security/SecureRandom.h"

#include <gmock/gmock.h>

using namespace tarvello;
using namespace tarvello::platform;
using namespace tarvello::testing;
using State = ProtectedLauncherLearningDataState;

namespace {

const std::string missingKeyReason =
    "local data key is missing before writing new launcher learning data";
const std::string unreadableLine = "protected launcher learning data cannot be decrypted with the "
                                   "current local data key; preserving it and skipping writes";

class LearningAuditTest : public SettingsDatabaseFixture {
protected:
    // Learning rows of both kinds and a decay stamp, sealed under a key made for them.
    void seedRows() {
        ASSERT_TRUE(prepare());
        insertApplicationUsage("bundle:com.example.editor", 4);
        insertMenuCommandUsage("/Applications/Editor.app", "File > Save");
        ASSERT_TRUE(onQueue([&] {
            return database->metadata().setNumber("launcher_usage_last_decayed_at", 800000000);
        }));
    }
    // The next launch: a new store on the same file, the key read from the keychain again.
    void restart() {
        database.reset();
        startNewProcess();
        database = makeDatabase();
        env.log().clear();
    }
    std::optional<Bytes> storedKey() const {
        return keychain->item(localDataKeyServiceName(), localDataKeyAccount);
    }
    void storeKey(Bytes key) {
        keychain->setItem(localDataKeyServiceName(), localDataKeyAccount, std::move(key));
    }
    void removeKey() { keychain->removeItem(localDataKeyServiceName(), localDataKeyAccount); }
    bool canWrite() {
        return onQueue([&] { return database->canWriteProtectedLearningData(); });
    }
    State state() const { return database->protectedLauncherLearningDataState(); }
    std::string rowCounts() {
        return scalar("SELECT (SELECT COUNT(*) FROM launcher_application_usage) || '+' || "
                      "(SELECT COUNT(*) FROM launcher_menu_command_usage) || '+' || "
                      "(SELECT COUNT(*) FROM settings_metadata)");
    }
};

TEST_F(LearningAuditTest, WithoutRowsTheStoreIsReadyWhateverTheKey) {
    struct Case {
        const char* name;
        std::function<void()> setKey;
    };
    for (const auto& [name, setKey] :
         {Case{"missing", [] {}}, Case{"invalid", [&] { storeKey(Bytes(5, 1)); }},
          Case{"unavailable", [&] { keychain->setLatency(1.0); }}}) {
        SCOPED_TRACE(name);
        restart();
        setKey();
        ASSERT_TRUE(prepare());
        EXPECT_EQ(state(), State::ready());
        EXPECT_TRUE(canWrite());
        EXPECT_TRUE(keychain->calls().empty()); // the key is not even looked at
        EXPECT_TRUE(env.log().lines().empty());
    }
}

TEST_F(LearningAuditTest, RowsUnderTheCurrentKeyAreReady) {
    seedRows();
    restart();
    ASSERT_TRUE(prepare());
    EXPECT_EQ(state(), State::ready());
    EXPECT_TRUE(canWrite());
    EXPECT_TRUE(env.log().lines().empty());
}

TEST_F(LearningAuditTest, AMissingKeyKeepsTheRowsUntilTheNextWriteDeletesThem) {
    seedRows();
    removeKey();
    restart();
    ASSERT_TRUE(prepare());
    EXPECT_TRUE(logged("local data key is missing; preserving protected launcher learning data "
                       "until new learning data is written"));
    EXPECT_EQ(state(), State::resetBeforeNextWrite(missingKeyReason));
    EXPECT_EQ(rowCounts(), "1+1+1");

    EXPECT_TRUE(canWrite());
    EXPECT_TRUE(logged(missingKeyReason + "; resetting launcher learning data"));
    EXPECT_EQ(rowCounts(), "0+0+0");
    EXPECT_EQ(state(), State::ready());
    EXPECT_EQ(storedKey(), std::nullopt); // the writer makes the new key, not the reset
}

TEST_F(LearningAuditTest, AResetThatFailsHalfwayKeepsEverythingAndIsTriedAgain) {
    seedRows();
    removeKey();
    restart();
    ASSERT_TRUE(prepare());
    database->setStatementTextHook([](std::string_view sql) {
        return sql == "DELETE FROM launcher_menu_command_usage" ? std::string("DELETE FROM gone")
                                                                : std::string(sql);
    });
    EXPECT_FALSE(canWrite());
    EXPECT_EQ(rowCounts(), "1+1+1");
    EXPECT_EQ(state(), State::resetBeforeNextWrite(missingKeyReason));

    database->setStatementTextHook({});
    EXPECT_TRUE(canWrite());
    EXPECT_EQ(rowCounts(), "0+0+0");
}

TEST_F(LearningAuditTest, AKeyThatComesBackBeforeTheResetKeepsTheRows) {
    seedRows();
    auto key = storedKey();
    removeKey();
    restart();
    ASSERT_TRUE(prepare());
    ASSERT_EQ(state().value(), State::Case::resetBeforeNextWrite);

    storeKey(*key);
    EXPECT_TRUE(canWrite());
    EXPECT_FALSE(logged(missingKeyReason + "; resetting launcher learning data"));
    EXPECT_EQ(rowCounts(), "1+1+1");
    EXPECT_EQ(state(), State::ready());
}

TEST_F(LearningAuditTest, AnInvalidKeyRefusesWritesAndKeepsTheRows) {
    seedRows();
    storeKey(Bytes(5, 1));
    restart();
    ASSERT_TRUE(prepare());
    EXPECT_TRUE(logged("local data key is invalid; preserving protected launcher learning data "
                       "and skipping writes"));
    EXPECT_EQ(state(), State::keyInvalid());
    EXPECT_FALSE(canWrite());
    EXPECT_TRUE(logged("local data key is invalid; skipping launcher learning write"));
    EXPECT_EQ(rowCounts(), "1+1+1");
}

TEST_F(LearningAuditTest, AnUnavailableKeychainRefusesWritesUntilItAnswersAgain) {
    seedRows();
    restart();
    keychain->setLatency(1.0); // longer than the admission waits: answered with -25291
    ASSERT_TRUE(prepare());
    EXPECT_TRUE(logged("local data key unavailable with status -25291; preserving protected "
                       "launcher learning data"));
    EXPECT_EQ(state(), State::keyUnavailable(-25291));

    env.log().clear();
    EXPECT_FALSE(canWrite());
    EXPECT_TRUE(logged("local data key unavailable with status -25291; preserving protected "
                       "launcher learning data"));
    EXPECT_TRUE(logged("local data key unavailable with status -25291; skipping launcher "
                       "learning write"));

    keychain->setLatency(0);
    EXPECT_TRUE(canWrite());
    EXPECT_EQ(state(), State::ready());
    EXPECT_EQ(rowCounts(), "1+1+1");
}

TEST_F(LearningAuditTest, RowsThatDoNotOpenUnderTheKeyRefuseWrites) {
    using Context = ProtectedValueContext;
    struct Case {
        const char* name;
        std::function<void()> insert;
    };
    auto token = [](const std::string& value, const char* context) {
        return *protectedToken(value, context, true);
    };
    auto sealed = [](const std::string& value, const char* context) {
        return *sealProtectedValue(value, context, true);
    };
    const std::string key = "bundle:com.example.editor";
    const std::string insertApplication =
        "INSERT INTO launcher_application_usage VALUES (?, ?, 1, NULL)";
    const std::string insertMenu = "INSERT INTO launcher_menu_command_usage VALUES (?, ?, ?, ?, 1)";
    std::vector<Case> cases = {
        {"token of another value",
         [&] {
             insertRow(insertApplication,
                       {token("bundle:com.example.other", Context::applicationSelectionKey),
                        sealed(key, Context::applicationSelectionKey)});
         }},
        {"sealed under another context",
         [&] {
             insertRow(insertApplication, {token(key, Context::applicationSelectionKey),
                                           sealed(key, Context::menuApplicationKey)});
         }},
        {"empty value",
         [&] {
             insertRow(insertApplication, {token("", Context::applicationSelectionKey),
                                           sealed("", Context::applicationSelectionKey)});
         }},
        {"not a ciphertext",
         [&] {
             insertRow(insertApplication,
                       {token(key, Context::applicationSelectionKey), "bm90IHNlYWxlZA=="});
         }},
        {"menu command token of another command",
         [&] {
             insertRow(insertMenu, {token("/Applications/Editor.app", Context::menuApplicationKey),
                                    token("File > Open", Context::menuCommandKey),
                                    sealed("/Applications/Editor.app", Context::menuApplicationKey),
                                    sealed("File > Save", Context::menuCommandKey)});
         }},
        {"sealed under another key",
         [&] {
             insertApplicationUsage(key);
             storeKey(Bytes(32, 7));
         }},
    };
    for (const auto& [name, insert] : cases) {
        SCOPED_TRACE(name);
        std::filesystem::remove_all(folder);
        removeKey();
        restart();
        ASSERT_TRUE(prepare());
        insertApplicationUsage("bundle:com.example.good");
        insert();
        restart();
        ASSERT_TRUE(prepare());
        EXPECT_TRUE(logged(unreadableLine));
        EXPECT_EQ(state(), State::protectedDataUnreadable());
        EXPECT_FALSE(canWrite());
        EXPECT_TRUE(logged("protected launcher learning data is unreadable; skipping write"));
        EXPECT_EQ(scalar("SELECT (SELECT COUNT(*) FROM launcher_application_usage) + "
                         "(SELECT COUNT(*) FROM launcher_menu_command_usage)"),
                  "2");
    }
}

TEST_F(LearningAuditTest, RowsThatCannotBeCountedAreKeptAndRefuseWrites) {
    seedRows();
    restart();
    database->setStatementTextHook([](std::string_view sql) {
        return sql == "SELECT COUNT(*) FROM launcher_menu_command_usage"
                   ? std::string("SELECT abs(-9223372036854775807 - 1)")
                   : std::string(sql);
    });
    ASSERT_TRUE(prepare());
    EXPECT_TRUE(logged("failed to count launcher_menu_command_usage rows: integer overflow"));
    EXPECT_TRUE(logged("protected launcher learning rows could not be audited; preserving them "
                       "and skipping writes"));
    EXPECT_EQ(state(), State::protectedDataUnreadable());
    EXPECT_FALSE(canWrite());
    EXPECT_EQ(rowCounts(), "1+1+1");
}

} // namespace
