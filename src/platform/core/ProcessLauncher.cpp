#include "platform/core/ProcessLauncher.h"

#include <filesystem>
#include <system_error>

namespace tarvello::platform {

namespace {

class RefusingProcessLauncher final : public ProcessLauncher {
public:
    Result launchDetached(const std::string&, const std::vector<std::string>&) override {
        return {false, "no process launcher is installed"};
    }
    std::optional<std::string> currentExecutablePath() const override {
        return resolveCurrentExecutablePath();
    }
};

} // namespace

ProcessLauncher& ProcessLauncher::current() {
    return serviceSlot().get();
}

ServiceSlot<ProcessLauncher>& ProcessLauncher::serviceSlot() {
    static ServiceSlot<ProcessLauncher> slot(
        [] { return std::make_shared<RefusingProcessLauncher>(); });
    return slot;
}

std::optional<std::string> resolveCurrentExecutablePath() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    // A replaced or removed executable reads as "<path> (deleted)" and cannot start again.
    if (error || path.empty() || !std::filesystem::is_regular_file(path, error)) {
        return std::nullopt;
    }
    return path.string();
}

ProcessLauncher::Result
RecordingProcessLauncher::launchDetached(const std::string& executable,
                                         const std::vector<std::string>& arguments) {
    launches.push_back({executable, arguments});
    if (failure) {
        return {false, *failure};
    }
    return {true, {}};
}

} // namespace tarvello::platform
