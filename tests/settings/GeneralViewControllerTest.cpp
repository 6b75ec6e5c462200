#include "settings/GeneralViewController.h"

#include "foundation/ApplicationLookup.h"
#include "foundation/DockPreferences.h"
#include "foundation/TarvelloPalette.h"
#include "foundation/TarvelloSettingsKeys.h"
#include "launcher/commands/LauncherHandOffApplications.h"
#include "platform/desktop/ApplicationNotifications.h"
#include "platform/fs/AtomicFile.h"
#include "platform/sim/SimulatedLoginItemService.h"
#include "platform/ui/QtApplicationAppearance.h"
#include "settings/GeneralSettingsNeighbours.h"
#include "settings/InitialSetupPresentation.h"
#include "settings/PreferencesTabViewController.h"
#include "settings/SegmentedControl.h"
#include "settings/SettingsAppearance.h"
#include "settings/SettingsContentView.h"
#include "settings/SettingsControls.h"
#include "settings/SettingsSectionBackgroundView.h"
#include "settings/SettingsSlider.h"
#include "settings/SettingsWindow.h"
#include "settings/SettingsWindowController.h"
#include "storage/database/TarvelloSettingsDatabase.h"
#include "storage/learning/TarvelloUserDataArchive.h"
#include "support/DesktopWithoutDock.h"
#include "support/TemporaryFolder.h"

#include "SettingsTestSupport.h"

#include <nlohmann/json.hpp>

#include <QCheckBox>
#include <QComboBox>
#include <QToolButton>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>

using namespace tarvello;
using tarvello::testing::SettingsTest;

namespace {

namespace Keys = TarvelloSettingsKeys;
using platform::LoginItemStatus;
using platform::PropertyValue;

// What the tab told the program, in order.
class RecordingNeighbours final : public GeneralSettingsNeighbours {
public:
    struct Interceptor final : KeyboardLayerServices::DockInterceptor {
        bool started = false;
        std::vector<std::string>* calls = nullptr;
        std::optional<std::uint64_t> quietDeadline;
        bool isStarted() override { return started; }
        void invalidateDockSnapshot() override { calls->push_back("invalidate"); }
        void setStructureMutationQuietDeadline(std::uint64_t uptime) override {
            quietDeadline = uptime;
            calls->push_back("quietDeadline");
        }
        void scheduleSettledRefresh(int budget, double delay) override {
            calls->push_back("settledRefresh " + std::to_string(budget) + " " +
                             std::to_string(delay).substr(0, 4));
        }
    };

    std::vector<std::string> calls;
    Interceptor interceptor;

    RecordingNeighbours() { interceptor.calls = &calls; }
    void applyInterfaceStyle() override {
        calls.push_back("applyInterfaceStyle");
        GeneralSettingsNeighbours::applyInterfaceStyle();
    }
    void refreshInterfaceAppearance() override { calls.push_back("refreshInterfaceAppearance"); }
    void updateDockModeScrollIndicator() override {
        calls.push_back("updateDockModeScrollIndicator");
    }
    void updateBarFeatureItemVisibility() override {
        calls.push_back("updateBarFeatureItemVisibility");
    }
    void relaunch(std::function<void()>, std::function<void()>) override {
        calls.push_back("relaunch");
    }
    KeyboardLayerServices::DockInterceptor& dockInterceptor() override { return interceptor; }
};

// Applications the workspace knows by identifier.
class MapApplicationLookup final : public ApplicationLookup {
public:
    std::map<std::string, std::string> paths;
    std::optional<platform::URL> applicationURL(std::string_view identifier) const override {
        auto found = paths.find(std::string(identifier));
        return found == paths.end() ? std::nullopt
                                    : std::optional(platform::URL::fileURL(found->second));
    }
};

class GeneralViewControllerTest : public SettingsTest {
protected:
    tarvello::testing::TemporaryFolder folder;
    std::shared_ptr<RecordingNeighbours> neighbours = std::make_shared<RecordingNeighbours>();
    platform::ScopedServiceOverride<GeneralSettingsNeighbours> installedNeighbours{neighbours};
    std::shared_ptr<platform::SimulatedLoginItemService> loginItem =
        std::make_shared<platform::SimulatedLoginItemService>();
    platform::ScopedServiceOverride<platform::LoginItemService> installedLoginItem{loginItem};
    std::shared_ptr<MapApplicationLookup> lookup = std::make_shared<MapApplicationLookup>();
    platform::ScopedServiceOverride<ApplicationLookup> installedLookup{lookup};
    std::shared_ptr<TarvelloSettingsDatabase> database =
        std::make_shared<TarvelloSettingsDatabase>(platform::URL::fileURL(folder / "usage.sqlite"));
    platform::ScopedServiceOverride<TarvelloSettingsDatabase> installedDatabase{database};
    static constexpr std::int32_t dockProcess = 77;
    std::shared_ptr<SettingsWindowController> controller;

