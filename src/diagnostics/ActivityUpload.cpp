#include "diagnostics/ActivityUpload.h"

#include "diagnostics/ActivityEvent.h"
#include "diagnostics/TarvelloPinnedURLSession.h"
#include "platform/core/DispatchQueue.h"
#include "platform/fs/URL.h"
#include "runtime/MainBundle.h"

#include <optional>

namespace tarvello {

using namespace platform;

namespace {

constexpr double activityRequestTimeout = 8;

using Outcome = std::function<void(bool success)>;

std::optional<std::string> encoded(const nlohmann::json& event) {
    try {
        return event.dump();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

std::optional<URL> activityEndpoint() {
    auto base = infoPlistString("QVReportingServerURL");
    auto baseURL = base ? URL::parse(*base) : std::nullopt;
    return baseURL ? makeActivityEndpointURL(*baseURL, activityEndpointPath) : std::nullopt;
}

// False when the request cannot be sent at all; otherwise the outcome arrives on the main queue.
bool sendActivity(std::string body, Outcome outcome) {
    auto endpoint = activityEndpoint();
    auto transport = TarvelloPinnedURLSession::shared();
    // Never in the clear, and never to a server whose keys are not pinned.
    if (!endpoint || !transport->isPinnedHTTPSURL(*endpoint)) {
        return false;
    }
    HttpRequest request;
    request.url = endpoint->absoluteString();
    request.method = "POST";
    request.setValue("Content-Type", "application/json");
    request.setValue("Accept", "application/json");
    request.timeoutInterval = activityRequestTimeout;
    request.body = bytesFromText(body);
    auto session = transport->acquireSession();
    session
        ->dataTask(std::move(request),
                   [transport, session, outcome = std::move(outcome)](
                       const std::optional<HttpResponse>& response, const Bytes&,
                       const std::optional<UrlError>& error) {
                       transport->releaseSession(session);
                       bool success = !error && response && response->statusCode >= 200 &&
                                      response->statusCode <= 299;
                       MainQueue::async([outcome, success] { outcome(success); });
                   })
        ->resume();
    return true;
}

} // namespace

nlohmann::json diagnosticReportObject(const TarvelloDiagnosticReport& report) {
    nlohmann::json object = {{"kind", report.kind}, {"signature", report.signature}};
    if (!report.errorCode.empty()) {
        object["errorCode"] = report.errorCode;
    }
    if (!report.exceptionName.empty()) {
        object["exceptionName"] = report.exceptionName;
    }
    if (!report.frames.empty()) {
        object["frames"] = report.frames;
    }
    return object;
}

void uploadDiagnosticReport(const TarvelloDiagnosticReport& report,
                            const PropertyDictionary& storedDictionary,
                            std::function<void(bool success)> completion,
                            std::function<void(const PropertyDictionary&)> enqueueReport) {
    if (!isDiagnosticsReportingEnabled()) {
        return;
    }
    auto requeue = [&] {
        if (isDiagnosticsReportingEnabled() && enqueueReport) {
            enqueueReport(storedDictionary);
        }
    };
    auto event = makeSignedActivityEvent("diagnostic");
    if (!event) {
        requeue();
        return;
    }
    (*event)["diagnostic"] = diagnosticReportObject(report);
    auto body = encoded(*event);
    if (!body) {
        requeue();
        return;
    }
    Outcome outcome = [completion = std::move(completion)](bool success) {
        if (completion) {
            completion(success);
        }
    };
    if (!sendActivity(std::move(*body), outcome)) {
        MainQueue::async([outcome] { outcome(false); });
    }
}

void uploadDebugTelemetryReport(const nlohmann::json& report) {
    if (!isDiagnosticsReportingEnabled()) {
        return;
    }
    auto event = makeSignedActivityEvent("debug");
    if (!event) {
        return;
    }
    (*event)["debug"] = report;
    if (auto body = encoded(*event)) {
        sendActivity(std::move(*body), [](bool) {});
    }
}

} // namespace tarvello
