#pragma once

#include <string>

namespace tarvello::platform {

// Lets one thread cut short other threads' waits for a bus. The D-Bus library waits its own
// 25 s for a bus that takes a connection and never speaks, and nothing interrupts that wait.
class DBusWaitCancel final {
public:
    DBusWaitCancel();
    ~DBusWaitCancel();
    DBusWaitCancel(const DBusWaitCancel&) = delete;
    DBusWaitCancel& operator=(const DBusWaitCancel&) = delete;

    // Ends every wait under way and every one to come, at once.
    void cancel();
    // Readable once cancelled; -1 when none could be made (waits then run to their end).
    int descriptor() const { return descriptor_; }

private:
    int descriptor_ = -1;
};

enum class DBusBusAnswer {
    answers,
    silent,      // it took the connection and said nothing in time, or the wait was cancelled
    unreachable, // nothing listens there, or it hung up
    unknown,     // an address this probe does not reach itself: only the library can tell
};

// Opens a connection of its own to the bus at `address` (the first of its entries that takes
// it) and asks it to authenticate; any answer within `seconds` counts. Only Unix socket
// addresses are probed.
DBusBusAnswer probeBus(const std::string& address, double seconds, const DBusWaitCancel& cancel);

} // namespace tarvello::platform
