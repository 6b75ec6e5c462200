#include "ScrollModeTestSupport.h"

#include "foundation/TarvelloSettingsKeyboard.h"
#include "platform/core/DispatchQueue.h"
#include "support/TestPaths.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace tarvello::testing {

namespace {

using Log = std::shared_ptr<ScrollNeighbours>;

struct Workspace final : KeyboardLayerServices::Workspace {
    explicit Workspace(Log log) : log(std::move(log)) {}
    bool showBadges() override {
        log->calls.push_back("workspace.showBadges");
        return log->showsBadges;
    }
    ScrollModeIndicatorPresentation scrollModeIndicatorPresentation() override {
        return log->presentation;
    }
    void setScrollModeIndicatorPresentation(ScrollModeIndicatorPresentation presentation) override {
        log->presentation = presentation;
        log->calls.push_back(std::string("workspace.presentation ") +
                             (presentation == ScrollModeIndicatorPresentation::inactive ? "inactive"
                              : presentation == ScrollModeIndicatorPresentation::scroll
                                  ? "scroll"
                                  : "window"));
    }
    void hideScrollLegends() override { log->calls.push_back("workspace.hideScrollLegends"); }
    void presentScrollLegendActions(ScrollModeCommandLayer layer) override {
        log->calls.push_back(std::string("workspace.legends ") +
                             (layer == ScrollModeCommandLayer::window ? "window" : "scroll"));
    }
    bool isDockLauncherRunMode() override { return log->dockLauncherMode; }
    void showScrollModeCursorIndicator() override { log->calls.push_back("workspace.cursor"); }
    Log log;
};

struct DockRegistry final : KeyboardLayerServices::DockRegistry {
    explicit DockRegistry(Log log) : log(std::move(log)) {}
    bool hasAutomaticScrollBoundaryOwners() override { return log->dockOwners; }
    Log log;
};

struct HintMode final : KeyboardLayerServices::HintMode {
    explicit HintMode(Log log) : log(std::move(log)) {}
    void activateSearchByLabel() override { log->calls.push_back("search.activate"); }
    Log log;
};

struct HintOverlay final : KeyboardLayerServices::HintOverlay {
    explicit HintOverlay(Log log) : log(std::move(log)) {}
    std::vector<platform::ScreenRect>
    show(const std::vector<platform::ScreenRect>& frames, const std::vector<std::string>& labels,
         const std::vector<std::string>& roles, const std::vector<bool>&,
         std::optional<platform::ScreenRect>, std::optional<HintDisplayRange>) override {
        log->inputLabels = labels;
        log->inputLabelFrames = frames;
        log->inputLabelRoles = roles;
        log->calls.push_back("hint.showLabels");
        return frames;
    }
    void hide() override { log->inputLabels.clear(); }
    Log log;
};

struct WindowLayer final : KeyboardLayerServices::WindowLayer {
    explicit WindowLayer(Log log) : log(std::move(log)) {}
    void prepareScrollModeActivation(std::int32_t, std::function<void(bool)> completion) override {
        ++log->preparations;
        if (log->holdsPreparations) {
            log->heldPreparations.push_back(std::move(completion));
            return;
        }
        platform::MainQueue::async([completion = std::move(completion)] { completion(true); });
    }
    void enterWindowLayer(std::int32_t processIdentifier, std::uint64_t generation,
                          WindowCommandSessionTokenPtr, bool,
                          std::function<void(bool)> completion) override {
        log->calls.push_back("window.enter " + std::to_string(processIdentifier) + " " +
                             std::to_string(generation));
        platform::MainQueue::async([completion = std::move(completion)] { completion(true); });
    }
    Log log;
};

struct Highlight final : KeyboardLayerServices::TargetHighlight {
    explicit Highlight(Log log) : log(std::move(log)) {}
    void show(const platform::ScreenRect& frame) override {
        log->highlightShows.push_back(frame);
        log->calls.push_back("highlight.show");
    }
    Log log;
};

struct Beep final : KeyboardLayerServices::Beep {
    explicit Beep(Log log) : log(std::move(log)) {}
    void beep() override { ++log->beeps; }
    Log log;
};

} // namespace

