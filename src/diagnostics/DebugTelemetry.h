#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tarvello {

// One debug-telemetry event as its callers describe it.
struct DebugTelemetryEvent {
    std::string kind;
    std::string category;
    std::string result;
    std::string code;

    bool operator==(const DebugTelemetryEvent&) const = default;
};

namespace TarvelloDiagnostics {

using DebugTelemetryRecorder = std::function<void(const DebugTelemetryEvent&)>;

// Hands the event to the installed recorder (the diagnostics reporter in the program); nothing
// happens while none is installed. Callers never wait for it.
void recordDebugTelemetry(std::string kind, std::string category, std::string result,
                          std::string code);

// Returns the recorder it replaces; an empty one removes it.
DebugTelemetryRecorder installDebugTelemetryRecorder(DebugTelemetryRecorder recorder);

} // namespace TarvelloDiagnostics

// "domain.code" with every character outside A-Z, a-z, 0-9 and "_.:-" made "_", cut to 64
// characters; "unknown_error" when nothing is left.
std::string makeTelemetryErrorCode(std::string_view domain, std::int64_t code);

} // namespace tarvello
