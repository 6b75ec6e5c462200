#pragma once

#include "platform/core/InMemoryApplicationAppearance.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/ProcessInfo.h"
#include "platform/core/TestScheduler.h"
#include "platform/core/UserDefaults.h"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tarvello::testing {

// Collects every log line while alive instead of printing it.
class LogCapture final {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string>
    lines(platform::Log::Stream stream = platform::Log::Stream::standardOutput) const;
    bool contains(std::string_view fragment,
                  platform::Log::Stream stream = platform::Log::Stream::standardOutput) const;
    void clear();

private:
    struct Captured {
        std::mutex mutex;
        std::vector<std::pair<platform::Log::Stream, std::string>> lines;
    };
    std::shared_ptr<Captured> captured_;
    platform::Log::Sink previous_;
};

// Everything a model test needs installed for its duration: the test scheduler (virtual time),
// a fake process (environment and arguments), a fresh default notification centre, an empty
// in-memory standard user-defaults domain, an in-memory application appearance (light system)
// and a log capture. Puts the previous services back on destruction.
class TestEnvironment final {
public:
    TestEnvironment();
    TestEnvironment(const TestEnvironment&) = delete;
    TestEnvironment& operator=(const TestEnvironment&) = delete;

    platform::TestScheduler& scheduler() { return *scheduler_; }
    platform::FakeProcessInfo& process() { return *process_; }
    platform::NotificationCenter& notifications() { return *notifications_; }
    platform::UserDefaults& defaults() { return *defaults_; }
    platform::InMemoryApplicationAppearance& appearance() { return *appearance_; }
    LogCapture& log() { return log_; }

private:
    std::shared_ptr<platform::TestScheduler> scheduler_;
    std::shared_ptr<platform::FakeProcessInfo> process_;
    std::shared_ptr<platform::NotificationCenter> notifications_;
    std::shared_ptr<platform::UserDefaults> defaults_;
    std::shared_ptr<platform::InMemoryApplicationAppearance> appearance_;
    platform::ScopedServiceOverride<platform::Scheduler> installedScheduler_;
    platform::ScopedServiceOverride<platform::ProcessInfo> installedProcess_;
    platform::ScopedServiceOverride<platform::NotificationCenter> installedNotifications_;
    platform::ScopedServiceOverride<platform::UserDefaults> installedDefaults_;
    platform::ScopedServiceOverride<platform::ApplicationAppearance> installedAppearance_;
    LogCapture log_;
};

} // namespace tarvello::testing
