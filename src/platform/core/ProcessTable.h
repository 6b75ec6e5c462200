#pragma once

#include "platform/core/ServiceSlot.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvello::platform {

// When the kernel says a process started: seconds since 1970 and the microseconds within.
struct ProcessStartTime {
    std::int64_t seconds = 0;
    std::int64_t microseconds = 0;

    bool operator==(const ProcessStartTime&) const = default;
};

// Who runs a process: the user it acts as, and the desktop session it was started in (its display,
// else its Wayland display, else its session bus; "" when it names none). The session is none
// when the process's environment cannot be read, which the kernel allows only for one's own
// processes.
struct ProcessOwner {
    std::uint32_t userIdentifier = 0;
    std::optional<std::string> session = std::string();

    bool operator==(const ProcessOwner&) const = default;
};

// The processes of the machine as the kernel lists them. Any thread. The program reads /proc;
// tests script a table. A process may end between two calls, so every answer may be missing.
class ProcessTable {
public:
    virtual ~ProcessTable() = default;

    // In the kernel's order; none when the list cannot be read.
    virtual std::optional<std::vector<std::int32_t>> processIdentifiers() = 0;
    virtual std::optional<ProcessStartTime> startTime(std::int32_t processIdentifier) = 0;
    // The executable's path as the kernel reports it, at most 1,024 bytes.
    virtual std::optional<std::string> executablePath(std::int32_t processIdentifier) = 0;
    // None when the process is gone or its user cannot be read.
    virtual std::optional<ProcessOwner> owner(std::int32_t /*processIdentifier*/) {
        return std::nullopt;
    }
    // False when the process cannot be signalled.
    virtual bool sendSignal(std::int32_t processIdentifier, int signal) = 0;

    static ProcessTable& current();
    // Empty until the program installs the kernel's table.
    static ServiceSlot<ProcessTable>& serviceSlot();
};

} // namespace tarvello::platform