    GeneralViewControllerTest() {
        sim->launchApplication(platform::ApplicationSetup{.processIdentifier = dockProcess,
                                                          .bundleIdentifier = "com.apple.dock",
                                                          .localizedName = "Dock"});
        completeSetup();
        controller = SettingsWindowController::make(services());
        controller->showSettingsWindow();
        settle();
        controller->selectPreferencesTab("general");
        settle();
    }
    ~GeneralViewControllerTest() override {
        controller->window().hide();
        controller.reset();
    }
    GeneralViewController& general() {
        return dynamic_cast<GeneralViewController&>(
            controller->preferencesViewController().page(PreferencesTab::general));
    }
    // The items but the applications this machine has installed itself.
    std::vector<QString> titles(QComboBox& popup) {
        std::vector<QString> result;
        for (int index = 0; index < popup.count(); ++index) {
            auto path = popup.itemData(index, Qt::UserRole + 1).toString().toStdString();
            bool isMachines = !path.empty() && !path.starts_with(folder.path());
            if (!isMachines || index == 0) {
                result.push_back(popup.itemText(index));
            }
        }
        return result;
    }
    // A desktop entry file standing in for an installed application.
    std::string installEntry(const std::string& identifier, const std::string& name) {
        auto path = folder / identifier;
        std::ofstream(path) << "[Desktop Entry]\nType=Application\nName=" << name
                            << "\nExec=/bin/true\n";
        lookup->paths[identifier] = path;
        return path;
    }
    void pick(QComboBox& popup, const QString& title) {
        int index = popup.findText(title);
        ASSERT_GE(index, 0) << title.toStdString();
        popup.setCurrentIndex(index);
        Q_EMIT popup.activated(index);
    }
    std::optional<PropertyValue> dockPreference(const std::string& key) {
        return sim->systemPreferenceDomain(initDockPreferencesDomain())->object(key);
    }
    // The Dock comes back under a new process identifier after each.
    int dockRestarts() {
        int count = 0;
        for (const auto& sent : sim->sentSignals()) {
            count += sent.signal == SIGTERM ? 1 : 0;
        }
        return count;
    }
    QColor colorOf(const platform::DynamicColor& color) {
        return settingsColor(color, general().view());
    }
};

TEST_F(GeneralViewControllerTest, RunModeShowsTheStoredTextAndWritesOnlyAChange) {
    struct Case {
        std::optional<std::string> stored;
        int segment;
    };
    const Case cases[] = {
        {"dockLauncher", 1}, {"bar", 0}, {std::nullopt, 0}, {"DockLauncher", 0}, {"menu", 0}};
    for (const auto& c : cases) {
        if (c.stored) {
            env.defaults().set(Keys::runMode, *c.stored);
        } else {
            env.defaults().removeObject(Keys::runMode);
        }
        general().refresh();
        EXPECT_EQ(general().runModeControl().selectedSegment(), c.segment)
            << c.stored.value_or("-");
        EXPECT_EQ(general().dockLauncherSetupHintLabel().isVisibleTo(&general().view()),
                  c.segment == 1);
    }

    int posts = 0;
    auto token = env.notifications().addObserver(tarvelloRunModeDidChange,
                                                 [&](const platform::Notification&) { ++posts; });
    env.defaults().set(Keys::runMode, std::string("bar"));
    general().refresh();
    auto click = [&](int segment) {
        general().runModeControl().setSelectedSegment(segment);
        general().changeRunMode();
    };
    click(0);
    EXPECT_EQ(posts, 0);
    click(1);
    EXPECT_EQ(env.defaults().string(Keys::runMode), "dockLauncher");
    EXPECT_EQ(posts, 1);
    EXPECT_TRUE(general().dockLauncherSetupHintLabel().isVisibleTo(&general().view()));
    general().runModeControl().setSelectedSegment(-1);
    general().changeRunMode();
    EXPECT_EQ(env.defaults().string(Keys::runMode), "dockLauncher");
    EXPECT_EQ(general().runModeControl().selectedSegment(), 1);
}

TEST_F(GeneralViewControllerTest, LaunchAtLoginRegistersAndShowsTheRealStatus) {
    auto& box = general().launchAtLoginButton();
    EXPECT_FALSE(box.isChecked());
    box.click();
    EXPECT_EQ(loginItem->registrations, 1);
    EXPECT_TRUE(box.isChecked());
    box.click();
    EXPECT_EQ(loginItem->unregistrations, 1);
    EXPECT_FALSE(box.isChecked());

    loginItem->currentStatus = LoginItemStatus::requiresApproval;
    general().refresh();
    EXPECT_TRUE(box.isChecked());
    loginItem->currentStatus = LoginItemStatus::notFound;
    general().refresh();
    EXPECT_FALSE(box.isChecked());

    loginItem->failsToRegister = true;
    box.click();
    EXPECT_EQ(app->beeps(), 1);
    EXPECT_FALSE(box.isChecked());
    EXPECT_TRUE(box.isEnabled());
}

TEST_F(GeneralViewControllerTest, PermissionTurnsGrantedOnTheNextActivation) {
    auto& button = general().accessibilityPermissionButton();
    auto textColor = [&] { return button.palette().color(QPalette::ButtonText); };
    EXPECT_EQ(button.text(), "Granted");
    EXPECT_EQ(textColor(), colorOf(TarvelloPalette::systemGreenColor()));
    // No settings application is installed here that a press could open.
    EXPECT_FALSE(button.isEnabled());
    EXPECT_TRUE(button.icon().isNull());

    sim->setAccessibilityTrusted(false);
    general().refresh();
    EXPECT_EQ(button.text(), "Required");
    EXPECT_EQ(textColor(), colorOf(TarvelloPalette::systemRedColor()));
    EXPECT_TRUE(button.isEnabled()) << "the press itself turns accessibility on";
    EXPECT_EQ(button.toolTip(),
              "Turn on the desktop's accessibility so that Tarvello reaches other applications");
    button.click();
    EXPECT_EQ(sim->trustPromptCount(), 1);

    sim->setAccessibilityTrusted(true);
    EXPECT_EQ(button.text(), "Required");
    env.notifications().post(platform::ApplicationNotifications::didBecomeActive);
    settle();
    EXPECT_EQ(button.text(), "Granted");
    EXPECT_EQ(textColor(), colorOf(TarvelloPalette::systemGreenColor()));
}

// Until the desktop first answers on the trust, the tab shows no word rather than a refusal.
TEST_F(GeneralViewControllerTest, PermissionShowsNoWordBeforeTheFirstAnswer) {
    controller->window().hide();
    sim->withholdAccessibilityTrust();
    controller = SettingsWindowController::make(services());
    controller->showSettingsWindow();
    controller->selectPreferencesTab("general");
    settle();
    auto& button = general().accessibilityPermissionButton();
    for (int activation = 0; activation < 60; ++activation) {
        env.notifications().post(platform::ApplicationNotifications::didBecomeActive);
        env.scheduler().advance(5);
    }
    EXPECT_EQ(button.text(), "");
    for (auto appearance : {platform::Appearance::light, platform::Appearance::dark}) {
        useStyle(appearance);
        controller->refreshContent();
        render(controller->window(), "general-trust-pending", appearance);
    }

    sim->setAccessibilityTrusted(false);
    controller->refreshContent();
    EXPECT_EQ(button.text(), "Required");
    EXPECT_EQ(button.palette().color(QPalette::ButtonText),
              colorOf(TarvelloPalette::systemRedColor()));
}

TEST_F(GeneralViewControllerTest, AppearanceIsStoredAppliedAndPassedOn) {
    pick(general().appearanceModePopup(), "Dark");
    EXPECT_EQ(env.defaults().string(Keys::interfaceStyle), "dark");
    EXPECT_EQ(neighbours->calls,
              (std::vector<std::string>{"applyInterfaceStyle", "refreshInterfaceAppearance"}));
    EXPECT_EQ(general().appearanceModePopup().currentIndex(), 2);
    EXPECT_EQ(platform::QtApplicationAppearance::windowAppearance(controller->window()),
              platform::Appearance::dark);

    // Demo mode stores nothing and keeps showing the demo appearance.
    neighbours->calls.clear();
    env.defaults().removeObject(Keys::interfaceStyle);
    env.process().setArguments({"tarvello", "--tarvello-demo-mode"});
    pick(general().appearanceModePopup(), "Light");
    EXPECT_EQ(env.defaults().string(Keys::interfaceStyle), std::nullopt);
    EXPECT_EQ(general().appearanceModePopup().currentIndex(),
              static_cast<int>(TarvelloSettings::interfaceStyle()));
}

TEST_F(GeneralViewControllerTest, RestartAndQuit) {
    general().restartButton().click();
    EXPECT_EQ(neighbours->calls, std::vector<std::string>{"relaunch"});
    general().quitButton().click();
    EXPECT_EQ(app->terminationRequests(), 1);
}

TEST_F(GeneralViewControllerTest, DefaultApplicationsListInstalledCandidatesOnce) {
    auto& terminal = general().defaultTerminalPopup();
    general().refresh();
    EXPECT_TRUE(titles(terminal).front().startsWith("Automatic"));
    EXPECT_EQ(titles(terminal).back(), "Choose...");

    auto console = installEntry("org.gnome.Console.desktop", "Console");
    general().refresh();
    EXPECT_EQ(titles(terminal),
              (std::vector<QString>{"Automatic (Console)", "", "Console", "", "Choose..."}));
    EXPECT_EQ(terminal.currentIndex(), 0);

    // Two candidates resolving to one entry are listed once; a stored entry that is no
    // candidate follows them and is selected.
    lookup->paths["kitty.desktop"] = console;
    auto mine = folder / "mine.desktop";
    std::ofstream(mine) << "[Desktop Entry]\nType=Application\nName=My Term\nExec=/bin/true\n";
    env.defaults().set(Keys::launcherTerminalApplicationURL, mine);
    general().refresh();
    EXPECT_EQ(titles(terminal), (std::vector<QString>{"Automatic (Console)", "", "Console",
                                                      "My Term", "", "Choose..."}));
    EXPECT_EQ(terminal.currentText(), "My Term");

    // A stored candidate is selected where it is listed.
    env.defaults().set(Keys::launcherTerminalApplicationURL, console);
    general().refresh();
    EXPECT_EQ(titles(terminal).size(), 5u);
    EXPECT_EQ(terminal.currentIndex(), 2);
    EXPECT_EQ(terminal.currentText(), "Console");
}

TEST_F(GeneralViewControllerTest, ChoosingADefaultApplicationStoresItsEntry) {
    auto console = installEntry("org.gnome.Console.desktop", "Console");
    auto konsole = installEntry("org.kde.konsole.desktop", "Konsole");
    general().refresh();
    auto& terminal = general().defaultTerminalPopup();
    pick(terminal, "Konsole");
    EXPECT_EQ(env.defaults().string(Keys::launcherTerminalApplicationURL), konsole);
    EXPECT_EQ(terminal.currentText(), "Konsole");
    // The Launcher's terminal command opens the entry picked here.
    EXPECT_EQ(launcherHandOffApplicationPath(Keys::launcherTerminalApplicationURL,
                                             launcherTerminalApplicationCandidates()),
              konsole);
    pick(terminal, "Automatic (Console)");
    EXPECT_EQ(env.defaults().string(Keys::launcherTerminalApplicationURL), std::nullopt);

    // The panel: cancelled, a chosen entry, a file that is no application.
    auto own = folder / "own.desktop";
    std::ofstream(own) << "[Desktop Entry]\nType=Application\nName=Own\nExec=/bin/true\n";
    std::ofstream(folder / "notes.txt") << "notes";
    std::ofstream(folder / "link.desktop") << "[Desktop Entry]\nType=Link\nURL=https://x\n";
    env.defaults().set(Keys::launcherTerminalApplicationURL, konsole);
    general().refresh();
    files->answer(std::nullopt);
    pick(terminal, "Choose...");
    EXPECT_EQ(env.defaults().string(Keys::launcherTerminalApplicationURL), konsole);
    EXPECT_EQ(terminal.currentText(), "Konsole");
    ASSERT_EQ(files->requests().size(), 1u);
    const auto& request = files->requests().front();
    EXPECT_EQ(request.title, "Choose Terminal");
    EXPECT_EQ(request.prompt, "Choose");
    EXPECT_EQ(request.allowedExtensions, std::vector<std::string>{"desktop"});
    EXPECT_EQ(request.startFolder, folder.path());
    EXPECT_EQ(request.presentation, AlertPresenter::Presentation::sheetOnSettingsWindow);

    for (const auto& refused : {folder / "notes.txt", folder / "link.desktop"}) {
        files->answer(refused);
        pick(terminal, "Choose...");
        EXPECT_EQ(env.defaults().string(Keys::launcherTerminalApplicationURL), konsole);
    }
    EXPECT_EQ(app->beeps(), 2);
    files->answer(own);
    pick(terminal, "Choose...");
    EXPECT_EQ(env.defaults().string(Keys::launcherTerminalApplicationURL), own);
    EXPECT_EQ(terminal.currentText(), "Own");
    EXPECT_TRUE(general().defaultEditorPopup().currentText().startsWith("Automatic"));

    env.defaults().removeObject(Keys::launcherTerminalApplicationURL);
    general().refresh();
    files->answer(std::nullopt);
    pick(terminal, "Choose...");
    EXPECT_EQ(files->requests().back().startFolder, "/usr/share/applications");
}

TEST_F(GeneralViewControllerTest, DockTimingIsWrittenOnceAfterTheLastMove) {
    sim->setDockSettings({.orientation = {2, 0}, .autoHide = true});
    general().refresh();
    auto& delay = general().dockRevealDelaySlider();
    for (int step = 1; step <= 10; ++step) {
        delay.moveTo(step * 0.05);
        env.scheduler().advance(0.05);
    }
    EXPECT_EQ(general().dockRevealDelayValueLabel().text(), "0.50 s");
    EXPECT_FALSE(dockPreference(initDockAutohideDelayKey()));
    EXPECT_EQ(dockRestarts(), 0);
    env.scheduler().advance(0.549);
    EXPECT_EQ(dockRestarts(), 0);
    env.scheduler().advance(0.002);
    EXPECT_EQ(dockRestarts(), 1);
    EXPECT_EQ(dockPreference(initDockAutohideDelayKey()), PropertyValue(0.5));
    EXPECT_EQ(dockPreference(initDockAutohideTimeModifierKey()), PropertyValue(1.0));
    EXPECT_FALSE(general().hasPendingDockTimingCommit());

    // Reset while a commit waits cancels it and removes both values.
    general().dockAnimationSlider().moveTo(0.3);
    EXPECT_EQ(general().dockAnimationValueLabel().text(), QString::fromUtf8("\u00D70.30"));
    general().dockResetTimingButton().click();
    EXPECT_FALSE(general().hasPendingDockTimingCommit());
    env.scheduler().advance(1);
    EXPECT_EQ(dockRestarts(), 2);
    EXPECT_FALSE(dockPreference(initDockAutohideDelayKey()));
    EXPECT_FALSE(dockPreference(initDockAutohideTimeModifierKey()));
    EXPECT_EQ(general().dockRevealDelayValueLabel().text(), "0.20 s");
    EXPECT_EQ(general().dockAnimationValueLabel().text(), QString::fromUtf8("\u00D71.00"));
    EXPECT_TRUE(neighbours->calls.empty()); // the interceptor is stopped
}

TEST_F(GeneralViewControllerTest, DockCardReadsTheDocksState) {
    struct Case {
        std::optional<PropertyValue> delay;
        double value;
        double maximum;
    };
    const Case cases[] = {{std::nullopt, 0.2, 1},
                          {PropertyValue(0.7), 0.7, 1},
                          {PropertyValue(2.5), 2.5, 2.5},
                          {PropertyValue(1e9), 1e9, 1e9},
                          {PropertyValue(std::int64_t{3}), 3, 3},
                          {PropertyValue(std::string("slow")), 0.2, 1},
                          {PropertyValue(true), 0.2, 1}};
    for (const auto& c : cases) {
        sim->setSystemPreferenceValue(initDockPreferencesDomain(), initDockAutohideDelayKey(),
                                      c.delay);
        general().refresh();
        EXPECT_EQ(general().dockRevealDelaySlider().doubleValue(), c.value);
        EXPECT_EQ(general().dockRevealDelaySlider().maximumValue(), c.maximum);
        EXPECT_EQ(general().dockRevealDelaySlider().minimumValue(), 0);
    }

    const std::pair<std::int32_t, int> edges[] = {{3, 0}, {2, 1}, {1, 1}, {4, 2}, {0, -1}, {9, -1}};
    for (auto [orientation, segment] : edges) {
        sim->setDockSettings({.orientation = {orientation, 1}, .autoHide = false});
        general().refresh();
        EXPECT_EQ(general().dockPositionControl().selectedSegment(), segment) << orientation;
    }

    // Without auto-hiding the timing cannot be changed.
    auto timingEnabled = [&] {
        return std::vector<bool>{general().dockRevealDelaySlider().isEnabled(),
                                 general().dockAnimationSlider().isEnabled(),
                                 general().dockResetTimingButton().isEnabled(),
                                 general().dockRevealDelayLabel().isEnabled(),
                                 general().dockAnimationLabel().isEnabled(),
                                 general().dockTimingNoteLabel().isEnabled()};
    };
    EXPECT_EQ(timingEnabled(), (std::vector<bool>{false, false, false, false, false, true}));
    general().dockAutoHideButton().click();
    EXPECT_TRUE(sim->dockSettings().autoHide);
    EXPECT_EQ(timingEnabled(), (std::vector<bool>(6, true)));
}

TEST_F(GeneralViewControllerTest, DockChangesRunUnderTheInterceptorsGuard) {
    neighbours->interceptor.started = true;
    env.scheduler().advance(5);
    auto uptime = env.scheduler().uptimeNanoseconds();
    sim->setDockSettings({.orientation = {2, 7}, .autoHide = false});
    general().refresh();
    general().dockPositionControl().setSelectedSegment(0);
    general().changeDockPosition();
    EXPECT_EQ(sim->dockSettings().orientation.orientation, 3);
    EXPECT_EQ(sim->dockSettings().orientation.pinning, 7);
    EXPECT_EQ(general().dockPositionControl().selectedSegment(), 0);
    EXPECT_EQ(neighbours->calls,
              (std::vector<std::string>{"invalidate", "quietDeadline", "settledRefresh 16 0.35"}));
    EXPECT_EQ(neighbours->interceptor.quietDeadline, uptime + 350'000'000);

    neighbours->calls.clear();
    general().dockPositionControl().setSelectedSegment(2);
    general().changeDockPosition();
    EXPECT_EQ(sim->dockSettings().orientation.orientation, 4);
    general().dockPositionControl().setSelectedSegment(-1);
    general().changeDockPosition();
    EXPECT_EQ(sim->dockSettings().orientation.orientation, 4);
    EXPECT_EQ(general().dockPositionControl().selectedSegment(), 2);
    EXPECT_EQ(neighbours->calls.size(), 3u); // no segment changes nothing
}

TEST_F(GeneralViewControllerTest, AdvancedTimingGrowsTheCardAndTheWindow) {
    auto& card = general().dockSectionBackground();
    auto& disclosure = general().dockAdvancedDisclosureButton();
    int collapsedBottom = card.geometry().bottom() + 1;
    EXPECT_EQ(collapsedBottom, disclosure.geometry().bottom() + 1 + 10);
    EXPECT_FALSE(general().dockResetTimingButton().isVisibleTo(&card.parentWidget()[0]));
    EXPECT_EQ(controller->window().contentSize(), QSize(500, 536));

    disclosure.click();
    settle();
    EXPECT_TRUE(general().isDockAdvancedExpanded());
    EXPECT_EQ(card.geometry().bottom() + 1,
              general().dockResetTimingButton().geometry().bottom() + 1 + 10);
    EXPECT_EQ(controller->window().contentSize(), QSize(500, 562));
    // Nothing overlaps: Data under the Dock card, Restart and Quit under Data, all inside.
    auto& data = general().userDataSectionBackground();
    EXPECT_GT(data.y(), card.geometry().bottom());
    EXPECT_GT(general().quitButton().y(), data.geometry().bottom());
    EXPECT_LE(general().quitButton().geometry().bottom(), general().view().height());
    for (auto appearance : {platform::Appearance::light, platform::Appearance::dark}) {
        useStyle(appearance);
        controller->refreshContent();
        render(controller->window(), "general-expanded", appearance);
    }

    disclosure.click();
    settle();
    EXPECT_EQ(card.geometry().bottom() + 1, collapsedBottom);
    EXPECT_EQ(controller->window().contentSize(), QSize(500, 536));
    for (auto appearance : {platform::Appearance::light, platform::Appearance::dark}) {
        useStyle(appearance);
        controller->refreshContent();
        render(controller->window(), "general", appearance);
    }
}

// A desktop that never has a Dock shows no Dock settings that would act on nothing.
TEST_F(GeneralViewControllerTest, ADesktopWithoutADockLeavesTheDockCardOut) {
    env.defaults().set(Keys::runMode, std::string("dockLauncher"));
    controller->refreshContent();
    // With a Dock, its card says how to pin the program there.
    EXPECT_TRUE(general().launcherWithoutDockHintLabel().isHidden());
    EXPECT_FALSE(general().dockLauncherSetupHintLabel().isHidden());
    EXPECT_EQ(general().runModeControl().toolTip().toStdString(),
              InitialSetupPresentation::runModeHelp);
    general().dockAdvancedDisclosureButton().click();
    const int dataCardWithDock = general().userDataSectionBackground().y();
    platform::ScopedDesktop withoutDock{
        std::make_shared<tarvello::testing::DesktopWithoutDock>(sim)};
    controller->refreshContent();
    settle();
    for (QWidget* view : {static_cast<QWidget*>(&general().dockSectionBackground()),
                          static_cast<QWidget*>(&general().dockPositionControl()),
                          static_cast<QWidget*>(&general().dockAdvancedDisclosureButton()),
                          static_cast<QWidget*>(&general().dockResetTimingButton()),
                          static_cast<QWidget*>(&general().dockLauncherSetupHintLabel())}) {
        EXPECT_TRUE(view->isHidden()) << view->metaObject()->className();
    }
    for (auto* label : general().view().findChildren<QLabel*>()) {
        if (label->isVisibleTo(&general().view())) {
            EXPECT_FALSE(label->text().contains("Dock") && !label->text().contains("Launcher"))
                << label->text().toStdString();
        }
    }
    // What opens Launcher in this mode, under the run mode, in place of the Dock's pinning hint.
    auto& hint = general().launcherWithoutDockHintLabel();
    EXPECT_FALSE(hint.isHidden());
    EXPECT_EQ(hint.text(), "Start Tarvello again, or use the Launcher Trigger, to open Launcher.");
    EXPECT_GT(hint.y(), general().runModeControl().geometry().bottom());
    EXPECT_GT(general().launchAtLoginButton().y(), hint.geometry().bottom());
    EXPECT_LE(hint.geometry().right(), general().runModeControl().geometry().right());
    EXPECT_EQ(general().runModeControl().toolTip().toStdString(),
              InitialSetupPresentation::runModeHelpWithoutDock);
    // The data card moves up into the Dock card's place, inside the page.
    EXPECT_LT(general().userDataSectionBackground().y() + 100, dataCardWithDock);
    EXPECT_LE(general().quitButton().geometry().bottom(), general().view().height());
    for (auto appearance : {platform::Appearance::light, platform::Appearance::dark}) {
        useStyle(appearance);
        controller->refreshContent();
        render(controller->window(), "general-without-dock", appearance);
    }
}

TEST_F(GeneralViewControllerTest, ExportWritesTheArchiveOrSaysWhyNot) {
    auto destination = folder / "Tarvello Data.tarvellobackup";
    files->answer(destination);
    general().exportDataButton().click();
    ASSERT_EQ(files->requests().size(), 1u);
    const auto& request = files->requests().front();
    EXPECT_EQ(request.kind, FileChooserRequest::Kind::save);
    EXPECT_EQ(request.defaultName, "Tarvello Data.tarvellobackup");
    EXPECT_EQ(request.allowedExtensions, std::vector<std::string>{"tarvellobackup"});
    EXPECT_TRUE(request.canCreateDirectories);
    auto text = platform::readFile(destination);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->rfind("{\n  \"appVersion\"", 0), 0u) << *text;
    EXPECT_TRUE(alerts->shown.empty());

