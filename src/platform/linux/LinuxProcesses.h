#pragma once

#include "platform/core/ProcessTable.h"
#include "platform/linux/LinuxSystemFileReader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvello::platform {

// What one read of /proc/<pid>/stat tells of a process.
struct LinuxProcessStat {
    std::string name; // the kernel's name, cut to 15 bytes (comm)
    std::uint64_t userTicks = 0;
    std::uint64_t systemTicks = 0;
    std::int64_t threadCount = 0;
    std::int64_t residentPages = 0;
    // Since boot, in clock ticks.
    std::uint64_t startTimeTicks = 0;

    bool operator==(const LinuxProcessStat&) const = default;
};

// The name lies between the first "(" and the last ")", so a name holding ") (" still parses.
std::optional<LinuxProcessStat> parseProcessStat(std::string_view text);

// <root>/proc/<pid>, the folder the readers below read in.
std::string processFolder(LinuxSystemFileReader& files, std::int32_t pid);

// The numbered folders of <root>/proc in listing order.
std::vector<std::int32_t> listProcessIdentifiers(LinuxSystemFileReader& files);
std::optional<LinuxProcessStat> readProcessStat(LinuxSystemFileReader& files, std::int32_t pid);

// read_bytes and write_bytes of /proc/<pid>/io: none for another user's process.
struct LinuxProcessIO {
    std::uint64_t readBytes = 0;
    std::uint64_t writtenBytes = 0;
};
std::optional<LinuxProcessIO> readProcessIO(LinuxSystemFileReader& files, std::int32_t pid);

// The target of /proc/<pid>/exe, at most 1,024 bytes; none when it cannot be read.
std::optional<std::string> readExecutablePath(LinuxSystemFileReader& files, std::int32_t pid);
// The first argument of /proc/<pid>/cmdline; none when empty or unreadable.
std::optional<std::string> readFirstArgument(LinuxSystemFileReader& files, std::int32_t pid);

// The effective user of /proc/<pid>/status (its "Uid:" line's second number).
std::optional<std::uint32_t> parseProcessEffectiveUser(std::string_view status);
// The desktop session a process environment (NUL-separated NAME=value) names: DISPLAY without
// its screen number, else "wayland " and WAYLAND_DISPLAY, else "bus " and
// DBUS_SESSION_BUS_ADDRESS; "" when it names none.
std::string processEnvironmentSession(std::string_view environment);
// Its user from /proc/<pid>/status and its session from /proc/<pid>/environ; none when the
// status cannot be read, no session when the environment cannot be.
std::optional<ProcessOwner> readProcessOwner(LinuxSystemFileReader& files, std::int32_t pid);

// Clock ticks per second of the times in /proc/<pid>/stat.
std::uint64_t processClockTicksPerSecond();

} // namespace tarvello::platform
