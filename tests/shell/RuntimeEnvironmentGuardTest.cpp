#include "shell/RuntimeEnvironmentGuard.h"
#include "ShellTestSupport.h"
#include "shell/IsolatedDemoRuntime.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace tarvello;
using tarvello::testing::TemporaryFolder;
using tarvello::testing::TestEnvironment;

namespace {

namespace fs = std::filesystem;
using Environment = std::map<std::string, std::string>;

bool writeFakeImage(const std::string& path, std::string_view name) {
    std::ofstream file(path, std::ios::binary);
    file << "\x89PNG " << name;
    return static_cast<bool>(file);
}

class RuntimeEnvironmentGuardTest : public ::testing::Test {
protected:
    TestEnvironment env;
    TemporaryFolder temporary;
    std::string realHome = temporary.makeFolder("home");
    std::optional<std::string> lookedUpHome = realHome;
    RealLoginHomeLookup previousLookup =
        installRealLoginHomeLookup([this] { return lookedUpHome; });

    ~RuntimeEnvironmentGuardTest() override { installRealLoginHomeLookup(previousLookup); }

    void launch(Environment environment, std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "/opt/Tarvello/tarvello");
        env.process().setEnvironment(std::move(environment));
        env.process().setArguments(std::move(arguments));
    }

    IsolatedDemoRuntime prepareDemo() {
        auto runtime = prepareIsolatedDemoRuntime(temporary.makeFolder("runs"), writeFakeImage);
        EXPECT_TRUE(runtime.has_value());
        launch(runtime->environment(), runtime->arguments());
        return *runtime;
    }
};