    // A folder that cannot take the file (the tests may run as the superuser, whom
    // permissions do not stop): a file where the folder should be.
    std::ofstream(folder / "blocked") << "a file";
    files->answer(folder / "blocked/Tarvello Data.tarvellobackup");
    general().exportDataButton().click();
    ASSERT_EQ(alerts->shown.size(), 1u);
    EXPECT_EQ(alerts->shown[0].alert.messageText, "Export Failed");
    EXPECT_EQ(alerts->shown[0].alert.informativeText, "The file couldn’t be saved.");
    EXPECT_EQ(alerts->shown[0].alert.buttons, std::vector<std::string>{"OK"});
    EXPECT_EQ(platform::readFile(folder / "blocked"), "a file");

    files->answer(std::nullopt); // cancelled: nothing happens
    general().exportDataButton().click();
    EXPECT_EQ(alerts->shown.size(), 1u);
}

TEST_F(GeneralViewControllerTest, ImportAppliesTheArchiveAndRefreshesInOrder) {
    auto archive = folder / "in.tarvellobackup";
    files->answer(archive);
    general().exportDataButton().click();
    auto text = platform::readFile(archive).value_or("");
    auto replace = [&](const std::string& from, const std::string& to) {
        auto at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    };
    replace("\"interfaceStyle\": \"followSystem\"", "\"interfaceStyle\": \"dark\"");
    replace("\"runMode\": \"bar\"", "\"runMode\": \"dockLauncher\"");
    ASSERT_TRUE(platform::writeFileAtomically(archive, text));

    // Cancelling the panel or the confirmation changes nothing.
    files->answer(std::nullopt);
    general().importDataButton().click();
    alerts->answer.button = 1;
    files->answer(archive);
    general().importDataButton().click();
    EXPECT_EQ(alerts->shown.size(), 1u);
    EXPECT_EQ(alerts->shown[0].alert.messageText, "Import Data?");
    EXPECT_EQ(alerts->shown[0].presentation, AlertPresenter::Presentation::modal);
    EXPECT_TRUE(neighbours->calls.empty());
    EXPECT_EQ(env.defaults().string(Keys::interfaceStyle), std::nullopt);

    alerts->answer.button = 0;
    files->answer(archive);
    general().importDataButton().click();
    EXPECT_EQ(neighbours->calls,
              (std::vector<std::string>{"applyInterfaceStyle", "refreshInterfaceAppearance",
                                        "updateDockModeScrollIndicator",
                                        "updateBarFeatureItemVisibility"}));
    EXPECT_EQ(alerts->shown.size(), 2u); // the confirmation only
    EXPECT_EQ(general().appearanceModePopup().currentText(), "Dark");
    EXPECT_EQ(general().runModeControl().selectedSegment(), 1);
}

