#pragma once

#include "diagnostics/TarvelloDiagnosticReport.h"
#include "platform/core/PropertyValue.h"

#include <nlohmann/json.hpp>

#include <functional>

namespace tarvello {

inline constexpr const char* activityEndpointPath = "/v1/activity";

// The report as a diagnostic event carries it: "kind" and "signature" always, the rest only
// when they say something.
nlohmann::json diagnosticReportObject(const TarvelloDiagnosticReport& report);

// Sends a crash report as a signed "diagnostic" event to the reporting server, only over the
// pinned transport. Returns at once. `completion` hears success (a 2xx answer) or failure once,
// on the main queue; when no event can be built it is not called, and `enqueueReport` gets the
// stored dictionary back instead. Nothing at all happens while reporting is off.
void uploadDiagnosticReport(const TarvelloDiagnosticReport& report,
                            const platform::PropertyDictionary& storedDictionary,
                            std::function<void(bool success)> completion,
                            std::function<void(const platform::PropertyDictionary&)> enqueueReport);

// Sends a debug telemetry report (its dictionary form) as a signed "debug" event; the outcome
// is not used.
void uploadDebugTelemetryReport(const nlohmann::json& report);

} // namespace tarvello
