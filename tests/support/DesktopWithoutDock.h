#pragma once

#include "platform/desktop/Desktop.h"
#include "platform/desktop/DockService.h"

#include <memory>
#include <string>

namespace tarvello::testing {

// Another desktop (the simulated one, say) with the Dock a desktop such as Linux never has.
class DesktopWithoutDock final : public platform::Desktop {
public:
    explicit DesktopWithoutDock(std::shared_ptr<platform::Desktop> inner)
        : inner_(std::move(inner)) {}

    platform::Accessibility& accessibility() override { return inner_->accessibility(); }
    platform::WindowServer& windowServer() override { return inner_->windowServer(); }
    platform::Workspace& workspace() override { return inner_->workspace(); }
    platform::DockService& dock() override { return dock_; }
    platform::InputSources& inputSources() override { return inner_->inputSources(); }
    platform::EventTaps& eventTaps() override { return inner_->eventTaps(); }
    platform::EventPoster& eventPoster() override { return inner_->eventPoster(); }
    platform::NotificationCenter& distributedNotificationCenter() override {
        return inner_->distributedNotificationCenter();
    }
    std::shared_ptr<platform::UserDefaults>
    systemPreferenceDomain(const std::string& name) override {
        return inner_->systemPreferenceDomain(name);
    }

private:
    struct AbsentDock final : platform::DockService {
        platform::DockOrientationAndPinning orientationAndPinning() override { return {}; }
        void setOrientationAndPinning(platform::DockOrientationAndPinning) override {}
        bool isAutoHideEnabled() override { return false; }
        void setAutoHideEnabled(bool) override {}
        void sendNotification(const std::string&) override {}
        std::optional<int> dockProcessIdentifier() override { return std::nullopt; }
        bool isAbsentByDesign() const override { return true; }
    };

    std::shared_ptr<platform::Desktop> inner_;
    AbsentDock dock_;
};

} // namespace tarvello::testing
