#include "support/TestEnvironment.h"

#include <algorithm>
#include <cstdlib>

namespace tarvello::testing {

using platform::Log;

LogCapture::LogCapture() : captured_(std::make_shared<Captured>()) {
    previous_ = Log::setSink([captured = captured_](Log::Stream stream, std::string_view text) {
        std::lock_guard lock(captured->mutex);
        captured->lines.emplace_back(stream, std::string(text));
    });
}

LogCapture::~LogCapture() {
    Log::setSink(std::move(previous_));
}

std::vector<std::string> LogCapture::lines(Log::Stream stream) const {
    std::lock_guard lock(captured_->mutex);
    std::vector<std::string> result;
    for (const auto& [lineStream, text] : captured_->lines) {
        if (lineStream == stream) {
            result.push_back(text);
        }
    }
    return result;
}

bool LogCapture::contains(std::string_view fragment, Log::Stream stream) const {
    auto all = lines(stream);
    return std::any_of(all.begin(), all.end(), [&](const std::string& line) {
        return line.find(fragment) != std::string::npos;
    });
}

void LogCapture::clear() {
    std::lock_guard lock(captured_->mutex);
    captured_->lines.clear();
}

TestEnvironment::TestEnvironment()
    : scheduler_(platform::TestScheduler::make()),
      process_(std::make_shared<platform::FakeProcessInfo>()),
      notifications_(std::make_shared<platform::NotificationCenter>()),
      defaults_(platform::UserDefaults::makeInMemory()),
      appearance_(std::make_shared<platform::InMemoryApplicationAppearance>()),
      installedScheduler_(scheduler_), installedProcess_(process_),
      installedNotifications_(notifications_), installedDefaults_(defaults_),
      installedAppearance_(appearance_) {
    // Code that finds the user's folders reads this process's environment, which starts empty:
    // without these it would fall back to the real home of the password database. ctest points
    // them at the build's test home (docs/test-environment.md).
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
        if (const char* value = std::getenv(name)) {
            process_->setEnvironmentValue(name, value);
        }
    }
}

} // namespace tarvello::testing
