#include "HintTestSupport.h"

namespace tarvello::testing {

namespace {

using Record = std::shared_ptr<HintServiceRecord>;

struct Overlay final : KeyboardLayerServices::HintOverlay {
    explicit Overlay(Record record) : record(std::move(record)) {}
    std::vector<platform::ScreenRect>
    show(const std::vector<platform::ScreenRect>& frames, const std::vector<std::string>& labels,
         const std::vector<std::string>&, const std::vector<bool>&,
         std::optional<platform::ScreenRect>, std::optional<HintDisplayRange> range) override {
        record->calls.push_back(range ? "overlay.show range " + std::to_string(rawValue(*range))
                                      : "overlay.show");
        record->shownLabels.push_back(labels);
        return frames;
    }
    void updateVisibleLabels(int prefix, const std::set<std::size_t>& visible) override {
        record->visibleLabelUpdates.emplace_back(prefix, visible);
    }
    void hide() override { record->calls.push_back("overlay.hide"); }
    void updateDisplayRangeStatus(std::optional<HintDisplayRange> range) override {
        record->calls.push_back("overlay.status " + std::to_string(range ? rawValue(*range) : -1));
    }
    void prepare() override { record->calls.push_back("overlay.prepare"); }
    Record record;
};

struct Inspector final : KeyboardLayerServices::AccessibilityInspector {
    explicit Inspector(Record record) : record(std::move(record)) {}
    void start(
        const std::vector<std::pair<platform::ScreenRect, platform::AXElement>>& targets) override {
        record->calls.push_back("inspector.start " + std::to_string(targets.size()));
    }
    void stop() override { record->calls.push_back("inspector.stop"); }
    Record record;
};

struct Workspace final : KeyboardLayerServices::Workspace {
    explicit Workspace(Record record) : record(std::move(record)) {}
    void hideBadges(bool) override { record->calls.push_back("workspace.hideBadges"); }
    void presentHintDisplayRange(HintDisplayRange range) override {
        record->calls.push_back("workspace.range " + std::to_string(rawValue(range)));
    }
    void presentElementSearch(std::vector<ElementSearchItem> items,
                              std::function<void(bool)> onCancel,
                              std::function<void(const ElementSearchItem*)> onSelection) override {
        record->calls.push_back("workspace.presentElementSearch " + std::to_string(items.size()));
        record->searchItems = std::move(items);
        record->searchCancel = std::move(onCancel);
        record->searchSelectionChange = std::move(onSelection);
    }
    void endElementSearchRouting() override {
        record->calls.push_back("workspace.endElementSearchRouting");
    }
    Record record;
};

struct Indicator final : KeyboardLayerServices::ElementSearchPositionIndicator {
    explicit Indicator(Record record) : record(std::move(record)) {}
    void show(std::optional<platform::ScreenRect> frame) override {
        record->calls.push_back(frame ? "indicator.show" : "indicator.show none");
    }
    void hide() override { record->calls.push_back("indicator.hide"); }
    Record record;
};

struct Beep final : KeyboardLayerServices::Beep {
    explicit Beep(Record record) : record(std::move(record)) {}
    void beep() override { ++record->beeps; }
    Record record;
};

} // namespace

KeyboardLayerServices makeRecordingHintServices(std::shared_ptr<HintServiceRecord> record) {
    KeyboardLayerServices services;
    services.hintOverlay = std::make_shared<Overlay>(record);
    services.inspector = std::make_shared<Inspector>(record);
    services.workspace = std::make_shared<Workspace>(record);
    services.beep = std::make_shared<Beep>(record);
    services.elementSearchPositionIndicator = std::make_shared<Indicator>(record);
    return services;
}

HintWorld::HintWorld()
    : rules(std::make_shared<HintApplicationRules>(std::vector<HintApplicationRules::Rule>{
          {fixtureWebEngineBrowserPrefix, HintApplicationRules::Kind::webEngineBrowserPrefix},
          {fixtureEnhancedInterface, HintApplicationRules::Kind::enhancedInterface},
          {fixtureWebNeverOccluded, HintApplicationRules::Kind::webContentNeverOccluded},
          {fixtureLimited, HintApplicationRules::Kind::limitedAccessibility},
      })) {
    sim->addDisplay({.id = 1, .bounds = {0, 0, 1920, 1080}});
    env.defaults().set(TarvelloSettingsKeys::hintModeEnabled, true);
}

int HintWorld::launch(std::vector<platform::ElementSetup> children, platform::DesktopRect frame,
                      std::optional<std::string> bundleIdentifier, int processIdentifier) {
    platform::ApplicationSetup setup;
    setup.processIdentifier = processIdentifier;
    setup.bundleIdentifier = std::move(bundleIdentifier);
    setup.active = true;
    setup.windows = {platform::WindowSetup{.frame = frame, .children = std::move(children)}};
    return sim->launchApplication(setup);
}

std::size_t HintWorld::callCount(const std::string& operation, const std::string& name) const {
    std::size_t count = 0;
    for (const auto& call : sim->accessibilityCalls()) {
        count += call.operation == operation && call.name == name ? 1 : 0;
    }
    return count;
}

std::vector<platform::SimulatedEventSource::PostedEvent> HintWorld::postedMouseEvents() const {
    std::vector<platform::SimulatedEventSource::PostedEvent> mouse;
    for (auto& posted : sim->simulatedEvents().postedEvents()) {
        if (posted.processIdentifier == 0) {
            mouse.push_back(posted);
        }
    }
    return mouse;
}

platform::ElementSetup button(platform::DesktopRect frame, std::string title) {
    return platform::ElementSetup{.role = platform::AXRole::button,
                                  .title = std::move(title),
                                  .frame = frame,
                                  .actions = {platform::AXAction::press}};
}

} // namespace tarvello::testing
