#pragma once

#include "platform/core/ProcessLauncher.h"

namespace tarvello::platform {

// Starts programs detached through the toolkit, which reports an executable that fails to start.
class QtProcessLauncher final : public ProcessLauncher {
public:
    Result launchDetached(const std::string& executable,
                          const std::vector<std::string>& arguments) override;
    std::optional<std::string> currentExecutablePath() const override {
        return resolveCurrentExecutablePath();
    }
};

} // namespace tarvello::platform
