#include "VisibilityPanel.h"
#include "foundation/TarvelloSettingsKeys.h"
#include "launcher/commands/LauncherFileActions.h"
#include "launcher/files/LauncherFolderAccess.h"
#include "launcher/files/LauncherFolderConfiguration.h"
#include "launcher/panel/LauncherPanelController.h"
#include "platform/desktop/FileViewer.h"
#include "platform/sim/SimulatedApplicationHandlers.h"
#include "platform/sim/SimulatedDesktop.h"
#include "platform/sim/SimulatedPasteboard.h"
#include "support/TemporaryFolder.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fstream>

namespace tarvello {
namespace {

using Panel = testing::VisibilityPanel;
using File = LauncherSidebarFileAction;
using App = LauncherSidebarApplicationAction;

class Content final : public LauncherPanelContent {
public:
    bool isLocked() const override { return locked; }
    void showQuickLookPreview(const LauncherRecentItem& item) override {
        previews.push_back(item.url);
    }
    bool locked = false;
    std::vector<std::string> previews;
};

class Application final : public LauncherPanelApplication {
public:
    void activateIgnoringOtherApps() override { ++activations; }
    int activations = 0;
};

// Records what is handed on, in order; the outcomes are scripted.
class Opening final : public LauncherPanelOpening {
public:
    explicit Opening(std::vector<std::string>& log) : log_(log) {}
    void recordLaunch(const LauncherApplicationItem& item) override {
        log_.push_back("record " + item.name);
    }
    void recordApplicationLaunch(const std::string& url) override {
        log_.push_back("record " + url);
    }
    void openApplication(const std::string& url, OpenCompletion completion) override {
        log_.push_back("launch " + url);
        completion(std::nullopt);
    }
    bool openURL(const std::string& url) override {
        log_.push_back("open " + url);
        return true;
    }
    void openURLWithApplication(const std::string& url, const std::string& application,
                                OpenCompletion completion) override {
        log_.push_back("open " + url + " with " + application);
        completion(openError);
    }
    bool showFileInformation(const std::string& path) override {
        log_.push_back("info " + path);
        return hasInformationWindow;
    }
    void beep() override { log_.push_back("beep"); }

