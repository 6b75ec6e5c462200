#pragma once

#include "platform/core/ProcessTable.h"
#include "platform/linux/LinuxProcesses.h"
#include "platform/linux/LinuxSystemFileReader.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace tarvello::platform {

// Start seconds and microseconds from the boot time and the start ticks of /proc/<pid>/stat;
// none when the sum does not fit.
std::optional<ProcessStartTime> processStartTime(std::int64_t bootSeconds, std::uint64_t startTicks,
                                                 std::uint64_t ticksPerSecond);

// The processes under <root>/proc: identifiers from the numbered folders, start times from the
// boot time of /proc/stat and /proc/<pid>/stat, executables from /proc/<pid>/exe. Signals go to
// the kernel only for the real root. Any thread.
class LinuxProcessTable final : public ProcessTable {
public:
    explicit LinuxProcessTable(std::string root = "/",
                               std::uint64_t ticksPerSecond = processClockTicksPerSecond());

    std::optional<std::vector<std::int32_t>> processIdentifiers() override;
    std::optional<ProcessStartTime> startTime(std::int32_t processIdentifier) override;
    std::optional<std::string> executablePath(std::int32_t processIdentifier) override;
    std::optional<ProcessOwner> owner(std::int32_t processIdentifier) override;
    bool sendSignal(std::int32_t processIdentifier, int signal) override;

private:
    std::optional<std::int64_t> bootTime();

    std::mutex mutex_;
    LinuxSystemFileReader files_;
    std::uint64_t ticksPerSecond_;
    std::optional<std::int64_t> bootTime_;
};

} // namespace tarvello::platform