KeyboardLayerServices makeScrollServices(std::shared_ptr<ScrollNeighbours> neighbours) {
    KeyboardLayerServices services;
    services.workspace = std::make_shared<Workspace>(neighbours);
    services.dockRegistry = std::make_shared<DockRegistry>(neighbours);
    services.hintMode = std::make_shared<HintMode>(neighbours);
    services.hintOverlay = std::make_shared<HintOverlay>(neighbours);
    services.windowLayer = std::make_shared<WindowLayer>(neighbours);
    services.targetHighlight = std::make_shared<Highlight>(neighbours);
    services.beep = std::make_shared<Beep>(neighbours);
    return services;
}

ScrollWorld::ScrollWorld(std::vector<platform::ElementSetup> windowChildren,
                         platform::DesktopRect windowFrame,
                         std::function<void(platform::ApplicationSetup&)> customise) {
    KeyboardLayerServices::current().scrollMode = controllerInstance;
    sim->addDisplay({.id = 1, .bounds = {0, 0, 1440, 900}});
    platform::ApplicationSetup editorSetup;
    editorSetup.processIdentifier = editor;
    editorSetup.bundleIdentifier = "com.example.editor";
    editorSetup.windows = {{.number = 21, .frame = {200, 200, 400, 300}}};
    sim->launchApplication(editorSetup);
    platform::ApplicationSetup setup;
    setup.processIdentifier = reader;
    setup.bundleIdentifier = "com.example.reader";
    setup.active = true;
    setup.windows = {
        {.number = window, .frame = windowFrame, .children = std::move(windowChildren)}};
    if (customise) {
        customise(setup);
    }
    sim->launchApplication(setup);
    sim->setFocusedElement(reader, sim->windowElement(window));
    platform::UserDefaults::standard().set(TarvelloSettingsKeys::hintModeEnabled, true);
    settle();
}

ScrollWorld::~ScrollWorld() {
    controller.deactivate();
    settle();
}

void ScrollWorld::enter() {
    controller.activateAutomatically(reader, true, std::nullopt);
    settle();
}

void ScrollWorld::key(std::string characters, std::uint16_t keyCode, bool shift, bool repeat) {
    std::optional<std::string> text;
    if (!characters.empty()) {
        text = std::move(characters);
    }
    controller.handleKey(text, keyCode, shift, repeat);
}

std::vector<platform::InputEvent> ScrollWorld::clicks() const {
    std::vector<platform::InputEvent> events;
    for (const auto& posted : sim->simulatedEvents().postedEvents()) {
        if (posted.processIdentifier == 0) {
            events.push_back(posted.event);
        }
    }
    return events;
}

std::vector<std::string> ScrollWorld::scrollRecord() const {
    std::vector<std::string> lines;
    for (const auto& event : sim->simulatedEvents().postedScrollWheelEvents()) {
        lines.push_back(platform::encodeScrollWheelEvent(event));
    }
    return lines;
}

void ScrollWorld::expectGolden(const std::string& name) const {
    auto path = fixturePath("keyboard/" + name);
    auto lines = scrollRecord();
    if (const char* update = std::getenv("TARVELLO_UPDATE_GOLDEN");
        update && std::string(update) == "1") {
        std::ofstream out(path);
        for (const auto& line : lines) {
            out << line << "\n";
        }
        return;
    }
    std::ifstream in(path);
    ASSERT_TRUE(in) << "missing golden file " << path;
    std::vector<std::string> expected;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) {
            expected.push_back(line);
        }
    }
    EXPECT_EQ(lines, expected) << "golden file " << name;
}

} // namespace tarvello::testing
