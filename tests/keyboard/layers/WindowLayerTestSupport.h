#pragma once

#include "ScrollModeTestSupport.h"

#include "keyboard/layers/HintApplicationRules.h"
#include "keyboard/layers/WindowCommandController.h"
#include "platform/desktop/FileViewer.h"
#include "platform/desktop/ImageEncoding.h"
#include "platform/desktop/KeyCodes.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvello::testing {

// The guide as scroll mode drives it: every request, and the hides.
struct RecordingCommandGuide final : KeyboardLayerServices::CommandGuide {
    void show(const KeyboardLayerServices::CommandGuideRequest& request) override {
        CommandGuide::show(request);
        shows.push_back(request);
    }
    void hide() override {
        CommandGuide::hide();
        ++hides;
    }
    std::vector<KeyboardLayerServices::CommandGuideRequest> shows;
    int hides = 0;
};

// A PNG of a few bytes: the picture itself is not what these tests look at.
struct StubPNGEncoder final : platform::PNGEncoder {
    std::optional<std::string> encodePNG(const platform::CapturedImage&) override {
        return std::string("\x89PNG");
    }
};

// Scroll mode on the reader of `ScrollWorld` with the real window-command layer, a recording
// guide, the simulated capture and file viewer. The reader ("com.example.reader") counts as an
// application that needs "AXEnhancedUserInterface" off in the window layer.
struct WindowLayerWorld {
    explicit WindowLayerWorld(std::function<void(platform::ApplicationSetup&)> customise = {},
                              platform::DesktopRect windowFrame = {100, 100, 800, 600},
                              std::vector<platform::ElementSetup> windowChildren = {});
    ~WindowLayerWorld();

    // Scroll mode, then "w" pressed and released, the preparation done.
    void enterWindowLayer();
    void key(std::string characters, std::uint16_t keyCode, bool shift = false,
             bool repeat = false);
    void settle() { world.settle(); }
    platform::SimulatedDesktop& sim() { return *world.sim; }
    ScrollModeController& controller() { return world.controller; }
    int beeps() const { return world.neighbours->beeps; }
    std::optional<platform::DesktopRect> window() const {
        return world.sim->windowBounds(ScrollWorld::window);
    }
    // The writes of "AXEnhancedUserInterface" so far, as the values sent.
    std::vector<bool> enhancedInterfaceWrites() const;

    platform::ScopedServiceOverride<HintApplicationRules> installedRules{
        std::make_shared<HintApplicationRules>(std::vector<HintApplicationRules::Rule>{
            {"com.example.reader", HintApplicationRules::Kind::enhancedInterface}})};
    ScrollWorld world;
    std::shared_ptr<WindowCommandController> commands = std::make_shared<WindowCommandController>();
    platform::ScopedServiceOverride<WindowCommandController> installedCommands{commands};
    std::shared_ptr<RecordingCommandGuide> guide = std::make_shared<RecordingCommandGuide>();
    platform::ScopedServiceOverride<platform::FileViewer> installedFileViewer{
        world.sim->fileViewer()};
    platform::ScopedServiceOverride<platform::WindowCapture> installedCapture{
        world.sim->windowCapture()};
    platform::ScopedServiceOverride<platform::PNGEncoder> installedEncoder{
        std::make_shared<StubPNGEncoder>()};
};

} // namespace tarvello::testing
