#include "app/CalendarStoreChoice.h"
#include "app/DesktopChoice.h"
#include "app/FirstBarShownLog.h"
#include "app/LauncherCatalogSide.h"
#include "app/LauncherFileSide.h"
#include "app/LauncherPanelSide.h"
#include "app/MainThreadStallWatch.h"
#include "app/ProgramBarServices.h"
#include "app/ProgramDesktop.h"
#include "app/ProgramFileViewer.h"
#include "app/ProgramKeyboardLayers.h"
#include "app/ProgramPerformanceSources.h"
#include "app/ProgramSettingsWindow.h"
#include "app/ProgramStashActions.h"
#include "app/ProgramWorkspace.h"
#include "app/QtAlertPresenter.h"
#include "app/QtApplicationControl.h"
#include "app/ScreenCapture.h"
#include "bar/BarPanel.h"
#include "bar/QtDemoBarIconSource.h"
#include "bar/TarvelloDetailPanelController.h"
#include "bar/TarvelloWindowContextMenuController.h"
#include "docklauncher/DockLauncherShellBridge.h"
#include "keyboard/GlobalKeyEventMonitor.h"
#include "launcher/catalog/LauncherApplicationLookup.h"
#include "launcher/catalog/LauncherApplicationUsageProvider.h"
#include "launcher/panel/LauncherPanelController.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/ProcessInfo.h"
#include "platform/core/ProcessLauncher.h"
#include "platform/core/ProcessTable.h"
#include "platform/core/RealScheduler.h"
#include "platform/core/ServiceSlot.h"
#include "platform/core/SessionBusAddress.h"
#include "platform/core/UserDefaults.h"
#include "platform/desktop/ApplicationNotifications.h"
#include "platform/desktop/Desktop.h"
#include "platform/desktop/FileViewer.h"
#include "platform/desktop/InstanceMessages.h"
#include "platform/desktop/LoginItemService.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/Paths.h"
#include "platform/fs/StandardFolders.h"
#include "platform/linux/LinuxProcessTable.h"
#include "platform/linux/XdgAutostartLoginItem.h"
#include "platform/sim/SimulatedScriptRunner.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/LocalSocketInstanceChannel.h"
#include "platform/ui/MainQueueBridge.h"
#include "platform/ui/OwnWindowTracker.h"
#include "platform/ui/QtApplicationAppearance.h"
#include "platform/ui/QtPNGEncoder.h"
#include "platform/ui/QtPasteboard.h"
#include "platform/ui/QtProcessLauncher.h"
#include "platform/ui/QtThumbnailer.h"
#include "platform/ui/TerminationSignals.h"
#include "platform/ui/TranslucentWindowClearing.h"
#include "platform/ui/TranslucentWindowShaping.h"
#include "runtime/LaunchSwitches.h"
#include "runtime/MainBundle.h"
#include "shell/AppDelegate.h"
#include "shell/RuntimeEnvironmentGuard.h"
#include "storage/learning/LauncherApplicationUsageRecorder.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <QIcon>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// The program's settings, once saves a kill cut short have left no temporaries beside them.
std::shared_ptr<tarvello::platform::UserDefaults> openSettings() {
    using namespace tarvello::platform;
    auto path = StandardFolders::userDefaultsFile();
    if (int removed =
            removeStaleTemporaries(deletingLastPathComponent(path), lastPathComponent(path))) {
        Log::component("UserDefaults", "removed " + std::to_string(removed) +
                                           " temporary files of interrupted saves of " + path);
    }
    return UserDefaults::makePersistent(path, writeFileAtomically);
}

