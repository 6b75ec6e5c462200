#pragma once

#include <csignal>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tarvello::testing {

struct ProgramResult {
    int exitCode = -1;
    std::string standardOutput;
    std::string standardError;
    bool timedOut = false;
    // The program was still running when `stopWhen` first held, and was stopped then.
    bool stoppedWhenReady = false;
};

// Asked after every read of the program's output and at least every 100 ms.
using ProgramReadiness = std::function<bool(const ProgramResult& soFar)>;

// Starts a program with exactly these arguments and environment, collects both outputs and
// kills it when it outlives the timeout. With `stopWhen`, it gets `stopSignal` as soon as that
// holds, so a test waits for what it checks rather than for a fixed time a loaded machine may
// need; after any other signal than SIGKILL the program's own end is awaited (within the
// timeout) and its exit code kept.
ProgramResult runProgram(const std::string& path, const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& environment,
                         double timeoutSeconds = 30, const ProgramReadiness& stopWhen = {},
                         int stopSignal = SIGKILL);

} // namespace tarvello::testing