// Three bad values are three: a bad trigger key's partner, kept with it, and a usage row left out
// are told but not counted.
TEST_F(GeneralViewControllerTest, AnImportSaysWhichValuesItLeftAsTheyWere) {
    auto archive = folder / "purple.tarvellobackup";
    files->answer(archive);
    general().exportDataButton().click();
    auto document = nlohmann::json::parse(platform::readFile(archive).value_or("null"));
    document["settings"]["interfaceStyle"] = "purple";
    document["settings"]["clockDisplayMode"] = "sundial";
    document["settings"]["badgeTriggerModifierKey"] = "leftHyper";
    document["launcherLearning"]["applicationUsage"] = nlohmann::json::array(
        {{{"selectionKey", "/usr/share/applications/editor.desktop"}, {"usageCount", -3}}});
    ASSERT_TRUE(platform::writeFileAtomically(archive, document.dump()));
    alerts->answer.button = 0;
    files->answer(archive);
    general().importDataButton().click();
    ASSERT_EQ(alerts->shown.size(), 2u);
    EXPECT_EQ(alerts->shown[1].alert.style, Alert::Style::informational);
    EXPECT_EQ(alerts->shown[1].alert.messageText, "3 values were left as they were");
    EXPECT_EQ(alerts->shown[1].alert.informativeText,
              "The rest of the data was imported.\n"
              "badgeTriggerModifierKey: \"leftHyper\" is not a key Tarvello knows; the Launcher "
              "key, imported only with it, stays too.\n"
              "interfaceStyle: \"purple\" is not an appearance Tarvello knows.\n"
              "clockDisplayMode: \"sundial\" is not a clock style Tarvello knows.\n"
              "Usage in applicationUsage: 1 row has a negative usage count and was left out.");
    EXPECT_EQ(neighbours->calls.size(), 4u) << "the rest was applied";

    // One bad value alone.
    document["settings"]["clockDisplayMode"] = "digital";
    document["settings"]["badgeTriggerModifierKey"] = "leftOrRightOption";
    document["launcherLearning"]["applicationUsage"] = nlohmann::json::array();
    ASSERT_TRUE(platform::writeFileAtomically(archive, document.dump()));
    files->answer(archive);
    general().importDataButton().click();
    ASSERT_EQ(alerts->shown.size(), 4u);
    EXPECT_EQ(alerts->shown[3].alert.messageText, "1 value was left as it was");
    EXPECT_EQ(alerts->shown[3].alert.informativeText,
              "The rest of the data was imported.\n"
              "interfaceStyle: \"purple\" is not an appearance Tarvello knows.");
}