std::shared_ptr<tarvello::AppDelegate>
makeAppDelegate(const std::shared_ptr<tarvello::ProgramWorkspace>& workspace,
                tarvello::BarServices& barServices,
                std::shared_ptr<tarvello::ProgramSettingsWindow>& settingsWindow) {
    using namespace tarvello;
    auto services = ShellServices::inactive();
    installProgramDiagnostics();
    services.workspace = workspace;
    services.application = std::make_shared<QtApplicationControl>();
    installLauncherFileSide(services.application);
    installLauncherPanel(services);
    services.alerts = std::make_shared<QtAlertPresenter>();
    services.dockLauncher = std::make_shared<DockLauncherShellBridge>();
    settingsWindow = installProgramSettingsWindow(services);
    services.hintWarmer = makeProgramHintWarmer();
    services.badgeMonitor = makeProgramBadgeMonitor();
    installProgramDetailPanelHost(services);
    services.detailPanel = makeProgramDetailPanel();
    services.clockPanel = makeProgramClockPanel();
    installProgramWindowContextMenu(services);
    fillProgramBarServices(barServices, services);
    auto coordinator = TarvelloRunModeCoordinator::make(services);
    TarvelloRunModeCoordinator::serviceSlot().replace(coordinator);
    auto updates =
        SoftwareUpdateController::make(SoftwareUpdateController::Dependencies::standard(services));
    SoftwareUpdateController::serviceSlot().replace(updates);
    return AppDelegate::make({services, coordinator, updates, FileManager::defaultManager(),
                              AppDelegate::standardLauncherIndexCacheMigration()});
}

// The program's activation, as the own-window registry announces it, reaches the delegate as
// the application's callbacks.
std::vector<tarvello::platform::ObserverToken>
forwardActivation(const std::shared_ptr<tarvello::AppDelegate>& delegate) {
    using namespace tarvello::platform;
    std::weak_ptr<tarvello::AppDelegate> weak = delegate;
    auto forward = [weak](void (tarvello::AppDelegate::*callback)()) {
        return [weak, callback](const Notification&) {
            if (auto target = weak.lock()) {
                ((*target).*callback)();
            }
        };
    };
    std::vector<ObserverToken> tokens;
    auto& center = NotificationCenter::defaultCenter();
    tokens.push_back(center.addObserver(
        ApplicationNotifications::didBecomeActive, nullptr, DispatchQueue::main(),
        forward(&tarvello::AppDelegate::applicationDidBecomeActive)));
    tokens.push_back(center.addObserver(
        ApplicationNotifications::didResignActive, nullptr, DispatchQueue::main(),
        forward(&tarvello::AppDelegate::applicationDidResignActive)));
    return tokens;
}

std::atomic<bool> isLeavingMain{false};
QtMessageHandler toolkitMessageHandler = nullptr;

[[noreturn]] void endAtOnce() {
    tarvello::platform::UserDefaults::standard().synchronize();
    std::fflush(nullptr);
    std::_Exit(1);
}

// The end after the event loop waits for the background work that is running; work that
// another client keeps busy (a peer's endless answer) must not keep the program alive. The
// settings are written before it starts, so past the deadline the program ends without that
// work, touching nothing that work may hold.
class EndDeadline final {
public:
    EndDeadline(std::chrono::milliseconds limit, int status)
        : thread_([this, limit, status] {
              std::unique_lock lock(mutex_);
              if (!condition_.wait_for(lock, limit, [this] { return met_; })) {
                  std::fprintf(stderr,
                               "Tarvello: background work did not end within %lld ms; the "
                               "program ends without it.\n",
                               static_cast<long long>(limit.count()));
                  std::fflush(nullptr);
                  std::_Exit(status);
              }
          }) {}
    ~EndDeadline() {
        {
            std::lock_guard lock(mutex_);
            met_ = true;
        }
        condition_.notify_all();
        thread_.join();
    }
    EndDeadline(const EndDeadline&) = delete;
    EndDeadline& operator=(const EndDeadline&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable condition_;
    bool met_ = false;
    std::thread thread_;
};

// The toolkit warns just before it calls exit() from inside its event loop: ending here spares
// the statics made after the exit hook below, whose destructors would run under live threads.
void endAtOnceOnBrokenConnection(QtMsgType type, const QMessageLogContext& context,
                                 const QString& message) {
    if (toolkitMessageHandler) {
        toolkitMessageHandler(type, context, message);
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    }
    if (type == QtWarningMsg && message.startsWith(QLatin1String("The X11 connection broke"))) {
        endAtOnce();
    }
}

// The toolkit ends the program from inside its event loop when the window system's connection
// breaks (the X server went away): the program's objects are still in use then, and the static
// ones would be destroyed under them. The settings are written and the program ends at once.
void endAtOnceWhenEndedFromInside() {
    // Installed twice: the second time the previous handler is this one, and keeping it would
    // make every later message call itself without end.
    if (auto previous = qInstallMessageHandler(endAtOnceOnBrokenConnection);
        previous != endAtOnceOnBrokenConnection) {
        toolkitMessageHandler = previous;
    }
    std::atexit([] {
        if (isLeavingMain) {
            return;
        }
        endAtOnce();
    });
}

// The program's own picture on its windows, where the window manager and the bar show one.
void useProgramIconForWindows() {
    if (auto path = tarvello::MainBundle::main().pathForResource("Tarvello", "svg")) {
        QApplication::setWindowIcon(QIcon(QString::fromStdString(*path)));
    }
}

} // namespace

