#include "clock/ClockDetailStoreSupport.h"

#include "diagnostics/DebugTelemetry.h"

#include <string>

namespace tarvello::clockdetail {

namespace {

constexpr const char* permissionErrorKind = "permission_error";

void recordOnMain(std::string category, std::string result, std::string code) {
    platform::MainQueue::async(
        [category = std::move(category), result = std::move(result), code = std::move(code)] {
            TarvelloDiagnostics::recordDebugTelemetry(permissionErrorKind, category, result, code);
        });
}

} // namespace

const char* telemetryCategory(platform::CalendarEntityType type) {
    return type == platform::CalendarEntityType::event ? "calendar" : "reminder";
}

void recordPermissionTelemetry(const char* category, std::int64_t status) {
    namespace Status = platform::CalendarAuthorizationStatus;
    switch (status) {
    case Status::restricted:
        recordOnMain(category, "restricted", "authorization_restricted");
        break;
    case Status::denied:
        recordOnMain(category, "denied", "authorization_denied");
        break;
    case Status::writeOnly:
        recordOnMain(category, "restricted", "write_only_access");
        break;
    default:
        break;
    }
}

void recordPromptFailureTelemetry(const char* category, const platform::CalendarStoreError& error) {
    recordOnMain(category, "prompt_failed", makeTelemetryErrorCode(error.domain, error.code));
}

} // namespace tarvello::clockdetail