    std::optional<std::string> openError;
    bool hasInformationWindow = true;

private:
    std::vector<std::string>& log_;
};

LauncherRecentItem file(std::string url) {
    return {.title = "Item", .url = std::move(url)};
}

class LauncherPanelActionsTest : public ::testing::Test {
protected:
    LauncherPanelActionsTest() {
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
    std::optional<std::string> clipboardText() {
        auto items = pasteboard->items();
        return items && !items->empty() ? items->front().string(platform::PasteboardTypes::string)
                                        : std::nullopt;
    }

    testing::TestEnvironment env;
    std::shared_ptr<platform::SimulatedDesktop> sim = platform::SimulatedDesktop::make();
    platform::ScopedDesktop installedDesktop{sim};
    std::shared_ptr<platform::RecordingFileViewer> viewer =
        std::make_shared<platform::RecordingFileViewer>();
    platform::ScopedServiceOverride<platform::FileViewer> installedViewer{viewer};
    std::shared_ptr<platform::SimulatedPasteboard> pasteboard =
        platform::SimulatedPasteboard::makeGeneral();
    platform::ScopedServiceOverride<platform::Pasteboard> installedPasteboard{pasteboard};
    std::vector<std::string> log;
    std::shared_ptr<Panel> panel = std::make_shared<Panel>();
    std::shared_ptr<Content> content = std::make_shared<Content>();
    std::shared_ptr<Application> application = std::make_shared<Application>();
    std::shared_ptr<Opening> opening = std::make_shared<Opening>(log);
    std::shared_ptr<LauncherPanelController> controller;
};

TEST(LauncherFileActionsTest, OnlyFilesTheFileListsKeepAreActedOn) {
    struct Case {
        const char* url;
        std::optional<std::string> path;
    } cases[] = {
        {"/Users/ann/Tool.app", std::nullopt},
        {"/Users/ann/Setup.PKG", std::nullopt},
        {"/Users/ann/Run.command", std::nullopt},
        {"/Users/ann/Demo.xcodeproj", "/Users/ann/Demo.xcodeproj"},
        {"/Users/ann/Book.playground", "/Users/ann/Book.playground"},
        {"/Users/ann/README", "/Users/ann/README"},
        {"file:///Users/ann/a%20b.txt", "/Users/ann/a b.txt"},
        {"https://example.com/a.txt", std::nullopt},
        {"notes.txt", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(launcherActionableFilePath(c.url), c.path) << c.url;
    }
}

TEST_F(LauncherPanelActionsTest, ARefusedItemOnlyBeepsAndQuickLookNeverCloses) {
    present();
    for (auto action : {File::open, File::quickLook, File::copyPath, File::openInTerminal}) {
        controller->performFileAction(action, file("/Users/ann/Setup.pkg"));
    }
    controller->openFileWithApplication(file("https://example.com"), "/a/editor.desktop");
    controller->openOrRevealPathBarURL("/Users/ann/Tool.app", true);
    EXPECT_EQ(log, std::vector<std::string>(6, "beep"));
    EXPECT_TRUE(panel->visible);
    EXPECT_TRUE(content->previews.empty());

    controller->performFileAction(File::quickLook, file("/Users/ann/notes.txt"));
    EXPECT_EQ(content->previews, std::vector<std::string>{"/Users/ann/notes.txt"});
    EXPECT_TRUE(panel->visible);
}

// No settings pane grants folders here: the press reads the refused folders again, at once.
TEST_F(LauncherPanelActionsTest, CheckingAccessAgainReadsTheRefusedFolders) {
    testing::TemporaryFolder home;
    const auto now = home.makeFolder("now-readable");
    addLauncherDeniedSystemFolder(now);
    controller->openFileAccessSettings();
    env.scheduler().runUntilIdle();
    EXPECT_TRUE(readLauncherDeniedSystemFolderURLs().empty());
    EXPECT_EQ(readLauncherAuthorizedSystemFolderURLs(), std::vector<std::string>{now});
    EXPECT_TRUE(log.empty()) << "nothing is opened";
}

TEST_F(LauncherPanelActionsTest, OpeningAFileGetsThePanelOutOfTheWayFirst) {
    present();
    controller->openRecentItem(file("/Users/ann/notes.txt"));
    EXPECT_FALSE(panel->visible) << "closed before the file opens";
    EXPECT_EQ(log, std::vector<std::string>{"open /Users/ann/notes.txt"});
    env.scheduler().runUntilIdle();
    EXPECT_EQ(application->activations, 0) << "the origin is not given focus back";

    present();
    content->locked = true;
    controller->performFileAction(File::open, file("/Users/ann/notes.txt"));
    env.scheduler().runUntilIdle();
    EXPECT_TRUE(panel->visible);
    EXPECT_GT(application->activations, 0) << "a locked panel takes the keyboard back";
    content->locked = false;
    controller->dismiss(false);

    present(true);
    application->activations = 0;
    controller->openRecentItem(file("/Users/ann/notes.txt"));
    env.scheduler().runUntilIdle();
    EXPECT_TRUE(panel->visible) << "a pinned panel stays";
    EXPECT_EQ(application->activations, 0);
}

TEST_F(LauncherPanelActionsTest, RevealAndTheTwoCopies) {
    present(true);
    controller->performFileAction(File::revealInFinder, file("/tmp/a b.txt"));
    EXPECT_EQ(viewer->selections, std::vector<std::vector<std::string>>{{"/tmp/a b.txt"}});

    controller->performFileAction(File::copyPath, file("/tmp/a b.txt"));
    EXPECT_EQ(clipboardText(), "/tmp/a b.txt");

    controller->performFileAction(File::copyItem, file("/tmp/a b.txt"));
    auto items = pasteboard->items();
    ASSERT_TRUE(items && items->size() == 1u);
    EXPECT_EQ(items->front().types(), std::vector<std::string>{platform::PasteboardTypes::fileURL});
    EXPECT_EQ(items->front().string(platform::PasteboardTypes::fileURL), "file:///tmp/a%20b.txt");
    EXPECT_TRUE(log.empty());
}

TEST_F(LauncherPanelActionsTest, OpenWithCountsTheApplicationAndShowsTheFileWhenItFails) {
    present();
    controller->openFileWithApplication(file("/Users/ann/notes.txt"), "/usr/bin/editor");
    EXPECT_EQ(log, std::vector<std::string>{"beep"}) << "a bare executable is no application";
    EXPECT_TRUE(panel->visible);

    log.clear();
    opening->openError = "cannot open this";
    controller->openFileWithApplication(file("/Users/ann/notes.txt"), "/a/editor.desktop");
    EXPECT_FALSE(panel->visible);
    EXPECT_TRUE(viewer->selections.empty()) << "the answer comes on a later turn";
    env.scheduler().runUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string>{"record /a/editor.desktop",
                                             "open /Users/ann/notes.txt with /a/editor.desktop"}))
        << "no beep";
    EXPECT_EQ(viewer->selections, std::vector<std::vector<std::string>>{{"/Users/ann/notes.txt"}});
}

TEST_F(LauncherPanelActionsTest, ThePathBarRevealsItsLastSegmentAndOpensFolders) {
    present(true);
    controller->openOrRevealPathBarURL("/Users/ann/p/notes.txt", true);
    controller->openOrRevealPathBarURL("/Users/ann/p", false);
    EXPECT_EQ(viewer->selections,
              std::vector<std::vector<std::string>>{{"/Users/ann/p/notes.txt"}});
    EXPECT_EQ(log, std::vector<std::string>{"open /Users/ann/p"});

    env.process().setEnvironmentValue("TARVELLO_DEMO_MODE", "1");
    controller->openOrRevealPathBarURL("/Users/ann/p", false);
    EXPECT_EQ(log.size(), 1u) << "nothing in demo mode";
}

TEST_F(LauncherPanelActionsTest, TerminalEditorAndInformationHandOffs) {
    testing::TemporaryFolder folder;
    const auto terminal = folder.makeFolder("Shell.app");
    const auto editor = folder.makeFolder("Writer.app");
    env.defaults().set(TarvelloSettingsKeys::launcherTerminalApplicationURL, terminal);
    env.defaults().set(TarvelloSettingsKeys::launcherEditorApplicationURL, editor);
    present(true);

    controller->performFileAction(File::openInTerminal, file("/Users/ann/p/notes.txt"));
    controller->performFileAction(
        File::openInTerminal,
        {.title = "p", .url = "/Users/ann/p", .kind = LauncherRecentItem::Kind::folder});
    controller->performFileAction(File::openInEditor, file("/Users/ann/p/./notes.txt"));
    env.scheduler().runUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string>{
                       "record " + terminal, "open /Users/ann/p with " + terminal,
                       "record " + terminal, "open /Users/ann/p with " + terminal,
                       "record " + editor, "open /Users/ann/p/notes.txt with " + editor}));