int main(int argc, char** argv) {
    using namespace tarvello::platform;
    ProcessInfo::recordArguments(argc, argv);
    // Before anything is created or written, and before a display is needed.
    if (tarvello::refuseUnsafeRuntimeEnvironment()) {
        return 1;
    }
    bool withoutSessionBus = startNoSessionBus();

    // A scenario file that does not load ends the program with its reason, before any window.
    std::optional<Scenario> scenario;
    if (!tarvello::isDemoModeEnabled()) {
        std::string error;
        scenario = tarvello::ProgramDesktop::scenarioFromLaunch(error);
        if (!error.empty()) {
            Log::standardError("Cannot load the desktop scenario: " + error);
            return 1;
        }
    }

    surviveBrokenPipes();
    auto scheduler = std::make_shared<RealScheduler>();
    Scheduler::serviceSlot().replace(scheduler);
    UserDefaults::serviceSlot().replace(openSettings());
    ProcessTable::serviceSlot().replace(std::make_shared<LinuxProcessTable>());

    QApplication application(argc, argv);
    QApplication::setApplicationName("Tarvello");
    QApplication::setOrganizationDomain("morvane.co");
    useProgramIconForWindows();
    installTranslucentWindowClearing(application);
    installTranslucentWindowShaping(application);
    useSystemFontByDefault();
    MainQueueBridge bridge(scheduler);
    auto arguments = ProcessInfo::current().arguments();
    bool versionOnly =
        std::find(arguments.begin(), arguments.end(), "--version") != arguments.end();
    // A version line is all `--version` prints, however slow the machine.
    std::unique_ptr<tarvello::MainThreadStallWatch> stallWatch;
    if (!versionOnly) {
        stallWatch = std::make_unique<tarvello::MainThreadStallWatch>(
            tarvello::MainThreadStallWatch::optionsOfThisRun());
    }
    auto instances = std::make_shared<LocalSocketInstanceChannel>();
    InstanceMessageChannel::serviceSlot().replace(instances);
    installQtApplicationAppearance();
    auto& ownWindows = installOwnWindowTracker();
    tarvello::installLauncherApplicationLookup();
    tarvello::installLauncherCatalog();
    tarvello::installProgramPerformanceSources();
    Pasteboard::serviceSlot().replace(std::make_shared<QtPasteboard>());
    tarvello::installProgramStashActions();
    ProcessLauncher::serviceSlot().replace(std::make_shared<QtProcessLauncher>());
    FileViewer::serviceSlot().replace(std::make_shared<tarvello::ProgramFileViewer>());
    LoginItemService::serviceSlot().replace(
        std::make_shared<XdgAutostartLoginItem>(tarvello::MainBundle::executablePath()));
    PNGEncoder::serviceSlot().replace(std::make_shared<QtPNGEncoder>());
    Thumbnailer::serviceSlot().replace(std::make_shared<QtThumbnailer>());
    tarvello::installProgramKeyboardLayers();
    // Nothing answers scripts on Linux unless a scenario says how other applications answer.
    if (scenario && scenario->scriptRunner) {
        ScriptRunner::serviceSlot().replace(
            std::make_shared<SimulatedScriptRunner>(*scenario->scriptRunner));
    }
    tarvello::LauncherApplicationUsageProvider::serviceSlot().replace(
        std::make_shared<tarvello::SettingsDatabaseApplicationUsageProvider>());
    endAtOnceWhenEndedFromInside();

    // The run script names a folder when it starts the program on a display nobody sees.
    std::unique_ptr<tarvello::ScreenCapture> capture;
    if (auto folder = ProcessInfo::current().environmentValue("TARVELLO_SCREENSHOT_FOLDER");
        folder && !folder->empty()) {
        capture = std::make_unique<tarvello::ScreenCapture>(QString::fromStdString(*folder), 5000);
    }

    std::unique_ptr<tarvello::ProgramDesktop> desktop;
    std::shared_ptr<tarvello::AppDelegate> delegate;
    std::vector<ObserverToken> activation;
    std::shared_ptr<tarvello::ProgramWorkspace> workspace;
    std::shared_ptr<tarvello::ProgramSettingsWindow> settingsWindow;
    if (versionOnly) {
        MainQueue::async([] {
            Log::line("Tarvello " TARVELLO_VERSION);
            QApplication::quit();
        });
    } else {
        // Said once the program runs, not before a version line or a refusal.
        if (withoutSessionBus) {
            Log::component("Desktop", "no session bus: the program goes without one");
        }
        // Chosen once the program runs, so that a version line is all `--version` prints.
        tarvello::installProgramCalendarStore({tarvello::isDemoModeEnabled(), scenario.has_value(),
                                               !withoutSessionBus,
                                               tarvello::requestedCalendarStoreName()},
                                              scenario ? scenario->calendarStore : std::nullopt);
        tarvello::FirstBarShownLog::install();
        bool demoMode = tarvello::isDemoModeEnabled();
        auto choice = tarvello::chooseDesktop(tarvello::desktopChoiceInputsOfThisRun(
            demoMode, scenario.has_value(), QApplication::platformName().toStdString()));
        desktop = std::make_unique<tarvello::ProgramDesktop>(
            tarvello::ProgramDesktop::Options{demoMode, std::move(scenario), std::move(choice)},
            ownWindows);
        // Filled before the first bar is made, once the shell's services exist.
        auto barServices = std::make_shared<tarvello::BarServices>();
        workspace = std::make_shared<tarvello::ProgramWorkspace>(
            std::make_shared<tarvello::QtBarFactory>(barServices), desktop->desktop(),
            std::make_shared<tarvello::QtDemoBarIconSource>(),
            std::make_shared<tarvello::ProgramWorkspaceNeighbours>());
        delegate = makeAppDelegate(workspace, *barServices, settingsWindow);
        activation = forwardActivation(delegate);
        MainQueue::async([delegate] { delegate->applicationDidFinishLaunching(); });
        // Exit handlers run newest first: registered again once the launch has made its
        // lazily created services, the hook runs before they are destroyed.
        MainQueue::asyncAfter(10.0, [] { endAtOnceWhenEndedFromInside(); });
    }
    // Only now: a termination signal during the scenario's load, before any window, ends the
    // program at once rather than waiting for an event loop that has not begun.
    // A main thread that never answers the signal still leaves the settings written.
    quitOnTerminationSignals(application, {.lastWords = [] {
                                 UserDefaults::standard().synchronize();
                                 std::fflush(nullptr);
                             }});
    int status = QApplication::exec();
    // The ordered end below may take its time; it is no stall.
    stallWatch.reset();
    if (delegate) {
        delegate->applicationWillTerminate();
        // Its panel is a window: it goes while the toolkit is still there.
        tarvello::TarvelloDetailPanelController::serviceSlot().replace(nullptr);
        tarvello::TarvelloWindowContextMenuController::serviceSlot().replace(nullptr);
        tarvello::LauncherPanelController::releaseShared();
        settingsWindow->releaseController();
    }
    // Its socket, too.
    InstanceMessageChannel::serviceSlot().replace(nullptr);
    instances.reset();
    UserDefaults::standard().synchronize();
    std::optional<EndDeadline> deadline(std::in_place, std::chrono::milliseconds(1500), status);
    // One ordered end: no background work is left inside a service when it goes, then what
    // the launch made goes in reverse, the toolkit's application last.
    scheduler->shutdown();
    // Once blocking waits have ended, so a tap handler inside one cannot hold it up.
    if (delegate) {
        tarvello::GlobalKeyEventMonitor::shared().endEventTapThread();
    }
    activation.clear();
    delegate.reset();
    workspace.reset();
    desktop.reset();
    capture.reset();
    ServiceSlots::releaseAll();
    deadline.reset();
    isLeavingMain = true;
    return status;
}
