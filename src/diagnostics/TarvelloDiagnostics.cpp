#include "diagnostics/TarvelloDiagnostics.h"

#include "diagnostics/ActivityEvent.h"
#include "diagnostics/ActivityUpload.h"
#include "diagnostics/DiagnosticsText.h"
#include "diagnostics/MachineDeviceFacts.h"
#include "diagnostics/UncaughtExceptionHook.h"
#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/core/UserDefaults.h"
#include "runtime/MainBundle.h"

#include <algorithm>
#include <cstdlib>

namespace tarvello {

using platform::PropertyArray;
using platform::PropertyDictionary;
using platform::UserDefaults;

namespace {

constexpr const char* markerProcessIdentifierKey = "processIdentifier";
constexpr const char* markerStartTimeKey = "processStartTimeMicroseconds";
constexpr std::size_t maxExceptionNameLength = 64;
constexpr std::size_t signedFrameCount = 6;

std::optional<DiagnosticsSessionOwner> markerOwner(const PropertyDictionary& marker) {
    auto identifier = marker.find(markerProcessIdentifierKey);
    auto started = marker.find(markerStartTimeKey);
    if (identifier == marker.end() || started == marker.end()) {
        return std::nullopt;
    }
    const auto* processIdentifier = identifier->second.get<std::int64_t>();
    const auto* startTime = started->second.get<std::int64_t>();
    if (!processIdentifier || !startTime) {
        return std::nullopt;
    }
    return DiagnosticsSessionOwner{static_cast<std::int32_t>(*processIdentifier), *startTime};
}

// Missing, not an array, or holding anything but dictionaries: empty.
std::vector<PropertyDictionary> readQueue() {
    auto stored = UserDefaults::standard().array(TarvelloDiagnostics::pendingReportsKey);
    std::vector<PropertyDictionary> queue;
    if (!stored) {
        return queue;
    }
    for (const auto& entry : *stored) {
        const auto* report = entry.get<PropertyDictionary>();
        if (!report) {
            return {};
        }
        queue.push_back(*report);
    }
    return queue;
}

void writeQueue(std::vector<PropertyDictionary> queue) {
    auto& defaults = UserDefaults::standard();
    if (queue.size() > TarvelloDiagnostics::maxPendingReports) {
        queue.erase(queue.begin(), queue.end() - static_cast<std::ptrdiff_t>(
                                                     TarvelloDiagnostics::maxPendingReports));
    }
    if (queue.empty()) {
        defaults.removeObject(TarvelloDiagnostics::pendingReportsKey);
    } else {
        defaults.set(TarvelloDiagnostics::pendingReportsKey,
                     PropertyArray(queue.begin(), queue.end()));
    }
    defaults.synchronize();
}

bool removeFirst(std::vector<PropertyDictionary>& entries, const PropertyDictionary& entry) {
    auto found = std::find(entries.begin(), entries.end(), entry);
    if (found == entries.end()) {
        return false;
    }
    entries.erase(found);
    return true;
}

} // namespace

std::shared_ptr<TarvelloDiagnostics> TarvelloDiagnostics::make(Dependencies dependencies) {
    return std::make_shared<TarvelloDiagnostics>(Passkey{}, std::move(dependencies));
}

TarvelloDiagnostics::TarvelloDiagnostics(Passkey, Dependencies dependencies)
    : dependencies_(std::move(dependencies)) {}

TarvelloDiagnostics& TarvelloDiagnostics::shared() {
    return serviceSlot().get();
}

platform::ServiceSlot<TarvelloDiagnostics>& TarvelloDiagnostics::serviceSlot() {
    static platform::ServiceSlot<TarvelloDiagnostics> instance(
        [] { return make(Dependencies::standard()); });
    return instance;
}

void TarvelloDiagnostics::applyReportingPreference() {
    TARVELLO_CHECK_MAIN_THREAD();
    if (!isDiagnosticsReportingEnabled()) {
        forgetEverything();
        return;
    }
    if (!isSessionTrackingEnabled_) {
        reportUncleanExit();
        writeRunningSessionMarker();
        isSessionTrackingEnabled_ = true;
    }
    installExceptionHandlerOnce();
    uploadPendingReports();
}

void TarvelloDiagnostics::forgetEverything() {
    isSessionTrackingEnabled_ = false;
    reportsInFlight_.clear();
    ++uploadGeneration_;
    auto& defaults = UserDefaults::standard();
    defaults.removeObject(runningSessionKey);
    defaults.removeObject(pendingReportsKey);
    defaults.removeObject(debugTelemetryAttemptsKey);
    defaults.synchronize();
}

void TarvelloDiagnostics::reportUncleanExit() {
    auto marker = UserDefaults::standard().dictionary(runningSessionKey);
    if (!marker) {
        return;
    }
    // Another instance that still runs (a restart's new one starts before the old one ends).
    if (auto owner = markerOwner(*marker); owner && dependencies_.isSessionRunning(*owner)) {
        return;
    }
    auto build = marker->find("build");
    const auto* buildText = build == marker->end() ? nullptr : build->second.get<std::string>();
    auto signatureText = "unclean_exit:" + (buildText ? *buildText : std::string());
    TarvelloDiagnosticReport report{
        "unclean_exit", makeDiagnosticReportSignature(signatureText), "", "", {}};
    enqueueReport(report.makeDictionary());
}

void TarvelloDiagnostics::writeRunningSessionMarker() {
    if (!isDiagnosticsReportingEnabled()) {
        return;
    }
    PropertyDictionary marker{
        {"build", infoPlistString("CFBundleVersion").value_or("0")},
        {"app", infoPlistString("CFBundleShortVersionString").value_or("0.0")}};
    if (auto owner = dependencies_.ownSession()) {
        marker[markerProcessIdentifierKey] = std::int64_t{owner->processIdentifier};
        marker[markerStartTimeKey] = owner->startTimeMicroseconds;
    }
    auto& defaults = UserDefaults::standard();
    defaults.set(runningSessionKey, std::move(marker));
    defaults.synchronize();
}

void TarvelloDiagnostics::clearRunningSessionMarker() {
    auto& defaults = UserDefaults::standard();
    auto stored = defaults.object(runningSessionKey);
    if (!stored) {
        return;
    }
    // A marker naming another process belongs to the instance that replaced this one.
    if (const auto* marker = stored->get<PropertyDictionary>()) {
        if (markerOwner(*marker) != dependencies_.ownSession()) {
            return;
        }
    }
    defaults.removeObject(runningSessionKey);
    defaults.synchronize();
}

void TarvelloDiagnostics::installExceptionHandlerOnce() {
    if (didInstallExceptionHandler_) {
        return;
    }
    didInstallExceptionHandler_ = true;
    previousExceptionHandler_ = dependencies_.installExceptionHandler(handleUncaughtException);
}

void TarvelloDiagnostics::handleUncaughtException() {
    shared().recordUncaughtException(describeCurrentException());
    // A terminate handler never returns.
    std::abort();
}

void TarvelloDiagnostics::recordUncaughtException(const UncaughtException& exception) {
    if (isDiagnosticsReportingEnabled()) {
        auto frames = cleanCallStackFrames(exception.callStackLines, maxFrames, maxFrameLength);
        auto name =
            prefixOfScalars(filterTelemetryIdentifier(exception.name), maxExceptionNameLength);
        auto signatureText = "exception:" + name + "\n";
        for (std::size_t index = 0; index < std::min(signedFrameCount, frames.size()); ++index) {
            signatureText += (index == 0 ? "" : "\n") + frames[index];
        }
        TarvelloDiagnosticReport report{"exception", makeDiagnosticReportSignature(signatureText),
                                        "", name, frames};
        enqueueReport(report.makeDictionary());
        UserDefaults::standard().synchronize();
    }
    if (auto previous = previousExceptionHandler_.load()) {
        previous();
    }
}

void TarvelloDiagnostics::enqueueReport(const PropertyDictionary& report) {
    if (!isDiagnosticsReportingEnabled()) {
        return;
    }
    auto queue = readQueue();
    queue.push_back(report);
    writeQueue(std::move(queue));
}

void TarvelloDiagnostics::uploadPendingReports() {
    TARVELLO_CHECK_MAIN_THREAD();
    if (!isDiagnosticsReportingEnabled()) {
        return;
    }
    auto queue = readQueue();
    std::vector<PropertyDictionary> kept;
    std::vector<std::pair<TarvelloDiagnosticReport, PropertyDictionary>> toSend;
    auto alreadyOnTheirWay = reportsInFlight_;
    for (const auto& entry : queue) {
        auto report = TarvelloDiagnosticReport::fromDictionary(entry);
        if (!report) {
            continue;
        }
        kept.push_back(entry);
        if (!removeFirst(alreadyOnTheirWay, entry)) {
            toSend.emplace_back(std::move(*report), entry);
        }
    }
    if (kept.size() != queue.size()) {
        writeQueue(kept);
    }
    std::weak_ptr<TarvelloDiagnostics> weak = weak_from_this();
    auto generation = uploadGeneration_;
    for (const auto& sending : toSend) {
        const auto& entry = sending.second;
        reportsInFlight_.push_back(entry);
        auto finish = [weak, entry, generation](bool success) {
            if (auto self = weak.lock()) {
                self->handleUploadResult(success, entry, generation);
            }
        };
        dependencies_.uploadReport(sending.first, entry, finish,
                                   [finish](const PropertyDictionary&) { finish(false); });
    }
}

void TarvelloDiagnostics::handleUploadResult(bool success, const PropertyDictionary& report,
                                             std::uint64_t generation) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (generation != uploadGeneration_ || !removeFirst(reportsInFlight_, report) ||
        !isDiagnosticsReportingEnabled()) {
        return;
    }
    auto queue = readQueue();
    bool wasStored = removeFirst(queue, report);
    if (success) {
        if (wasStored) {
            writeQueue(std::move(queue));
        }
        return;
    }
    // Tried again at the next pass, behind the reports that have not failed yet.
    queue.push_back(report);
    writeQueue(std::move(queue));
}

