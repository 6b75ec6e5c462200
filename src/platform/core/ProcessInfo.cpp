#include "platform/core/ProcessInfo.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <sys/utsname.h>
#include <unistd.h>

extern char** environ;

namespace tarvello::platform {

namespace {

std::mutex argumentsMutex;
std::vector<std::string> recordedArguments;

std::optional<double> readBootTime() {
    std::ifstream stat("/proc/stat");
    std::string key;
    while (stat >> key) {
        if (key == "btime") {
            double seconds = 0;
            if (stat >> seconds) {
                return seconds;
            }
            return std::nullopt;
        }
        stat.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    return std::nullopt;
}

} // namespace

ProcessInfo& ProcessInfo::current() {
    return serviceSlot().get();
}

ServiceSlot<ProcessInfo>& ProcessInfo::serviceSlot() {
    static ServiceSlot<ProcessInfo> instance([] { return std::make_shared<SystemProcessInfo>(); });
    return instance;
}

void ProcessInfo::recordArguments(int argc, const char* const* argv) {
    std::lock_guard lock(argumentsMutex);
    recordedArguments.assign(argv, argv + argc);
}

std::optional<std::string> SystemProcessInfo::environmentValue(std::string_view name) const {
    std::string key(name);
    if (const char* value = std::getenv(key.c_str())) {
        return std::string(value);
    }
    return std::nullopt;
}

std::map<std::string, std::string> SystemProcessInfo::environment() const {
    std::map<std::string, std::string> result;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string_view text(*entry);
        auto equals = text.find('=');
        if (equals != std::string_view::npos) {
            result.emplace(text.substr(0, equals), text.substr(equals + 1));
        }
    }
    return result;
}

std::vector<std::string> SystemProcessInfo::arguments() const {
    std::lock_guard lock(argumentsMutex);
    return recordedArguments;
}

int SystemProcessInfo::processIdentifier() const {
    return static_cast<int>(getpid());
}

std::optional<Date> SystemProcessInfo::startTime() const {
    std::ifstream statFile("/proc/self/stat");
    std::string content((std::istreambuf_iterator<char>(statFile)), {});
    // The command name may hold spaces and parentheses: fields resume after the last ')'.
    auto close = content.rfind(')');
    auto bootTime = readBootTime();
    if (close == std::string::npos || !bootTime) {
        return std::nullopt;
    }
    std::istringstream fields(content.substr(close + 2));
    std::string field;
    // After the name, the state is field 3 and the start time field 22.
    for (int index = 3; index <= 22 && fields >> field; ++index) {
        if (index == 22) {
            auto ticksPerSecond = sysconf(_SC_CLK_TCK);
            double ticks = std::strtod(field.c_str(), nullptr);
            return Date::fromUnixTime(*bootTime + ticks / static_cast<double>(ticksPerSecond));
        }
    }
    return std::nullopt;
}

std::optional<std::string> FakeProcessInfo::environmentValue(std::string_view name) const {
    std::lock_guard lock(mutex_);
    auto it = environment_.find(std::string(name));
    if (it == environment_.end()) {
        return std::nullopt;
    }
    return it->second;
}

std::map<std::string, std::string> FakeProcessInfo::environment() const {
    std::lock_guard lock(mutex_);
    return environment_;
}

std::vector<std::string> FakeProcessInfo::arguments() const {
    std::lock_guard lock(mutex_);
    return arguments_;
}

void FakeProcessInfo::setEnvironment(std::map<std::string, std::string> environment) {
    std::lock_guard lock(mutex_);
    environment_ = std::move(environment);
}

void FakeProcessInfo::setEnvironmentValue(const std::string& name,
                                          std::optional<std::string> value) {
    std::lock_guard lock(mutex_);
    if (value) {
        environment_[name] = *value;
    } else {
        environment_.erase(name);
    }
}

void FakeProcessInfo::setArguments(std::vector<std::string> arguments) {
    std::lock_guard lock(mutex_);
    arguments_ = std::move(arguments);
}

std::optional<std::string> ProcessInfo::kernelRelease() {
    utsname name{};
    if (::uname(&name) != 0) {
        return std::nullopt;
    }
    return std::string(name.release);
}

} // namespace tarvello::platform
