#include "support/ProgramRun.h"
#include "support/TemporaryFolder.h"
#include "support/TestPaths.h"

#include "ProgramEnvironment.h"
#include "runtime/MainBundle.h"

#include <QImage>
#include <QRect>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

using tarvello::testing::normalRuntimeEnvironment;
using tarvello::testing::oneMainScreen;
using tarvello::testing::ownProgramPath;
using tarvello::testing::prepareScreenshotRuntime;
using tarvello::testing::programPath;
using tarvello::testing::ProgramResult;
using tarvello::testing::runningCopies;
using tarvello::testing::runProgram;
using tarvello::testing::TemporaryFolder;

namespace {

// Inside the settings window on a 1440 x 900 screen, whichever content it shows: it stands
// centred, 500 points wide and at least 440 high, a third of the free height above it.
const QRect windowArea{520, 260, 400, 260};
// The bar's rows along the bottom of the screen.
const QRect barArea{0, 900 - 42, 1440, 42};

std::size_t colourCount(const QImage& image, const QRect& area) {
    std::set<QRgb> colours;
    for (int y = area.top(); y <= area.bottom(); y += 2) {
        for (int x = area.left(); x <= area.right(); x += 2) {
            colours.insert(image.pixel(x, y));
        }
    }
    return colours.size();
}

bool isScreen(const QImage& image) {
    return image.width() == 1440 && image.height() == 900;
}

void keepPicture(const QImage& image, const std::string& name) {
    auto output =
        std::filesystem::path(tarvello::testing::buildDirectory()) / "test-output" / "e2e";
    std::filesystem::create_directories(output);
    image.save(QString::fromStdString((output / name).string()));
}

// Runs the program until its screen shows `shows`; the picture it showed.
QImage runUntilShown(const std::vector<std::string>& arguments,
                     std::map<std::string, std::string> environment, const std::string& folder,
                     const std::function<bool(const QImage&)>& shows) {
    std::ofstream(folder + "/screens.json") << oneMainScreen;
    environment["QT_QPA_PLATFORM"] = "offscreen:configfile=" + folder + "/screens.json";
    environment["TARVELLO_SCREENSHOT_FOLDER"] = folder + "/Screenshots";
    auto shot = folder + "/Screenshots/screen-1.png";
    QImage image;
    auto shown = [&](const ProgramResult&) {
        return std::filesystem::exists(shot) && image.load(QString::fromStdString(shot)) &&
               isScreen(image) && shows(image);
    };
    // A normal launch hands itself to any running copy of its executable.
    auto program = ownProgramPath(folder);
    auto running = runProgram(program, arguments, environment, 60, shown);
    EXPECT_TRUE(running.stoppedWhenReady)
        << running.standardOutput << running.standardError << runningCopies(program);
    return image;
}

TEST(SettingsWindowStartTest, ANewUsersFirstRunShowsTheSetupWindowAndNoBar) {
    TemporaryFolder folder;
    auto image =
        runUntilShown({}, normalRuntimeEnvironment(folder.path(), false), folder.path(),
                      [](const QImage& screen) { return colourCount(screen, windowArea) > 8; });
    ASSERT_TRUE(isScreen(image));
    EXPECT_EQ(colourCount(image, barArea), 1u);
    keepPicture(image, "first-run-setup.png");
}

TEST(SettingsWindowStartTest, AfterSetupTheRunShowsABarAndNoWindow) {
    TemporaryFolder folder;
    auto image =
        runUntilShown({}, normalRuntimeEnvironment(folder.path(), true), folder.path(),
                      [](const QImage& screen) { return colourCount(screen, barArea) > 8; });
    ASSERT_TRUE(isScreen(image));
    EXPECT_EQ(colourCount(image, windowArea), 1u);
}

TEST(SettingsWindowStartTest, TheDemoOpensTheSettingsWindowOnGeneral) {
    TemporaryFolder folder;
    auto runtime = prepareScreenshotRuntime(folder.path(), oneMainScreen);
    auto arguments = runtime.arguments;
    arguments.push_back("--tarvello-open-settings-on-launch");
    auto image =
        runUntilShown(arguments, runtime.environment, folder.path(),
                      [](const QImage& screen) { return colourCount(screen, windowArea) > 8; });
    ASSERT_TRUE(isScreen(image));
    keepPicture(image, "demo-settings-general.png");
}

TEST(SettingsWindowStartTest, TheDemoOpensTheSettingsWindowOnItsAboutTab) {
    TemporaryFolder folder;
    auto runtime = prepareScreenshotRuntime(folder.path(), oneMainScreen);
    auto arguments = runtime.arguments;
    arguments.push_back("--tarvello-open-settings-on-launch");
    arguments.push_back("--tarvello-open-settings-tab=about");
    auto image =
        runUntilShown(arguments, runtime.environment, folder.path(),
                      [](const QImage& screen) { return colourCount(screen, windowArea) > 8; });
    ASSERT_TRUE(isScreen(image));
    keepPicture(image, "demo-settings-about.png");

    // The About tab reads the version the build wrote beside the program.
    auto bundle = tarvello::MainBundle::load(
        std::filesystem::path(programPath("tarvello")).parent_path().string());
    const auto& info = bundle->infoDictionary();
    ASSERT_TRUE(info.count("CFBundleShortVersionString"));
    EXPECT_EQ(*info.at("CFBundleShortVersionString").get<std::string>(), TARVELLO_VERSION_TEXT);
    EXPECT_TRUE(bundle->pathForResource("OpenSourceNotices", "txt"));
}

// The settings window, toolbar and page, where it opens on the main screen.
const QRect settingsWindowArea{480, 110, 480, 560};

// The picture of the demo's settings window opened on `tab`.
void expectDemoSettingsTabDrawn(const std::string& tab) {
    TemporaryFolder folder;
    auto runtime = prepareScreenshotRuntime(folder.path(), oneMainScreen);
    auto arguments = runtime.arguments;
    arguments.push_back("--tarvello-open-settings-on-launch");
    arguments.push_back("--tarvello-open-settings-tab=" + tab);
    auto image =
        runUntilShown(arguments, runtime.environment, folder.path(), [](const QImage& screen) {
            return colourCount(screen, settingsWindowArea) > 8;
        });
    ASSERT_TRUE(isScreen(image));
    keepPicture(image, "demo-settings-" + tab + ".png");
}

TEST(SettingsWindowStartTest, TheDemoOpensTheSettingsWindowOnItsBarTab) {
    expectDemoSettingsTabDrawn("bar");
}

TEST(SettingsWindowStartTest, TheDemoOpensTheSettingsWindowOnItsSearchTab) {
    expectDemoSettingsTabDrawn("search");
}

TEST(SettingsWindowStartTest, TheDemoOpensTheSettingsWindowOnItsKeyboardTab) {
    expectDemoSettingsTabDrawn("keyboard");
}

TEST(SettingsWindowStartTest, TheDemoOpensTheSettingsWindowOnItsUpdatesTab) {
    expectDemoSettingsTabDrawn("updates");
}

} // namespace