void TarvelloDiagnostics::recordDebugTelemetry(const DebugTelemetryEvent& event) {
    if (!isDiagnosticsReportingEnabled()) {
        return;
    }
    if (!platform::MainQueue::isMainThread()) {
        std::weak_ptr<TarvelloDiagnostics> weak = weak_from_this();
        platform::MainQueue::async([weak, event] {
            if (auto self = weak.lock()) {
                self->recordDebugTelemetry(event);
            }
        });
        return;
    }
    auto identifier = [](const std::string& text) {
        return prefixOfScalars(filterTelemetryIdentifier(text), maxTelemetryFieldLength);
    };
    TarvelloDebugTelemetryReport report{
        identifier(event.kind),
        identifier(event.category),
        identifier(event.result),
        prefixOfScalars(filterTelemetryCode(event.code), maxTelemetryFieldLength),
        {}};
    // Checked before the machine is read: an event without a name is never sent.
    if (report.kind.empty() || report.category.empty() || report.result.empty()) {
        return;
    }
    report.device = makeDeviceSnapshot(dependencies_.readDeviceFacts());
    if (shouldSendDebugTelemetry(report.throttleKey())) {
        dependencies_.uploadDebugTelemetry(report.makeDictionary());
    }
}

bool TarvelloDiagnostics::shouldSendDebugTelemetry(const std::string& throttleKey) {
    auto& defaults = UserDefaults::standard();
    auto now = platform::Clock::current().now().unixTime();
    PropertyDictionary attempts;
    for (const auto& [key, value] :
         defaults.dictionary(debugTelemetryAttemptsKey).value_or(PropertyDictionary{})) {
        auto time = UserDefaults::doubleValue(value);
        if (!time) {
            attempts.clear();
            break;
        }
        // A time ahead of the clock (set back since) would silence the event until it passes.
        if (*time >= now - debugTelemetryAttemptRetention && *time <= now) {
            attempts[key] = *time;
        }
    }
    auto previous = attempts.find(throttleKey);
    bool send = previous == attempts.end() ||
                now - *previous->second.get<double>() >= minimumDebugTelemetryInterval;
    if (send) {
        attempts[throttleKey] = now;
    }
    defaults.set(debugTelemetryAttemptsKey, std::move(attempts));
    return send;
}

TarvelloDiagnostics::DebugTelemetryRecorder TarvelloDiagnostics::sharedDebugTelemetryRecorder() {
    return [](const DebugTelemetryEvent& event) { shared().recordDebugTelemetry(event); };
}

TarvelloDiagnostics::Dependencies TarvelloDiagnostics::Dependencies::standard() {
    return {installTerminateHandler,
            currentProcessSession,
            isProcessSessionRunning,
            [](const TarvelloDiagnosticReport& report, const PropertyDictionary& stored,
               ReportCompletion completion, ReportRequeue requeue) {
                uploadDiagnosticReport(report, stored, std::move(completion), std::move(requeue));
            },
            tarvello::readDeviceFacts,
            uploadDebugTelemetryReport};
}

} // namespace tarvello
