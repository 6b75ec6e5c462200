#pragma once

#include "platform/core/Date.h"
#include "platform/text/GregorianCalendar.h"

#include <atomic>
#include <memory>

namespace tarvello::platform {

// What the store knows of the desktop's calendar service, read and told from any thread, and
// the program's clock and calendar as the service's client reads them.
class CalendarServiceStatus final {
public:
    // `poster` is the object of the change notifications.
    explicit CalendarServiceStatus(const void* poster) : poster_(poster) {}

    // The registry is on the bus and no call has outlived its timeout since the last one that
    // answered.
    bool isAnswering() const { return registryPresent_.load() && !stalled_.load(); }
    bool isRegistryPresent() const { return registryPresent_.load(); }
    // False when it was so already.
    bool setRegistryPresent(bool present) { return registryPresent_.exchange(present) != present; }
    // A call outlived its timeout, or one answered again.
    void markStalled();
    void answered();
    // Readers are told to read again (once for changes close together).
    void postChanged();

    Date now() const;
    GregorianCalendar localCalendar() const;

private:
    const void* poster_;
    std::atomic<bool> registryPresent_{false};
    std::atomic<bool> stalled_{false};
    std::shared_ptr<std::atomic<bool>> postPending_ = std::make_shared<std::atomic<bool>>(false);
};

} // namespace tarvello::platform
