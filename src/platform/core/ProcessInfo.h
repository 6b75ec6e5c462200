#pragma once

#include "platform/core/Date.h"
#include "platform/core/ServiceSlot.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvello::platform {

// The process's environment, arguments and identity. Every read sees the current values.
class ProcessInfo {
public:
    virtual ~ProcessInfo() = default;

    virtual std::optional<std::string> environmentValue(std::string_view name) const = 0;
    virtual std::map<std::string, std::string> environment() const = 0;
    virtual std::vector<std::string> arguments() const = 0;
    virtual int processIdentifier() const = 0;
    virtual std::optional<Date> startTime() const = 0;

    static ProcessInfo& current();
    static ServiceSlot<ProcessInfo>& serviceSlot();
    // Records the command line of the running program (called once from main).
    static void recordArguments(int argc, const char* const* argv);
    // The running kernel's release text ("6.1.0-18-amd64"); none when it cannot be asked.
    static std::optional<std::string> kernelRelease();
};

class SystemProcessInfo final : public ProcessInfo {
public:
    std::optional<std::string> environmentValue(std::string_view name) const override;
    std::map<std::string, std::string> environment() const override;
    std::vector<std::string> arguments() const override;
    int processIdentifier() const override;
    std::optional<Date> startTime() const override;
};

// A process description a test fills in.
class FakeProcessInfo final : public ProcessInfo {
public:
    std::optional<std::string> environmentValue(std::string_view name) const override;
    std::map<std::string, std::string> environment() const override;
    std::vector<std::string> arguments() const override;
    int processIdentifier() const override { return processIdentifier_; }
    std::optional<Date> startTime() const override { return startTime_; }

    void setEnvironment(std::map<std::string, std::string> environment);
    void setEnvironmentValue(const std::string& name, std::optional<std::string> value);
    void setArguments(std::vector<std::string> arguments);
    void setProcessIdentifier(int identifier) { processIdentifier_ = identifier; }
    void setStartTime(std::optional<Date> date) { startTime_ = date; }

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::string> environment_;
    std::vector<std::string> arguments_{"tarvello"};
    int processIdentifier_ = 4242;
    std::optional<Date> startTime_;
};

} // namespace tarvello::platform
