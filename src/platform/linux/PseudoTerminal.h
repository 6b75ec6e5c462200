#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvello::platform {

// A child running under a pseudo-terminal of its own; the parent reads the controlling side.
struct PseudoTerminalChild {
    std::int32_t processIdentifier = 0;
    int fileDescriptor = -1;
};

// Runs `path` with exactly `arguments` (the first being the program's name) and this process's
// environment; the terminal is the child's standard input, output and error. A child whose
// program cannot be run ends at once with status 127. None when no child could be made.
std::optional<PseudoTerminalChild> startInPseudoTerminal(const std::string& path,
                                                         const std::vector<std::string>& arguments);

struct DescriptorRead {
    enum class Outcome { data, interrupted, ended, failed };
    Outcome outcome = Outcome::failed;
    std::size_t count = 0;
};
// One read of at most `size` bytes; blocks until something arrives.
DescriptorRead readDescriptor(int fileDescriptor, char* buffer, std::size_t size);
void closeDescriptor(int fileDescriptor);

void signalProcess(std::int32_t processIdentifier, int signal);

// One wait for a child of this process; a reaped child's exit status (or 128 + the signal that
// ended it) goes to `status` when given.
enum class ChildWait { reaped, running, interrupted, gone };
ChildWait waitForChild(std::int32_t processIdentifier, bool blocking, int* status = nullptr);

void sleepMicroseconds(std::uint32_t microseconds);

} // namespace tarvello::platform