// The program's own export, whatever keys it uses, imports with nothing to report.
TEST_F(GeneralViewControllerTest, AnExportImportsWithNothingLeftOut) {
    env.defaults().set(Keys::badgeTriggerModifierKey, std::string("leftCommand"));
    env.defaults().set(Keys::interfaceStyle, std::string("dark"));
    auto archive = folder / "own.tarvellobackup";
    files->answer(archive);
    general().exportDataButton().click();
    auto exported = platform::readFile(archive);
    ASSERT_TRUE(exported);
    alerts->answer.button = 0;
    files->answer(archive);
    general().importDataButton().click();
    ASSERT_EQ(alerts->shown.size(), 1u) << alerts->shown.back().alert.informativeText;
    EXPECT_EQ(alerts->shown[0].alert.messageText, "Import Data?");
    EXPECT_EQ(env.defaults().string(Keys::badgeTriggerModifierKey), "leftCommand");
    general().exportDataButton().click();
    EXPECT_EQ(platform::readFile(archive), exported) << "the import changed nothing";
}

TEST_F(GeneralViewControllerTest, RefusedImportsSayWhy) {
    auto valid = folder / "valid.tarvellobackup";
    files->answer(valid);
    general().exportDataButton().click();
    auto other = platform::readFile(valid).value_or("");
    auto product = other.find("\"product\": \"Tarvello\"");
    ASSERT_NE(product, std::string::npos);
    other.replace(product, 21, "\"product\": \"Other\"");
    struct Case {
        std::string name;
        std::string contents;
        std::string message;
    };
    const Case cases[] = {
        {"other.tarvellobackup", other,
         "The selected file is not a supported Tarvello data archive."},
        {"big.tarvellobackup",
         std::string(TarvelloUserDataArchive::maximumImportSize + 1024 * 1024, ' '),
         "The file is too large to be a Tarvello data archive."},
    };
    for (const auto& c : cases) {
        auto path = folder / c.name;
        ASSERT_TRUE(platform::writeFileAtomically(path, c.contents));
        alerts->shown.clear();
        files->answer(path);
        general().importDataButton().click();
        ASSERT_EQ(alerts->shown.size(), 2u) << c.name;
        EXPECT_EQ(alerts->shown[1].alert.messageText, "Import Failed");
        EXPECT_EQ(alerts->shown[1].alert.informativeText, c.message);
        EXPECT_EQ(alerts->shown[1].presentation,
                  AlertPresenter::Presentation::sheetOnSettingsWindow);
        EXPECT_TRUE(neighbours->calls.empty());
    }
}

