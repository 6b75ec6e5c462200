#include "support/ProgramRun.h"

#include "ProgramEnvironment.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using tarvello::testing::DemoRuntime;
using tarvello::testing::offscreenEnvironment;
using tarvello::testing::passwordDatabaseHome;
using tarvello::testing::prepareDemoRuntime;
using tarvello::testing::programPath;
using tarvello::testing::ProgramResult;
using tarvello::testing::runProgram;

namespace {

namespace fs = std::filesystem;
using Environment = std::map<std::string, std::string>;

const std::string refusalPrefix = "Refusing unsafe Tarvello runtime environment: ";

class RuntimeGuardTest : public ::testing::Test {
protected:
    std::string temporary = makeTemporaryFolder();

    ~RuntimeGuardTest() override {
        std::error_code ignored;
        fs::remove_all(temporary, ignored);
    }

    static std::string makeTemporaryFolder() {
        std::string pattern = (fs::temp_directory_path() / "tarvello-e2e-XXXXXX").string();
        return fs::canonical(::mkdtemp(pattern.data())).string();
    }

    DemoRuntime prepareRuntime() { return prepareDemoRuntime(temporary); }
};

TEST_F(RuntimeGuardTest, UnsafeEnvironmentWritesOneLineAndExitsWithoutStarting) {
    auto home = passwordDatabaseHome();
    ASSERT_TRUE(home);
    struct Case {
        Environment changes;
        std::vector<std::string> arguments;
        std::string reason;
    };
    const Case cases[] = {
        {{{"HOME", temporary}}, {}, "HOME does not match the real login home"},
        {{{"TARVELLO_DEMO_MODE", "0"}},
         {},
         "TARVELLO_DEMO_MODE is not allowed for the normal runtime"},
        {{},
         {"--tarvello-demo-mode"},
         "demo mode requires a non-login isolated home and one matching canonical UUID in the "
         "environment and argv"},
    };
    for (const auto& c : cases) {
        auto environment = offscreenEnvironment();
        environment.erase("QT_QPA_PLATFORM"); // refused before any display is needed
        for (const auto& [name, value] : c.changes) {
            environment[name] = value;
        }
        auto result = runProgram(programPath("tarvello"), c.arguments, environment);
        EXPECT_FALSE(result.timedOut);
        EXPECT_NE(result.exitCode, 0);
        EXPECT_EQ(result.standardOutput, "");
        EXPECT_EQ(result.standardError, refusalPrefix + c.reason + ".\n");
    }
}

TEST_F(RuntimeGuardTest, DemoModeRunsOnlyInAPreparedRuntimeWithItsContent) {
    auto runtime = prepareRuntime();
    ASSERT_TRUE(runtime.root.starts_with(temporary + "/tarvello-demo-")) << runtime.root;
    auto content = runtime.root + "/LauncherDemoContent/" + runtime.token;
    std::ifstream image(content + "/Overview.png", std::ios::binary);
    std::string signature(8, '\0');
    image.read(signature.data(), 8);
    EXPECT_EQ(signature, "\x89PNG\r\n\x1a\n");

    auto arguments = runtime.arguments;
    arguments.push_back("--version");
    auto accepted = runProgram(programPath("tarvello"), arguments, runtime.environment);
    EXPECT_EQ(accepted.exitCode, 0) << accepted.standardError;
    EXPECT_EQ(accepted.standardOutput, "Tarvello " TARVELLO_VERSION_TEXT "\n");

    // The launch itself keeps running until it is stopped.
    auto running = runProgram(programPath("tarvello"), runtime.arguments, runtime.environment, 3);
    EXPECT_TRUE(running.timedOut);
    EXPECT_EQ(running.standardError.find("Refusing"), std::string::npos) << running.standardError;

    // Where the run script names a screenshot folder, the screens are written there as PNGs.
    auto watched = runtime.environment;
    watched["TARVELLO_SCREENSHOT_FOLDER"] = runtime.root + "/Screenshots";
    const auto screenPath = runtime.root + "/Screenshots/screen-1.png";
    auto screenSaved = [&](const ProgramResult&) { return fs::exists(screenPath); };
    auto captured =
        runProgram(programPath("tarvello"), runtime.arguments, watched, 60, screenSaved);
    EXPECT_TRUE(captured.stoppedWhenReady) << captured.standardError;
    std::ifstream screen(screenPath, std::ios::binary);
    std::string screenSignature(8, '\0');
    screen.read(screenSignature.data(), 8);
    EXPECT_EQ(screenSignature, "\x89PNG\r\n\x1a\n");

    fs::remove(content + "/Icon Exports");
    auto refused = runProgram(programPath("tarvello"), arguments, runtime.environment);
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_EQ(refused.standardOutput, "");
    EXPECT_EQ(refused.standardError,
              refusalPrefix + "the Launcher demo folder Icon Exports is missing or unsafe.\n");

    auto second = prepareRuntime();
    EXPECT_NE(second.root, runtime.root);
    EXPECT_NE(second.token, runtime.token);
}

} // namespace
