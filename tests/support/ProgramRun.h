#pragma once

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
};

// Starts a program with exactly these arguments and environment, collects both outputs and
// kills it when it outlives the timeout.
ProgramResult runProgram(const std::string& path, const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& environment,
                         double timeoutSeconds = 30);

} // namespace tarvello::testing
