#pragma once

#include "keyboard/GlobalKeyEventMonitor.h"
#include "keyboard/KeyboardLayerServices.h"
#include "platform/core/ServiceSlot.h"
#include "platform/sim/SimulatedDesktop.h"
#include "support/TestEnvironment.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tarvello::testing {

// Puts an instance in a service's slot for a scope.
template <class Service>
class ScopedSlot final {
public:
    explicit ScopedSlot(std::shared_ptr<Service> value)
        : previous_(Service::serviceSlot().replace(std::move(value))) {}
    ~ScopedSlot() { Service::serviceSlot().replace(std::move(previous_)); }
    ScopedSlot(const ScopedSlot&) = delete;
    ScopedSlot& operator=(const ScopedSlot&) = delete;

private:
    std::shared_ptr<Service> previous_;
};

// Every call the keyboard input makes to its neighbours, as text, in order; safe from any
// thread.
class ServiceCallLog final {
public:
    void add(std::string call) {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
    }
    std::vector<std::string> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    std::vector<std::string> take() {
        std::lock_guard lock(mutex_);
        return std::exchange(calls_, {});
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
};

// What the recording Launcher panel and workspace answer; any thread.
struct RecordedAnswers {
    std::atomic<bool> isLauncherVisible = false;
    std::atomic<bool> isLauncherBadgeModeActive = false;
    std::atomic<bool> hasHiddenBars = false;
    std::atomic<bool> showsBadges = true;
    // Hint mode's scans begun at a trigger press, and those dropped as no tap.
    std::atomic<int> earlyHintScans = 0;
    std::atomic<int> droppedEarlyHintScans = 0;
};

// Layer services that record what they are asked.
KeyboardLayerServices makeRecordingServices(std::shared_ptr<ServiceCallLog> log,
                                            std::shared_ptr<RecordedAnswers> answers = nullptr);

// The world of a keyboard test: the test environment, a simulated desktop, recording layer
// services and a fresh monitor.
struct KeyboardWorld {
    TestEnvironment env;
    std::shared_ptr<platform::SimulatedDesktop> sim = platform::SimulatedDesktop::make();
    platform::ScopedDesktop desktop{sim};
    std::shared_ptr<ServiceCallLog> log = std::make_shared<ServiceCallLog>();
    std::shared_ptr<RecordedAnswers> answers = std::make_shared<RecordedAnswers>();
    ScopedSlot<KeyboardLayerServices> services{
        std::make_shared<KeyboardLayerServices>(makeRecordingServices(log, answers))};
    std::shared_ptr<GlobalKeyEventMonitor> monitorInstance = GlobalKeyEventMonitor::make();
    ScopedSlot<GlobalKeyEventMonitor> installedMonitor{monitorInstance};
    GlobalKeyEventMonitor& monitor = *monitorInstance;
};

} // namespace tarvello::testing
