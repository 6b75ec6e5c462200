#pragma once

#include <string>
#include <vector>

namespace tarvello {

// One crash report: an uncaught exception or a run that ended without a clean termination.
struct TarvelloDiagnosticReport {
    std::string kind;
    std::string signature;
    std::string errorCode;
    std::string exceptionName;
    std::vector<std::string> frames;

    bool operator==(const TarvelloDiagnosticReport&) const = default;
};

} // namespace tarvello
