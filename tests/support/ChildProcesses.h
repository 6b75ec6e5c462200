#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tarvello::testing {

using SteadyClock = std::chrono::steady_clock;

// Waits for the descriptor to be readable, at most until the deadline.
bool readable(int descriptor, SteadyClock::time_point deadline);
// What a child writes to the descriptor up to its first newline, or up to its end.
std::optional<std::string> readLine(int descriptor, SteadyClock::time_point deadline);
// Waits for a child of ours to end and collects it: its status, or none once the deadline
// passes first.
std::optional<int> waitForEnd(int pid, SteadyClock::time_point deadline);
// SIGTERM, then SIGKILL if it has not ended after 10 s.
void stopProcess(int pid);
// The state letter of a process ("T": stopped, "Z": ended, not collected); none once it is gone.
// A process may end while it is read: no text then, not an exception.
std::optional<char> processState(int pid);
// Starts a program with exactly this environment, its standard output on `outputDescriptor`
// (else the log) and its standard error appended to the log file, in a process group of its
// own. It dies with the test program. Its process identifier, or none.
std::optional<int> spawnChild(const std::string& program, const std::vector<std::string>& arguments,
                              int outputDescriptor,
                              const std::map<std::string, std::string>& environment,
                              const std::string& logPath);

} // namespace tarvello::testing
