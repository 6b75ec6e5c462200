#pragma once

#include "launcher/catalog/LauncherApplicationSource.h"

#include <string>
#include <vector>

namespace tarvello {

// The installed applications of a Linux desktop: its shown desktop entries, each one standing
// for a bundle (its file for the path, its id for the identifier). Gathering ends at once.
class DesktopEntryApplicationSource final : public LauncherApplicationSource {
public:
    void start(const std::vector<std::string>& scopes,
               std::function<void()> didFinishGathering) override;
    bool isStarted() const override { return isStarted_; }
    bool isGathering() const override { return false; }
    void stopLiveUpdates() override {}
    void stop() override { isStarted_ = false; }
    std::vector<std::string> resultURLs() const override { return resultURLs_; }
    std::vector<LauncherApplicationItem>
    validatedApplicationItems(const std::vector<std::string>& urls) override;

private:
    bool isStarted_ = false;
    std::vector<std::string> resultURLs_;
};

} // namespace tarvello