    log.clear();
    opening->openError = "refused";
    controller->performFileAction(File::openInEditor, file("/Users/ann/p/notes.txt"));
    env.scheduler().runUntilIdle();
    EXPECT_EQ(log.back(), "beep") << "an editor that fails beeps";

    log.clear();
    controller->performFileAction(File::showInfo, file("/Users/ann/p/notes.txt"));
    EXPECT_TRUE(viewer->selections.empty());
    opening->hasInformationWindow = false;
    controller->performFileAction(File::showInfo, file("/Users/ann/p/notes.txt"));
    EXPECT_EQ(viewer->selections, std::vector<std::vector<std::string>>{{"/Users/ann/p/notes.txt"}})
        << "without an information window the file is shown in its folder";
}

// With none of the usual editors installed and none chosen, the desktop's own application for
// plain text edits the file, as every desktop has one.
TEST_F(LauncherPanelActionsTest, WithoutAUsualEditorTheDesktopsTextApplicationEdits) {
    testing::TemporaryFolder folder;
    const auto plain = folder / "plain.desktop";
    std::ofstream(plain) << "[Desktop Entry]\n";
    auto handlers = std::make_shared<platform::SimulatedApplicationHandlers>();
    platform::ScopedServiceOverride<platform::ApplicationHandlers> installed{handlers};
    present(true);
    controller->performFileAction(File::openInEditor, file("/Users/ann/p/notes.txt"));
    EXPECT_EQ(log, std::vector<std::string>{"beep"}) << "no editor at all";

    log.clear();
    // No default: the first that opens plain text.
    handlers->setHandlersForContentType("public.plain-text", {{plain}, std::nullopt});
    controller->performFileAction(File::openInEditor, file("/Users/ann/p/notes.txt"));
    env.scheduler().runUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string>{"record " + plain,
                                             "open /Users/ann/p/notes.txt with " + plain}));
}