TEST_F(RuntimeEnvironmentGuardTest, NormalRuntimeReasonsFirstFailingCheckFirst) {
    fs::create_directory_symlink(realHome, temporary.path() + "/home-link");
    auto other = temporary.makeFolder("other");
    auto testRuntime = temporary.makeFolder("Build/TestRuntime");
    fs::create_directory_symlink(testRuntime, temporary.path() + "/runtime-link");
    auto ok = std::optional<std::string>();
    struct Case {
        Environment environment;
        std::optional<std::string> reason;
    };
    const Case cases[] = {
        {{{"HOME", realHome}}, ok},
        {{{"HOME", realHome + "/"}}, ok},
        {{{"HOME", temporary.path() + "/home-link"}}, ok},
        {{{"HOME", realHome + "/../home"}}, ok},
        {{}, "HOME does not match the real login home"},
        {{{"HOME", other}}, "HOME does not match the real login home"},
        {{{"HOME", realHome}, {"CFFIXED_USER_HOME", ""}},
         "CFFIXED_USER_HOME is not allowed for the normal runtime"},
        {{{"HOME", realHome}, {"TARVELLO_DEMO_MODE", "0"}},
         "TARVELLO_DEMO_MODE is not allowed for the normal runtime"},
        {{{"HOME", realHome}, {"TARVELLO_DEMO_MODE", "0"}, {"TARVELLO_DEMO_APPEARANCE", "dark"}},
         "TARVELLO_DEMO_APPEARANCE is not allowed for the normal runtime"},
        {{{"HOME", realHome}, {"TARVELLO_ISOLATED_RUNTIME_HOME", ""}},
         "TARVELLO_ISOLATED_RUNTIME_HOME is not allowed for the normal runtime"},
        {{{"HOME", realHome}, {"TMPDIR", testRuntime + "/tmp"}},
         "TMPDIR points into Build/TestRuntime"},
        {{{"HOME", realHome}, {"TMPDIR", temporary.path() + "/Build/TestRuntimeCopy"}}, ok},
        {{{"HOME", realHome}, {"XDG_CACHE_HOME", temporary.path() + "/runtime-link"}},
         "XDG_CACHE_HOME points into Build/TestRuntime"},
        {{{"HOME", realHome}, {"TMPDIR", testRuntime}, {"USER_LIBRARY_DIR", testRuntime}},
         "TMPDIR points into Build/TestRuntime"},
        {{{"HOME", realHome}, {"XDG_CONFIG_HOME", testRuntime + "/config"}},
         "XDG_CONFIG_HOME points into Build/TestRuntime"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(validateRuntimeHome(c.environment, realHome), c.reason)
            << ::testing::PrintToString(c.environment);
    }
}

TEST_F(RuntimeEnvironmentGuardTest, NormalLaunchReadsTheProcessAndThePasswordDatabaseHome) {
    launch({{"HOME", realHome}}, {});
    EXPECT_EQ(validateRuntimeEnvironment(), std::nullopt);

    // A valid isolated runtime is still refused without demo mode.
    auto runtime = prepareDemo();
    env.process().setArguments({"tarvello", "--tarvello-demo-run-token=" + runtime.token});
    EXPECT_EQ(validateRuntimeEnvironment(), "HOME does not match the real login home");

    lookedUpHome.reset();
    launch({{"HOME", realHome}}, {});
    EXPECT_EQ(validateRuntimeEnvironment(), "the real login home could not be resolved");
}

TEST_F(RuntimeEnvironmentGuardTest, PreparedDemoRuntimePassesAndNamesItsContentFolder) {
    auto runtime = prepareDemo();
    EXPECT_TRUE(isIsolatedDemoRuntime());
    EXPECT_EQ(demoRunToken(), runtime.token);
    EXPECT_EQ(demoLauncherContentFolder(), runtime.launcherContentFolder());
    EXPECT_EQ(validateRuntimeEnvironment(), std::nullopt);
    EXPECT_TRUE(fs::is_directory(runtime.root + "/TemporaryItems"));
    EXPECT_TRUE(fs::is_directory(runtime.root + "/Caches"));

    auto second = prepareIsolatedDemoRuntime(temporary.path() + "/runs", writeFakeImage);
    ASSERT_TRUE(second);
    EXPECT_NE(second->root, runtime.root);
    EXPECT_NE(second->token, runtime.token);
}

TEST_F(RuntimeEnvironmentGuardTest, DemoTokenAndLayoutMistakesRefuseTheIsolatedRuntime) {
    const std::string isolatedReason = "demo mode requires a non-login isolated home and one "
                                       "matching canonical UUID in the environment and argv";
    auto runtime = prepareDemo();
    auto upper = runtime.token;
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    const std::string otherToken = "0f8fad5b-d9cb-469f-a165-70867728950e";
    auto tokenArgument = [](const std::string& token) {
        return "--tarvello-demo-run-token=" + token;
    };
    struct Case {
        std::string name;
        std::map<std::string, std::optional<std::string>> variables;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {"upper-case token", {{"TARVELLO_DEMO_RUN_TOKEN", upper}}, {tokenArgument(upper)}},
        {"token twice", {}, {tokenArgument(runtime.token), tokenArgument(runtime.token)}},
        {"different tokens",
         {{"TARVELLO_DEMO_RUN_TOKEN", otherToken}},
         {tokenArgument(runtime.token)}},
        {"no argument token", {}, {}},
        {"isolation not 1", {{"TARVELLO_DEMO_ISOLATED", "true"}}, {tokenArgument(runtime.token)}},
        {"relative root",
         {{"TARVELLO_ISOLATED_RUNTIME_HOME", "runs"}},
         {tokenArgument(runtime.token)}},
        {"HOME elsewhere", {{"HOME", realHome}}, {tokenArgument(runtime.token)}},
        {"TMPDIR not TemporaryItems", {{"TMPDIR", runtime.root}}, {tokenArgument(runtime.token)}},
        {"cache missing", {{"XDG_CACHE_HOME", std::nullopt}}, {tokenArgument(runtime.token)}},
        {"configuration outside",
         {{"XDG_CONFIG_HOME", realHome + "/.config"}},
         {tokenArgument(runtime.token)}},
    };
    for (const auto& c : cases) {
        launch(runtime.environment(), {"--tarvello-demo-mode"});
        for (const auto& [name, value] : c.variables) {
            env.process().setEnvironmentValue(name, value);
        }
        auto arguments = c.arguments;
        arguments.insert(arguments.begin(), {"tarvello", "--tarvello-demo-mode"});
        env.process().setArguments(arguments);
        EXPECT_FALSE(isIsolatedDemoRuntime()) << c.name;
        EXPECT_EQ(validateRuntimeEnvironment(), isolatedReason) << c.name;
    }

    // The root is the real login home, everything else in place.
    launch(runtime.environment(), runtime.arguments());
    lookedUpHome = runtime.root + "/";
    EXPECT_EQ(validateRuntimeEnvironment(), isolatedReason);
}

TEST_F(RuntimeEnvironmentGuardTest, DemoContentItemsMustBeRealFilesAndFolders) {
    auto runtime = prepareDemo();
    auto content = runtime.launcherContentFolder();

    fs::remove(content + "/Icon Exports");
    EXPECT_EQ(validateRuntimeEnvironment(),
              "the Launcher demo folder Icon Exports is missing or unsafe");
    fs::create_directory(content + "/Icon Exports");

    fs::rename(content + "/Stash.png", temporary.path() + "/Stash.png");
    fs::create_symlink(temporary.path() + "/Stash.png", content + "/Stash.png");
    EXPECT_EQ(validateRuntimeEnvironment(),
              "the Launcher demo file Stash.png is missing or unsafe");
    fs::remove(content + "/Stash.png");
    fs::create_directory(content + "/Stash.png");
    EXPECT_EQ(validateRuntimeEnvironment(),
              "the Launcher demo file Stash.png is missing or unsafe");
    fs::remove(content + "/Stash.png");
    fs::rename(temporary.path() + "/Stash.png", content + "/Stash.png");

    fs::remove(content + "/Screenshots");
    std::ofstream(content + "/Screenshots") << "not a folder";
    EXPECT_EQ(validateRuntimeEnvironment(),
              "the Launcher demo folder Screenshots is missing or unsafe");
    fs::remove(content + "/Screenshots");
    fs::create_directory(content + "/Screenshots");
    EXPECT_EQ(validateRuntimeEnvironment(), std::nullopt);

    // The content folder itself moved away behind a link.
    auto moved = temporary.path() + "/moved-content";
    fs::rename(content, moved);
    EXPECT_EQ(validateRuntimeEnvironment(),
              "the run-scoped Launcher demo content directory is missing or unsafe");
    fs::create_directory_symlink(moved, content);
    EXPECT_EQ(validateRuntimeEnvironment(),
              "demo mode requires run-scoped Launcher content inside its isolated home");
}

TEST_F(RuntimeEnvironmentGuardTest, SafeDemoItemStaysInsideItsFolder) {
    auto runtime = prepareDemo();
    auto content = runtime.launcherContentFolder();
    EXPECT_TRUE(isSafeDemoItem(content + "/Overview.png", content, false));
    EXPECT_FALSE(isSafeDemoItem(content + "/Overview.png", content, true));
    EXPECT_FALSE(isSafeDemoItem(content + "/../" + runtime.token + "/Overview.png",
                                content + "/Screenshots", false));
    EXPECT_FALSE(isSafeDemoItem(content, content, true));
    EXPECT_FALSE(isSafeDemoItem(content + "/Missing.png", content, false));
}

TEST_F(RuntimeEnvironmentGuardTest, RefusalWritesOneLineEndingWithAFullStop) {
    launch({{"HOME", realHome}, {"TARVELLO_DEMO_MODE", "0"}}, {});
    EXPECT_TRUE(refuseUnsafeRuntimeEnvironment());
    EXPECT_EQ(env.log().lines(platform::Log::Stream::standardError),
              std::vector<std::string>{"Refusing unsafe Tarvello runtime environment: "
                                       "TARVELLO_DEMO_MODE is not allowed for the normal "
                                       "runtime."});
    EXPECT_TRUE(env.log().lines().empty());

    env.log().clear();
    launch({{"HOME", realHome}}, {});
    EXPECT_FALSE(refuseUnsafeRuntimeEnvironment());
    EXPECT_TRUE(env.log().lines(platform::Log::Stream::standardError).empty());
}

} // namespace
