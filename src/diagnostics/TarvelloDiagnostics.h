#pragma once

#include "diagnostics/TarvelloDebugTelemetryReport.h"
#include "diagnostics/TarvelloDiagnosticReport.h"
#include "platform/core/PropertyValue.h"
#include "platform/core/ServiceSlot.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvello {

// One debug-telemetry event as its callers describe it.
struct DebugTelemetryEvent {
    std::string kind;
    std::string category;
    std::string result;
    std::string code;

    bool operator==(const DebugTelemetryEvent&) const = default;
};

// What the handler learns of an exception nothing caught.
struct UncaughtException {
    std::string name;
    std::vector<std::string> callStackLines;
};

// The process a running-session marker belongs to: a reused process identifier never passes
// for the process that held it before.
struct DiagnosticsSessionOwner {
    std::int32_t processIdentifier = 0;
    // Seconds since 1970 times 1,000,000 plus the microseconds.
    std::int64_t startTimeMicroseconds = 0;

    bool operator==(const DiagnosticsSessionOwner&) const = default;
};

// The opt-in crash and failure reporting of the process. Nothing is recorded or sent while
// `TarvelloDiagnosticsReportingEnabled` is off. Main thread, except the exception path and
// `recordDebugTelemetry`, which may be called from any thread.
class TarvelloDiagnostics final : public std::enable_shared_from_this<TarvelloDiagnostics> {
    struct Passkey {};

public:
    static constexpr const char* runningSessionKey = "QVDiagnosticsRunningSession";
    static constexpr const char* pendingReportsKey = "QVDiagnosticsPendingReports";
    static constexpr const char* debugTelemetryAttemptsKey = "QVDebugTelemetryAttemptTimestamps";
    static constexpr std::size_t maxPendingReports = 20;
    static constexpr std::size_t maxFrames = 12;
    static constexpr std::size_t maxFrameLength = 200;
    static constexpr double minimumDebugTelemetryInterval = 21600;
    static constexpr double debugTelemetryAttemptRetention = 604800;
    static constexpr std::size_t maxTelemetryFieldLength = 64;

    // The platform's handler for exceptions nothing caught.
    using ExceptionHandler = void (*)();
    using ReportCompletion = std::function<void(bool success)>;
    using ReportRequeue = std::function<void(const platform::PropertyDictionary&)>;
    using DebugTelemetryRecorder = std::function<void(const DebugTelemetryEvent&)>;

    struct Dependencies {
        // Puts the handler in place and returns the one it replaced (possibly none).
        std::function<ExceptionHandler(ExceptionHandler)> installExceptionHandler;
        // This process; none when the process table cannot say.
        std::function<std::optional<DiagnosticsSessionOwner>()> ownSession;
        std::function<bool(const DiagnosticsSessionOwner&)> isSessionRunning;
        // The completion comes on the main queue; the requeue instead of it when no event
        // could be built.
        std::function<void(const TarvelloDiagnosticReport&, const platform::PropertyDictionary&,
                           ReportCompletion, ReportRequeue)>
            uploadReport;
        // Read on the main thread for every debug event that passes the filters.
        std::function<DeviceFacts()> readDeviceFacts;
        std::function<void(const nlohmann::json&)> uploadDebugTelemetry;

        // The process's terminate handler, the kernel's process table and the signed uploads.
        static Dependencies standard();
    };

    TarvelloDiagnostics(Passkey, Dependencies dependencies);
    static std::shared_ptr<TarvelloDiagnostics> make(Dependencies dependencies);
    static TarvelloDiagnostics& shared();
    static platform::ServiceSlot<TarvelloDiagnostics>& serviceSlot();

    // Brings the marker, the handler and the queue in line with the setting.
    void applyReportingPreference();
    // Removes the marker when it is this process's own; another instance's stays.
    void clearRunningSessionMarker();

    // The terminate handler: records the exception on its own thread, then chains.
    static void handleUncaughtException();
    void recordUncaughtException(const UncaughtException& exception);

    void enqueueReport(const platform::PropertyDictionary& report);
    // Sends every stored report not already on its way. A report leaves the stored queue only
    // once its upload succeeded, so a report in flight survives the end of the process.
    void uploadPendingReports();

    // Sends the event at most once every six hours per distinct event and machine. Any thread:
    // the work happens on the main queue.
    void recordDebugTelemetry(const DebugTelemetryEvent& event);
    // Records the attempt when the answer is yes.
    bool shouldSendDebugTelemetry(const std::string& throttleKey);

    // Hands an event of a caller anywhere in the program to the installed recorder; nothing
    // happens while none is installed. Any thread; callers never wait for it.
    static void recordDebugTelemetry(std::string kind, std::string category, std::string result,
                                     std::string code);
    // Returns the recorder it replaces; an empty one removes it.
    static DebugTelemetryRecorder installDebugTelemetryRecorder(DebugTelemetryRecorder recorder);
    // The recorder the program installs: the shared instance's `recordDebugTelemetry`.
    static DebugTelemetryRecorder sharedDebugTelemetryRecorder();

    bool isSessionTrackingEnabled() const { return isSessionTrackingEnabled_; }
    bool didInstallExceptionHandler() const { return didInstallExceptionHandler_; }

private:
    void reportUncleanExit();
    void writeRunningSessionMarker();
    void installExceptionHandlerOnce();
    void forgetEverything();
    void handleUploadResult(bool success, const platform::PropertyDictionary& report,
                            std::uint64_t generation);

    Dependencies dependencies_;
    std::atomic<ExceptionHandler> previousExceptionHandler_{nullptr};
    bool didInstallExceptionHandler_ = false;
    bool isSessionTrackingEnabled_ = false;
    // Reports handed to an upload whose completion has not come back yet.
    std::vector<platform::PropertyDictionary> reportsInFlight_;
    // Raised when reporting goes off: completions of earlier uploads change nothing then.
    std::uint64_t uploadGeneration_ = 0;
};

} // namespace tarvello