TEST_F(LauncherPanelActionsTest, ApplicationActionsActOnTheFirstProcess) {
    const auto editor = sim->launchApplication(
        {.bundleIdentifier = "co.example.editor", .bundlePath = "/Applications/Editor.app"});
    const auto helper = sim->launchApplication({.bundleIdentifier = " co.example.editor "});
    const LauncherApplicationItem item{
        .name = "Editor",
        .target = LauncherApplicationTarget::installedApplication("/Applications/Editor.app"),
        .bundleIdentifier = "co.example.editor"};
    auto running = [&](int pid) { return sim->workspace().runningApplication(pid); };
    present(true);

    controller->performApplicationAction(App::toggleVisibility, item);
    EXPECT_TRUE(running(editor)->isHidden());
    EXPECT_TRUE(running(helper)->isHidden()) << "the same identifier, trimmed";
    controller->performApplicationAction(App::toggleVisibility, item);
    EXPECT_FALSE(running(editor)->isHidden());
    EXPECT_FALSE(running(helper)->isHidden());
    ASSERT_FALSE(sim->applicationActivationCalls().empty());
    EXPECT_EQ(sim->applicationActivationCalls().back().processIdentifier, editor);
    EXPECT_EQ(sim->applicationActivationCalls().back().options,
              platform::ApplicationActivationOptions::allWindows);

    controller->performApplicationAction(App::revealInFinder, item);
    EXPECT_EQ(viewer->selections,
              std::vector<std::vector<std::string>>{{"/Applications/Editor.app"}});

    sim->setRefusesTermination(editor, true);
    controller->performApplicationAction(App::quit, item);
    EXPECT_EQ(log, std::vector<std::string>{"beep"}) << "a refused quit";
    sim->setRefusesTermination(editor, false);
    const auto quitting = running(editor);
    controller->performApplicationAction(App::quit, item);
    EXPECT_TRUE(quitting->isTerminated());
    ASSERT_TRUE(running(helper));
    EXPECT_FALSE(running(helper)->isTerminated()) << "only the first";

    sim->quitApplication(helper);
    log.clear();
    controller->performApplicationAction(App::open, item);
    const LauncherApplicationItem game{
        .name = "Game",
        .target = LauncherApplicationTarget::bundlelessWine(
            {.processIdentifier = 99999, .executablePath = "/opt/game.exe"})};
    for (auto action : {App::open, App::toggleVisibility, App::quit, App::revealInFinder}) {
        controller->performApplicationAction(action, game);
    }
    env.scheduler().runUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string>{"record Editor", "launch /Applications/Editor.app",
                                             "beep", "beep", "beep", "beep"}))
        << "a stopped application is launched; a Wine process that ended only beeps";
}

} // namespace
} // namespace tarvello