TEST_F(GeneralViewControllerTest, ClearingUsageKeepsTheSettings) {
    env.defaults().set(Keys::interfaceStyle, std::string("dark"));
    alerts->answer.button = 1;
    general().clearLauncherLearningButton().click();
    alerts->answer.button = 0;
    general().clearLauncherLearningButton().click();
    ASSERT_EQ(alerts->shown.size(), 2u);
    EXPECT_EQ(alerts->shown[0].alert.messageText, "Clear Usage Data?");
    EXPECT_EQ(alerts->shown[0].alert.buttons, (std::vector<std::string>{"Clear", "Cancel"}));
    EXPECT_EQ(env.defaults().string(Keys::interfaceStyle), "dark");

    // A store that cannot be opened clears nothing and says so.
    std::ofstream(folder / "blocked") << "a file";
    platform::ScopedServiceOverride<TarvelloSettingsDatabase> unusable{
        std::make_shared<TarvelloSettingsDatabase>(
            platform::URL::fileURL(folder / "blocked/usage.sqlite"))};
    general().clearLauncherLearningButton().click();
    ASSERT_EQ(alerts->shown.size(), 4u);
    EXPECT_EQ(alerts->shown[3].alert.messageText, "Clear Failed");
    EXPECT_EQ(alerts->shown[3].presentation, AlertPresenter::Presentation::sheetOnSettingsWindow);
}

} // namespace
