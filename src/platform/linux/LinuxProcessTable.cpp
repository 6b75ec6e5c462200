#include "platform/linux/LinuxProcessTable.h"

#include "platform/linux/LinuxKernelStatistics.h"

#include <limits>
#include <signal.h>

namespace tarvello::platform {

std::optional<ProcessStartTime> processStartTime(std::int64_t bootSeconds, std::uint64_t startTicks,
                                                 std::uint64_t ticksPerSecond) {
    constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (ticksPerSecond == 0 || bootSeconds < 0) {
        return std::nullopt;
    }
    auto sinceBoot = startTicks / ticksPerSecond;
    if (sinceBoot > largest - static_cast<std::uint64_t>(bootSeconds)) {
        return std::nullopt;
    }
    // The remainder is below ticksPerSecond, so this product stays far from overflow for any
    // real tick rate; the check keeps an absurd one from wrapping.
    auto remainder = startTicks % ticksPerSecond;
    if (remainder > std::numeric_limits<std::uint64_t>::max() / 1'000'000) {
        return std::nullopt;
    }
    return ProcessStartTime{bootSeconds + static_cast<std::int64_t>(sinceBoot),
                            static_cast<std::int64_t>(remainder * 1'000'000 / ticksPerSecond)};
}

LinuxProcessTable::LinuxProcessTable(std::string root, std::uint64_t ticksPerSecond)
    : files_(std::move(root)), ticksPerSecond_(ticksPerSecond) {}

std::optional<std::vector<std::int32_t>> LinuxProcessTable::processIdentifiers() {
    std::lock_guard lock(mutex_);
    if (!files_.list(files_.path("/proc"))) {
        return std::nullopt;
    }
    return listProcessIdentifiers(files_);
}

std::optional<std::int64_t> LinuxProcessTable::bootTime() {
    if (!bootTime_) {
        if (auto statistics = readKernelStatistics(files_)) {
            bootTime_ = statistics->bootTime;
        }
    }
    return bootTime_;
}

std::optional<ProcessStartTime> LinuxProcessTable::startTime(std::int32_t processIdentifier) {
    std::lock_guard lock(mutex_);
    if (processIdentifier <= 0) {
        return std::nullopt;
    }
    auto boot = bootTime();
    auto stat = readProcessStat(files_, processIdentifier);
    if (!boot || !stat) {
        return std::nullopt;
    }
    return processStartTime(*boot, stat->startTimeTicks, ticksPerSecond_);
}

std::optional<std::string> LinuxProcessTable::executablePath(std::int32_t processIdentifier) {
    std::lock_guard lock(mutex_);
    if (processIdentifier <= 0) {
        return std::nullopt;
    }
    return readExecutablePath(files_, processIdentifier);
}

std::optional<ProcessOwner> LinuxProcessTable::owner(std::int32_t processIdentifier) {
    std::lock_guard lock(mutex_);
    if (processIdentifier <= 0) {
        return std::nullopt;
    }
    return readProcessOwner(files_, processIdentifier);
}

bool LinuxProcessTable::sendSignal(std::int32_t processIdentifier, int signal) {
    std::lock_guard lock(mutex_);
    // A fixture tree names no real process.
    if (processIdentifier <= 0 || files_.root() != "/") {
        return false;
    }
    return ::kill(processIdentifier, signal) == 0;
}

} // namespace tarvello::platform
