#pragma once

#include "MainBundleScope.h"

#include "diagnostics/ActivityEvent.h"
#include "diagnostics/TarvelloDiagnostics.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <set>

namespace tarvello::testing {

using platform::PropertyArray;
using platform::PropertyDictionary;
using platform::PropertyValue;

inline int previousHandlerCalls = 0;
inline void previousHandler() {
    ++previousHandlerCalls;
}

inline const DiagnosticsSessionOwner ownSession{4242, 1'700'000'000'000'000};

struct Upload {
    TarvelloDiagnosticReport report;
    PropertyDictionary stored;
    TarvelloDiagnostics::ReportCompletion completion;
    TarvelloDiagnostics::ReportRequeue requeue;
};

inline PropertyDictionary storedReport(const std::string& signature) {
    return TarvelloDiagnosticReport{"exception", signature, "", "Name", {"0 frame"}}
        .makeDictionary();
}

// A diagnostics instance whose handler installation, process table, machine and uploads are
// the test's; reporting is off until a test turns it on.
class DiagnosticsFixture : public ::testing::Test {
protected:
    DiagnosticsFixture() {
        previousHandlerCalls = 0;
        TarvelloDiagnostics::Dependencies dependencies;
        dependencies.installExceptionHandler = [this](TarvelloDiagnostics::ExceptionHandler h) {
            installed.push_back(h);
            return &previousHandler;
        };
        dependencies.ownSession = [] { return std::optional(ownSession); };
        dependencies.isSessionRunning = [this](const DiagnosticsSessionOwner& owner) {
            return running.count({owner.processIdentifier, owner.startTimeMicroseconds}) > 0;
        };
        dependencies.uploadReport = [this](const TarvelloDiagnosticReport& report,
                                           const PropertyDictionary& stored,
                                           TarvelloDiagnostics::ReportCompletion completion,
                                           TarvelloDiagnostics::ReportRequeue requeue) {
            uploads.push_back({report, stored, std::move(completion), std::move(requeue)});
        };
        dependencies.readDeviceFacts = [this] {
            ++deviceReads;
            return facts;
        };
        dependencies.uploadDebugTelemetry = [this](const nlohmann::json& report) {
            telemetry.push_back(report);
        };
        diagnostics = TarvelloDiagnostics::make(std::move(dependencies));
    }

    void setReporting(bool enabled) { env.defaults().set(diagnosticsReportingEnabledKey, enabled); }
    void turn(bool enabled) {
        setReporting(enabled);
        diagnostics->applyReportingPreference();
    }
    PropertyArray queue() {
        return env.defaults()
            .array(TarvelloDiagnostics::pendingReportsKey)
            .value_or(PropertyArray{});
    }
    std::vector<std::string> queuedSignatures() {
        std::vector<std::string> signatures;
        for (const auto& entry : queue()) {
            signatures.push_back(
                *entry.get<PropertyDictionary>()->at("signature").get<std::string>());
        }
        return signatures;
    }
    void setQueue(const std::vector<PropertyDictionary>& entries) {
        env.defaults().set(TarvelloDiagnostics::pendingReportsKey,
                           PropertyArray(entries.begin(), entries.end()));
    }

    TestEnvironment env;
    MainBundleScope bundle{{{"CFBundleVersion", "812"}, {"CFBundleShortVersionString", "3.1"}}};
    std::vector<TarvelloDiagnostics::ExceptionHandler> installed;
    std::set<std::pair<std::int32_t, std::int64_t>> running;
    std::vector<Upload> uploads;
    DeviceFacts facts;
    int deviceReads = 0;
    std::vector<nlohmann::json> telemetry;
    std::shared_ptr<TarvelloDiagnostics> diagnostics;
};

} // namespace tarvello::testing
