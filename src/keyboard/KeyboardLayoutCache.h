#pragma once

#include "platform/core/NotificationCenter.h"
#include "platform/core/ServiceSlot.h"
#include "platform/desktop/InputSources.h"

#include <memory>
#include <mutex>

namespace tarvello {

// The key layout of the current keyboard layout, so that the event-tap thread turns key codes
// into characters without asking the input sources per key. Readers copy the pointer under
// the lock and translate on their copy.
class KeyboardLayoutCache final : public std::enable_shared_from_this<KeyboardLayoutCache> {
public:
    static KeyboardLayoutCache& shared() { return serviceSlot().get(); }
    static platform::ServiceSlot<KeyboardLayoutCache>& serviceSlot();

    // Any thread (off the main thread it continues on the next main turn): refreshes, and on
    // the first start observes input-source changes.
    void startObserving();
    // Main thread: reads the current layout; none when there is no layout.
    void refresh();
    platform::KeyboardLayoutPtr layoutDataSnapshot() const;
    bool isObserving() const;

private:
    void startObservingOnMain();

    mutable std::mutex lock_;
    platform::KeyboardLayoutPtr layoutData_;
    bool isObserving_ = false;
    platform::ObserverToken observer_;
};

} // namespace tarvello
