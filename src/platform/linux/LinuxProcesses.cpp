#include "platform/linux/LinuxProcesses.h"

#include "platform/linux/LinuxSystemFiles.h"

#include <limits.h>
#include <sstream>
#include <unistd.h>

namespace tarvello::platform {

namespace {

std::string processPath(LinuxSystemFileReader& files, std::int32_t pid, std::string_view file) {
    return files.path("/proc/" + std::to_string(pid) + "/" + std::string(file));
}

std::optional<std::int64_t> parseSigned(std::string_view word) {
    bool negative = !word.empty() && word.front() == '-';
    auto magnitude = parseUnsigned(negative ? word.substr(1) : word);
    if (!magnitude || *magnitude > static_cast<std::uint64_t>(INT64_MAX)) {
        return std::nullopt;
    }
    auto value = static_cast<std::int64_t>(*magnitude);
    return negative ? -value : value;
}

} // namespace

std::optional<LinuxProcessStat> parseProcessStat(std::string_view text) {
    auto open = text.find('(');
    auto close = text.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
        return std::nullopt;
    }
    // After the name: state (field 3), ..., utime (14), stime (15), ..., num_threads (20), ...,
    // starttime (22), ..., rss (24): the words at these places after the name.
    constexpr std::size_t userWord = 11, systemWord = 12, threadsWord = 17, startWord = 19,
                          residentWord = 21;
    std::string_view words[residentWord + 1];
    auto rest = text.substr(close + 1);
    for (auto& word : words) {
        word = takeWord(rest);
        if (word.empty()) {
            return std::nullopt;
        }
    }
    auto user = parseUnsigned(words[userWord]);
    auto system = parseUnsigned(words[systemWord]);
    auto threads = parseSigned(words[threadsWord]);
    auto resident = parseSigned(words[residentWord]);
    auto started = parseUnsigned(words[startWord]);
    if (!user || !system || !threads || !resident || !started) {
        return std::nullopt;
    }
    return LinuxProcessStat{std::string(text.substr(open + 1, close - open - 1)),
                            *user,
                            *system,
                            *threads,
                            *resident,
                            *started};
}

std::vector<std::int32_t> listProcessIdentifiers(LinuxSystemFileReader& files) {
    std::vector<std::int32_t> identifiers;
    auto entries = files.list(files.path("/proc"));
    if (!entries) {
        return identifiers;
    }
    for (const auto& entry : *entries) {
        auto number = parseUnsigned(entry.name);
        if (number && *number <= INT32_MAX) {
            identifiers.push_back(static_cast<std::int32_t>(*number));
        }
    }
    return identifiers;
}

std::string processFolder(LinuxSystemFileReader& files, std::int32_t pid) {
    return files.path("/proc/" + std::to_string(pid));
}

std::optional<LinuxProcessStat> readProcessStat(LinuxSystemFileReader& files, std::int32_t pid) {
    auto text = files.readKeptInFolder(processFolder(files, pid), "stat");
    return text ? parseProcessStat(*text) : std::nullopt;
}

std::optional<LinuxProcessIO> readProcessIO(LinuxSystemFileReader& files, std::int32_t pid) {
    auto text = files.readKeptInFolder(processFolder(files, pid), "io");
    if (!text) {
        return std::nullopt;
    }
    std::optional<std::uint64_t> read, written;
    forEachLine(*text, [&](std::string_view line) {
        auto name = takeWord(line);
        auto value = takeWord(line);
        if (value.empty() || !takeWord(line).empty()) {
            return;
        }
        if (name == "read_bytes:") {
            read = parseUnsigned(value);
        } else if (name == "write_bytes:") {
            written = parseUnsigned(value);
        }
    });
    if (!read || !written) {
        return std::nullopt;
    }
    return LinuxProcessIO{*read, *written};
}

std::optional<std::string> readExecutablePath(LinuxSystemFileReader& files, std::int32_t pid) {
    char buffer[1024];
    auto path = processPath(files, pid, "exe");
    auto length = ::readlink(path.c_str(), buffer, sizeof(buffer));
    if (length < 1 || static_cast<std::size_t>(length) >= sizeof(buffer)) {
        return std::nullopt;
    }
    std::string target(buffer, static_cast<std::size_t>(length));
    // A program replaced on disk while it runs still is that installation.
    constexpr std::string_view deleted = " (deleted)";
    if (target.ends_with(deleted)) {
        target.resize(target.size() - deleted.size());
    }
    return target;
}

std::optional<std::string> readFirstArgument(LinuxSystemFileReader& files, std::int32_t pid) {
    auto text = files.read(processPath(files, pid, "cmdline"));
    if (!text || text->empty()) {
        return std::nullopt;
    }
    auto first = text->substr(0, text->find('\0'));
    return first.empty() ? std::nullopt : std::optional(first);
}

std::optional<std::uint32_t> parseProcessEffectiveUser(std::string_view status) {
    constexpr std::string_view label = "Uid:";
    for (std::size_t start = 0; start < status.size();) {
        auto end = status.find('\n', start);
        auto line = status.substr(start, end == std::string_view::npos ? end : end - start);
        start = end == std::string_view::npos ? status.size() : end + 1;
        if (!line.starts_with(label)) {
            continue;
        }
        std::istringstream numbers{std::string(line.substr(label.size()))};
        std::uint64_t real = 0;
        std::uint64_t effective = 0;
        if (!(numbers >> real >> effective) || effective > 0xFFFFFFFFu) {
            return std::nullopt;
        }
        return static_cast<std::uint32_t>(effective);
    }
    return std::nullopt;
}

std::string processEnvironmentSession(std::string_view environment) {
    std::optional<std::string_view> display;
    std::optional<std::string_view> wayland;
    std::optional<std::string_view> bus;
    for (std::size_t start = 0; start < environment.size();) {
        auto end = environment.find('\0', start);
        auto entry = environment.substr(start, end == std::string_view::npos ? end : end - start);
        start = end == std::string_view::npos ? environment.size() : end + 1;
        auto equals = entry.find('=');
        if (equals == std::string_view::npos || equals + 1 == entry.size()) {
            continue;
        }
        auto name = entry.substr(0, equals);
        auto value = entry.substr(equals + 1);
        if (name == "DISPLAY") {
            display = value;
        } else if (name == "WAYLAND_DISPLAY") {
            wayland = value;
        } else if (name == "DBUS_SESSION_BUS_ADDRESS") {
            bus = value;
        }
    }
    if (display) {
        // ":0" and ":0.0" are one display; only the screen differs.
        auto colon = display->rfind(':');
        auto dot = display->find('.', colon == std::string_view::npos ? 0 : colon);
        return std::string(colon == std::string_view::npos ? *display : display->substr(0, dot));
    }
    if (wayland) {
        return "wayland " + std::string(*wayland);
    }
    return bus ? "bus " + std::string(*bus) : std::string();
}

std::optional<ProcessOwner> readProcessOwner(LinuxSystemFileReader& files, std::int32_t pid) {
    auto status = files.read(processPath(files, pid, "status"));
    auto user = status ? parseProcessEffectiveUser(*status) : std::nullopt;
    if (!user) {
        return std::nullopt;
    }
    auto environment = files.read(processPath(files, pid, "environ"));
    return ProcessOwner{*user, environment ? std::optional(processEnvironmentSession(*environment))
                                           : std::nullopt};
}

std::uint64_t processClockTicksPerSecond() {
    long ticks = ::sysconf(_SC_CLK_TCK);
    return ticks > 0 ? static_cast<std::uint64_t>(ticks) : 100;
}

} // namespace tarvello::platform
