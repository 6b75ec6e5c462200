#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tarvello::platform {

// The program's log lines: "[Component] message" on standard output, a few lines to the system
// log, and the runtime guard's line on standard error. Tests capture them with LogCapture.
struct Log {
    enum class Stream { standardOutput, standardError, systemLog };
    using Sink = std::function<void(Stream, std::string_view)>;

    static void line(std::string_view text);
    static void component(std::string_view component, std::string_view message);
    static void standardError(std::string_view text);
    static void system(std::string_view text);

    // Replaces the output for every stream; an empty sink restores the real outputs.
    static Sink setSink(Sink sink);

    // How many lines were written to any stream since the program began, so that a watcher can
    // tell whether something happened since it last looked without hearing every line.
    static std::uint64_t linesWritten();
};

} // namespace tarvello::platform
