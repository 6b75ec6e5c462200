#include "VisibilityPanel.h"
#include "launcher/panel/LauncherPanelController.h"
#include "platform/sim/SimulatedDesktop.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace tarvello {
namespace {

using Panel = testing::VisibilityPanel;

class LockableContent final : public LauncherPanelContent {
public:
    bool isLocked() const override { return locked; }
    bool locked = false;
};

class Application final : public LauncherPanelApplication {
public:
    void activateIgnoringOtherApps() override { ++activations; }
    int activations = 0;
};

// Records the order of what happens; the workspace's answer is scripted.
class Opening final : public LauncherPanelOpening {
public:
    explicit Opening(std::vector<std::string>& log) : log_(log) {}
    std::vector<std::int32_t> runningProcesses(const LauncherApplicationItem&) override {
        return processes;
    }
    void activateAllWindows(std::int32_t process) override {
        log_.push_back("activate " + std::to_string(process));
    }
    void recordLaunch(const LauncherApplicationItem& item) override {
        log_.push_back("record " + item.name);
    }
    void openApplication(const std::string& url, OpenCompletion completion) override {
        log_.push_back("open " + url);
        completion(launchError);
    }
    bool openURL(const std::string& url) override {
        log_.push_back("plain open " + url);
        return plainOpenSucceeds;
    }
    void beep() override { log_.push_back("beep"); }

    std::vector<std::int32_t> processes;
    std::optional<std::string> launchError;
    bool plainOpenSucceeds = true;

private:
    std::vector<std::string>& log_;
};

LauncherApplicationItem installed(const std::string& url) {
    return {.name = "Editor", .target = LauncherApplicationTarget::installedApplication(url)};
}

LauncherApplicationItem wine() {
    return {.name = "Game",
            .target = LauncherApplicationTarget::bundlelessWine(
                {.processIdentifier = 77, .executablePath = "/opt/game.exe"})};
}

class LauncherPanelOpeningTest : public ::testing::Test {
protected:
    LauncherPanelOpeningTest() {
        sim->addDisplay(platform::DisplaySetup{.id = 1, .bounds = {0, 0, 1440, 900}});
        LauncherPanelServices services;
        services.content = content;
        services.application = application;
        services.opening = opening;
        controller = LauncherPanelController::make(services, [this] { return panel; });
    }
    void present(bool pinned = false) {
        LauncherPresentationRequest request;
        request.preferredDisplayID = 1;
        ASSERT_TRUE(controller->present(request, false, pinned));
    }

    testing::TestEnvironment env;
    std::shared_ptr<platform::SimulatedDesktop> sim = platform::SimulatedDesktop::make();
    platform::ScopedDesktop installedDesktop{sim};
    std::vector<std::string> log;
    std::shared_ptr<Panel> panel = std::make_shared<Panel>();
    std::shared_ptr<LockableContent> content = std::make_shared<LockableContent>();
    std::shared_ptr<Application> application = std::make_shared<Application>();
    std::shared_ptr<Opening> opening = std::make_shared<Opening>(log);
    std::shared_ptr<LauncherPanelController> controller;
};

TEST_F(LauncherPanelOpeningTest, AnInstalledApplicationIsRecordedThenOpenedAndThePanelStepsAside) {
    present();
    controller->openApplicationItem(installed("/usr/share/applications/editor.desktop"));
    EXPECT_FALSE(panel->visible);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string>{"record Editor",
                                             "open /usr/share/applications/editor.desktop"}));
}

TEST_F(LauncherPanelOpeningTest, LockedPanelsStayAndTakeTheKeyboardBackTwice) {
    present();
    content->locked = true;
    application->activations = 0;
    opening->launchError = "refused";
    controller->openApplicationItem(installed("/Applications/Editor.APP"));
    EXPECT_TRUE(panel->visible);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(log.back(), "plain open /Applications/Editor.APP");
    // The immediate attempt of each restore: one before the open, one after the answer.
    EXPECT_EQ(application->activations, 2);
}

TEST_F(LauncherPanelOpeningTest, PinnedPanelsNeitherDismissNorRestore) {
    present(true);
    application->activations = 0;
    controller->openApplicationItem(installed("/Applications/Editor.app"));
    env.scheduler().runUntilIdle();
    EXPECT_TRUE(panel->visible);
    EXPECT_EQ(application->activations, 0);
}

TEST_F(LauncherPanelOpeningTest, WhatCannotBeOpenedOnlyBeeps) {
    present();
    controller->openApplicationItem(wine());
    controller->openApplicationItem(installed("/opt/editor"));
    EXPECT_EQ(log, (std::vector<std::string>{"beep", "beep"}));
    EXPECT_TRUE(panel->visible);

    opening->processes = {77};
    controller->openApplicationItem(wine());
    EXPECT_EQ(log.back(), "activate 77") << "no usage recorded";
    EXPECT_FALSE(panel->visible);
}

TEST_F(LauncherPanelOpeningTest, AFailedFallbackIsLogged) {
    testing::LogCapture capture;
    present();
    opening->launchError = "no such entry";
    opening->plainOpenSucceeds = false;
    controller->openApplicationItem(installed("/Applications/Editor.app"));
    env.scheduler().runUntilIdle();
    EXPECT_TRUE(capture.contains("could not open /Applications/Editor.app"));
}

} // namespace
} // namespace tarvello
