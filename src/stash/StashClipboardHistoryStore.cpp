#include "stash/StashClipboardHistoryStore.h"

#include "foundation/BudgetSelection.h"
#include "foundation/TarvelloSettingsFeatures.h"
#include "foundation/TarvelloSettingsKeys.h"
#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/desktop/Pasteboard.h"
#include "stash/StashItemFactory.h"

#include <algorithm>

namespace tarvello {

namespace {

double currentUptime() {
    return platform::Clock::current().uptime();
}

} // namespace

std::shared_ptr<StashClipboardHistoryStore> StashClipboardHistoryStore::make() {
    auto store = std::make_shared<StashClipboardHistoryStore>(Passkey{});
    store->observedChangeCount_ = platform::Pasteboard::general().changeCount();
    return store;
}

StashClipboardHistoryStore& StashClipboardHistoryStore::shared() {
    return serviceSlot().get();
}

platform::ServiceSlot<StashClipboardHistoryStore>& StashClipboardHistoryStore::serviceSlot() {
    static platform::ServiceSlot<StashClipboardHistoryStore> instance(
        [] { return StashClipboardHistoryStore::make(); });
    return instance;
}

void StashClipboardHistoryStore::startCoreRuntime() {
    TARVELLO_CHECK_MAIN_THREAD();
    isMonitoringRequested_ = true;
    observeStashEnabledSetting();
    applyRunRule();
}

void StashClipboardHistoryStore::stopCoreRuntime() {
    TARVELLO_CHECK_MAIN_THREAD();
    isMonitoringRequested_ = false;
    removeSettingsObserver();
    stopMonitoring();
}

void StashClipboardHistoryStore::setRuntimeActive(bool active) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (active == isRuntimeActive_) {
        return;
    }
    isRuntimeActive_ = active;
    applyRunRule();
}

void StashClipboardHistoryStore::applyRunRule() {
    TARVELLO_CHECK_MAIN_THREAD();
    if (isMonitoringRequested_ && isRuntimeActive_ && TarvelloSettings::isStashEnabled()) {
        startMonitoring();
    } else {
        stopMonitoring();
    }
}

void StashClipboardHistoryStore::observeStashEnabledSetting() {
    TARVELLO_CHECK_MAIN_THREAD();
    if (settingsObserver_) {
        return;
    }
    std::weak_ptr<StashClipboardHistoryStore> weak = weak_from_this();
    settingsObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
        tarvelloStashEnabledDidChange, nullptr, platform::DispatchQueue::main(),
        [weak](const platform::Notification&) {
            if (auto self = weak.lock()) {
                self->applyRunRule();
            }
        });
}

void StashClipboardHistoryStore::removeSettingsObserver() {
    TARVELLO_CHECK_MAIN_THREAD();
    settingsObserver_.reset();
}

void StashClipboardHistoryStore::startMonitoring() {
    TARVELLO_CHECK_MAIN_THREAD();
    if (isMonitoring_) {
        return;
    }
    auto& pasteboard = platform::Pasteboard::general();
    auto changeCount = pasteboard.changeCount();
    auto previousChangeCount = std::exchange(observedChangeCount_, changeCount);
    if (!hasCapturedInitialPasteboard_ || changeCount != previousChangeCount) {
        // The very first capture credits nobody: whoever is in front now need not have copied.
        merge(makeStashItemsFromPasteboard(pasteboard, hasCapturedInitialPasteboard_, true));
        hasCapturedInitialPasteboard_ = true;
    }
    activePollingUntilUptime_ = currentUptime() + fastPollingWindow;
    isMonitoring_ = true;
    observePasteboardChanges();
    schedule(fastPollInterval, fastPollLeeway);
}

