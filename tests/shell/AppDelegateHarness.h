#pragma once

#include "keyboard/GlobalKeyEventMonitor.h"
#include "keyboard/KeyboardInputSourceMonitor.h"
#include "performance/sampling/PerformanceMonitor.h"
#include "platform/core/ProcessLauncher.h"
#include "platform/core/ProcessTable.h"
#include "platform/desktop/InstanceMessages.h"
#include "platform/sim/SimulatedDesktop.h"
#include "platform/sim/SimulatedPasteboard.h"
#include "platform/sim/SimulatedProcessTable.h"
#include "runtime/MainBundle.h"
#include "shell/AppDelegate.h"
#include "shell/InitialSetupPhase.h"
#include "shell/SimulatedSoftwareUpdater.h"
#include "stash/StashClipboardHistoryStore.h"
#include "support/TemporaryFolder.h"
#include "support/TestEnvironment.h"
#include "tracking/Applications.h"
#include "tracking/TrackingTestSupport.h"

#include "ShellTestSupport.h"

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace tarvello::testing {

// A sampler that never reads the machine.
class IdlePerformanceSampler final : public PerformanceSampling {
public:
    std::optional<PerformanceCounters> sample(platform::Date, PerformanceSamplingOptions) override {
        return std::nullopt;
    }
    void updateActiveOptions(PerformanceSamplingOptions) override {}
    void resetIOReportBaseline() override {}
};

// One process of the program and everything the delegate touches, fresh for a test: virtual
// time, a simulated desktop (trusted unless told), a process table holding this process, the
// in-process bus between launches, the running-application set, the clipboard history, the
// performance monitor, the keyboard monitors and recording neighbours.
class AppDelegateHarness {
public:
    static constexpr std::int32_t ownProcessIdentifier = 4242;
    static constexpr std::int64_t ownStartSeconds = 1'700'000'000;
    static constexpr const char* executable = "/opt/tarvello/bin/tarvello";

    TestEnvironment env;
    TemporaryFolder temporary;
    ScopedTrackingModel model;
    std::shared_ptr<platform::SimulatedDesktop> desktop = platform::SimulatedDesktop::make();
    platform::ScopedDesktop installedDesktop{desktop};
    std::shared_ptr<platform::SimulatedProcessTable> processes =
        std::make_shared<platform::SimulatedProcessTable>();
    platform::ScopedServiceOverride<platform::ProcessTable> installedProcesses{processes};
    std::shared_ptr<platform::RecordingProcessLauncher> launcher =
        std::make_shared<platform::RecordingProcessLauncher>();
    platform::ScopedServiceOverride<platform::ProcessLauncher> installedLauncher{launcher};
    std::shared_ptr<platform::InProcessInstanceBus> bus =
        std::make_shared<platform::InProcessInstanceBus>();
    platform::ScopedServiceOverride<platform::InstanceMessageChannel> installedBus{bus};
    std::shared_ptr<Applications> applications = std::make_shared<Applications>();
    platform::ScopedServiceOverride<Applications> installedApplications{applications};
    std::shared_ptr<platform::SimulatedPasteboard> pasteboard =
        std::make_shared<platform::SimulatedPasteboard>();
    platform::ScopedServiceOverride<platform::Pasteboard> installedPasteboard{pasteboard};
    std::shared_ptr<StashClipboardHistoryStore> clipboard = StashClipboardHistoryStore::make();
    platform::ScopedServiceOverride<StashClipboardHistoryStore> installedClipboard{clipboard};
    std::shared_ptr<PerformanceMonitor> performance =
        PerformanceMonitor::make(std::make_shared<IdlePerformanceSampler>());
    platform::ScopedServiceOverride<PerformanceMonitor> installedPerformance{performance};
    std::shared_ptr<GlobalKeyEventMonitor> keyMonitor = GlobalKeyEventMonitor::make();
    platform::ScopedServiceOverride<GlobalKeyEventMonitor> installedKeyMonitor{keyMonitor};
    std::shared_ptr<KeyboardInputSourceMonitor> sourceMonitor =
        std::make_shared<KeyboardInputSourceMonitor>();
    platform::ScopedServiceOverride<KeyboardInputSourceMonitor> installedSourceMonitor{
        sourceMonitor};
    platform::ScopedServiceOverride<MainBundle> bundle{std::make_shared<MainBundle>(
        platform::PropertyDictionary{
            {"TarvelloUpdateFeedURL", "https://updates.example.test/appcast.xml"},
            {"TarvelloUpdatePublicEDKey", "pfIShU4dEXqPd5ObYNfDBiQWcXozk7estwzTnF9BamQ="}},
        std::nullopt)};
    RecordedShell shell;
    std::shared_ptr<TarvelloRunModeCoordinator> coordinator =
        TarvelloRunModeCoordinator::make(shell.services());
    std::shared_ptr<SimulatedSoftwareUpdater> updater;
    int migrations = 0;

    AppDelegateHarness() {
        env.process().setProcessIdentifier(ownProcessIdentifier);
        addProcess(ownProcessIdentifier, ownStartSeconds);
        applications->usageRecorder = {[](const platform::RunningApplication&) {},
                                       [](const platform::RunningApplication&) {}};
    }
    ~AppDelegateHarness() {
        applications->coreRuntimeDidStop();
        // The tap's thread reads the simulated desktop: it ends before the desktop goes.
        keyMonitor->stop(0, true);
        for (int turn = 0; turn < 5000 && keyMonitor->hasEventTap(); ++turn) {
            env.scheduler().runUntilIdle();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        env.scheduler().runUntilIdle();
    }

    void addProcess(std::int32_t identifier, std::int64_t seconds, std::int64_t microseconds = 0,
                    std::string path = executable) {
        processes->add({identifier, platform::ProcessStartTime{seconds, microseconds}, path});
    }

    std::shared_ptr<SoftwareUpdateController> makeUpdates(const ShellServices& services) {
        auto dependencies = SoftwareUpdateController::Dependencies::standard(services);
        dependencies.makeUpdater = [this](std::weak_ptr<SoftwareUpdaterDelegate> owner) {
            updater = std::make_shared<SimulatedSoftwareUpdater>(std::move(owner));
            return updater;
        };
        dependencies.installPinnedSessionConfiguration = [] {};
        return SoftwareUpdateController::make(std::move(dependencies));
    }

    std::shared_ptr<AppDelegate> makeDelegate(const RecordedShell& recorded,
                                              std::shared_ptr<TarvelloRunModeCoordinator> owner,
                                              std::int32_t processIdentifier) {
        return AppDelegate::make({recorded.services(), std::move(owner),
                                  makeUpdates(recorded.services()),
                                  std::make_shared<FolderFileManager>(temporary.path()),
                                  [this] { ++migrations; }, processIdentifier});
    }

    std::shared_ptr<AppDelegate> delegate = makeDelegate(shell, coordinator, ownProcessIdentifier);

    // An earlier run completed the first-run setup.
    void completedSetup() {
        env.defaults().set(InitialSetupKeys::phase, std::string(InitialSetupKeys::completed));
    }
    void launch() {
        delegate->applicationDidFinishLaunching();
        env.scheduler().runUntilIdle();
    }
};

} // namespace tarvello::testing
