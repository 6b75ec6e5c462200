#pragma once

#include "platform/core/NotificationCenter.h"
#include "platform/core/RepeatingTimer.h"
#include "platform/core/ServiceSlot.h"
#include "stash/StashItem.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tarvello {

inline constexpr const char* TarvelloStashClipboardHistoryItemsDidChange =
    "TarvelloStashClipboardHistoryItemsDidChange";

// What the user copied in any application, newest first, at most 24 entries and 64 MiB, in
// memory only. Polls the general pasteboard's change count on the main queue: every 0.75 s for
// 30 s after a change or a start, every 3 s after that. A pasteboard that announces its changes
// is not polled after those 30 s: its announcement ticks instead, so an idle desktop wakes
// nobody. It runs while the shell asks for it, the Stash is on and the machine and session are
// awake. Main thread.
class StashClipboardHistoryStore final
    : public std::enable_shared_from_this<StashClipboardHistoryStore> {
    struct Passkey {};

public:
    static constexpr double fastPollInterval = 0.75;
    static constexpr double slowPollInterval = 3;
    static constexpr double fastPollingWindow = 30;
    static constexpr double fastPollLeeway = 0.2;
    static constexpr double slowPollLeeway = 1;

    // Reads the general pasteboard's change count as the one last seen.
    static std::shared_ptr<StashClipboardHistoryStore> make();
    explicit StashClipboardHistoryStore(Passkey) {}

    static StashClipboardHistoryStore& shared();
    static platform::ServiceSlot<StashClipboardHistoryStore>& serviceSlot();

    const std::vector<StashItem>& items() const { return items_; }

    // The shell's start and stop of its core runtime: registers (or removes) the settings
    // observer and applies the run rule.
    void startCoreRuntime();
    void stopCoreRuntime();

    bool isMonitoringRequested() const { return isMonitoringRequested_; }
    void setMonitoringRequested(bool requested) { isMonitoringRequested_ = requested; }
    // True while the system and the screens are awake and the login session is active.
    void setRuntimeActive(bool active);
    bool isRuntimeActive() const { return isRuntimeActive_; }
    // Starts or stops monitoring as the run rule says.
    void applyRunRule();

    void observeStashEnabledSetting();
    void removeSettingsObserver();
    void startMonitoring();
    void stopMonitoring();
    // Checks the general pasteboard now; true when new entries were captured. Takes nothing
    // while the Stash is off.
    bool pollPasteboard();

    bool isMonitoring() const { return isMonitoring_; }
    // Whether a timer ticks now; none while an announcing pasteboard is waited for.
    bool hasPollTimer() const { return pollTimer_ != nullptr; }
    std::optional<double> scheduledPollInterval() const { return scheduledPollInterval_; }
    std::int64_t observedChangeCount() const { return observedChangeCount_; }
    bool hasCapturedInitialPasteboard() const { return hasCapturedInitialPasteboard_; }
    double activePollingUntilUptime() const { return activePollingUntilUptime_; }

private:
    void tick();
    void observePasteboardChanges();
    void schedule(double interval, double leeway);
    void updateSchedule(double uptime);
    void merge(std::vector<StashItem> captured);

    std::vector<StashItem> items_;
    bool isMonitoring_ = false;
    std::shared_ptr<platform::RepeatingTimer> pollTimer_;
    platform::ObserverToken settingsObserver_;
    platform::ObserverToken pasteboardObserver_; // while monitoring an announcing pasteboard
    bool isMonitoringRequested_ = false;
    bool isRuntimeActive_ = true;
    std::int64_t observedChangeCount_ = 0;
    bool hasCapturedInitialPasteboard_ = false;
    double activePollingUntilUptime_ = 0;
    std::optional<double> scheduledPollInterval_;
};

} // namespace tarvello
