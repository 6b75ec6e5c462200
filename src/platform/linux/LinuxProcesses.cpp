#include "platform/linux/LinuxProcesses.h"

#include "platform/linux/LinuxSystemFiles.h"

#include <limits.h>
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

std::uint64_t processClockTicksPerSecond() {
    long ticks = ::sysconf(_SC_CLK_TCK);
    return ticks > 0 ? static_cast<std::uint64_t>(ticks) : 100;
}

} // namespace tarvello::platform