void StashClipboardHistoryStore::observePasteboardChanges() {
    auto& pasteboard = platform::Pasteboard::general();
    if (pasteboardObserver_ || !pasteboard.announcesChanges()) {
        return;
    }
    std::weak_ptr<StashClipboardHistoryStore> weak = weak_from_this();
    // On the main queue, in a turn of its own: the writer of the change may still be at work.
    pasteboardObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
        platform::pasteboardChangeCountDidChange,
        static_cast<const platform::Pasteboard*>(&pasteboard), platform::DispatchQueue::main(),
        [weak](const platform::Notification&) {
            if (auto self = weak.lock(); self && self->isMonitoring_) {
                self->tick();
            }
        });
}

void StashClipboardHistoryStore::stopMonitoring() {
    TARVELLO_CHECK_MAIN_THREAD();
    if (pollTimer_) {
        pollTimer_->cancel();
        pollTimer_.reset();
    }
    pasteboardObserver_.reset();
    isMonitoring_ = false;
    scheduledPollInterval_.reset();
}

bool StashClipboardHistoryStore::pollPasteboard() {
    TARVELLO_CHECK_MAIN_THREAD();
    // The detail panel polls too; with the Stash off nothing may be taken from the clipboard.
    if (!TarvelloSettings::isStashEnabled()) {
        return false;
    }
    auto& pasteboard = platform::Pasteboard::general();
    auto changeCount = pasteboard.changeCount();
    if (changeCount == observedChangeCount_) {
        return false;
    }
    observedChangeCount_ = changeCount;
    auto uptime = currentUptime();
    activePollingUntilUptime_ = uptime + fastPollingWindow;
    updateSchedule(uptime);
    auto captured = makeStashItemsFromPasteboard(pasteboard, true, false);
    bool capturedAny = !captured.empty();
    merge(std::move(captured));
    return capturedAny;
}

void StashClipboardHistoryStore::tick() {
    pollPasteboard();
    updateSchedule(currentUptime());
}

void StashClipboardHistoryStore::schedule(double interval, double leeway) {
    if (!isMonitoring_ || scheduledPollInterval_ == interval) {
        return;
    }
    scheduledPollInterval_ = interval;
    if (pollTimer_) {
        pollTimer_->cancel();
        pollTimer_.reset();
    }
    // The slow poll would only find what the announcement tells at once.
    if (interval == slowPollInterval && pasteboardObserver_) {
        return;
    }
    std::weak_ptr<StashClipboardHistoryStore> weak = weak_from_this();
    pollTimer_ = platform::RepeatingTimer::schedule(platform::DispatchQueue::main(), interval,
                                                    interval, leeway, [weak] {
                                                        if (auto self = weak.lock()) {
                                                            self->tick();
                                                        }
                                                    });
}

void StashClipboardHistoryStore::updateSchedule(double uptime) {
    bool isFast = uptime < activePollingUntilUptime_;
    schedule(isFast ? fastPollInterval : slowPollInterval,
             isFast ? fastPollLeeway : slowPollLeeway);
}

void StashClipboardHistoryStore::merge(std::vector<StashItem> captured) {
    if (captured.empty()) {
        return;
    }
    auto merged = items_;
    for (auto entry = captured.rbegin(); entry != captured.rend(); ++entry) {
        auto existing = std::find_if(merged.begin(), merged.end(), [&](const StashItem& item) {
            return item.payload == entry->payload;
        });
        if (existing == merged.end()) {
            merged.insert(merged.begin(), std::move(*entry));
            continue;
        }
        // The same content copied again from the same application keeps its identity.
        auto kept = existing->sourceApplication == entry->sourceApplication ? std::move(*existing)
                                                                            : std::move(*entry);
        merged.erase(existing);
        merged.insert(merged.begin(), std::move(kept));
    }
    std::vector<StashItem> kept;
    for (auto index :
         selectNewestItemsWithinBudget(estimatedByteCounts(merged), StashItemLimits::maximumItems,
                                       StashItemLimits::maximumBytes)) {
        kept.push_back(std::move(merged[index]));
    }
    if (kept == items_) {
        return;
    }
    items_ = std::move(kept);
    platform::NotificationCenter::defaultCenter().post(TarvelloStashClipboardHistoryItemsDidChange,
                                                       this);
}

} // namespace tarvello
