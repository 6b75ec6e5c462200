#include "workspace/WorkspaceTestSupport.h"

namespace tarvello::testing {

namespace {

using Calls = std::shared_ptr<std::vector<std::string>>;

const char* presentationName(ScrollModeIndicatorPresentation presentation) {
    switch (presentation) {
    case ScrollModeIndicatorPresentation::inactive:
        return "inactive";
    case ScrollModeIndicatorPresentation::scroll:
        return "scroll";
    case ScrollModeIndicatorPresentation::window:
        return "window";
    }
    return "?";
}

struct FocusTracker final : KeyboardLayerServices::FocusTracker {
    explicit FocusTracker(Calls calls) : calls(std::move(calls)) {}
    void reevaluateAutomaticEntry() override { calls->push_back("reevaluateAutomaticEntry"); }
    Calls calls;
};

struct ScrollMode final : KeyboardLayerServices::ScrollMode {
    explicit ScrollMode(Calls calls) : calls(std::move(calls)) {}
    void deactivate() override { calls->push_back("scroll.deactivate"); }
    Calls calls;
};

struct HintMode final : KeyboardLayerServices::HintMode {
    HintMode(Calls calls, const HintDisplayRange& range)
        : calls(std::move(calls)), range(range) {}
    void deactivate() override { calls->push_back("hint.deactivate"); }
    HintDisplayRange
    restoreDisplayRange(const platform::RunningApplicationPtr& application) override {
        calls->push_back(
            "hint.restoreDisplayRange " +
            (application ? std::to_string(application->processIdentifier()) : std::string("none")));
        return range;
    }
    void activate(const std::vector<char>& letters) override {
        calls->push_back("hint.activate " + std::string(letters.begin(), letters.end()));
    }
    Calls calls;
    const HintDisplayRange& range;
};

struct CursorIndicator final : KeyboardLayerServices::ScrollModeCursorIndicator {
    explicit CursorIndicator(Calls calls) : calls(std::move(calls)) {}
    void setPresentation(ScrollModeIndicatorPresentation presentation) override {
        calls->push_back(std::string("cursor.setPresentation ") + presentationName(presentation));
    }
    void show(platform::ScreenPoint) override { calls->push_back("cursor.show"); }
    void hide(platform::ScreenPoint) override { calls->push_back("cursor.hide"); }
    void redraw() override { calls->push_back("cursor.redraw"); }
    Calls calls;
};

struct DockPresenter final : KeyboardLayerServices::DockModeScrollIndicatorPresenter {
    explicit DockPresenter(Calls calls) : calls(std::move(calls)) {}
    void setPresentation(DockModeScrollIndicatorResolution resolution) override {
        DockModeScrollIndicatorPresenter::setPresentation(resolution);
        calls->push_back(std::string("dock.") +
                         (resolution.surface == DockModeScrollIndicatorSurface::menuBar
                              ? "menuBar "
                              : "hidden ") +
                         presentationName(resolution.presentation));
    }
    Calls calls;
};

struct SearchPanel final : KeyboardLayerServices::ElementSearchPanelController {
    SearchPanel(Calls calls, bool& presented) : calls(std::move(calls)), presented(presented) {}
    bool isPresented() const override { return presented; }
    void present(std::vector<ElementSearchItem> items, std::optional<std::uint32_t> display,
                 ElementSearchCancelHandler, ElementSearchSelectionHandler) override {
        presented = true;
        calls->push_back("panel.present " + std::to_string(items.size()) + " on " +
                         (display ? std::to_string(*display) : std::string("none")));
    }
    void dismiss(bool) override {
        presented = false;
        calls->push_back("panel.dismiss");
    }
    Calls calls;
    bool& presented;
};

} // namespace

RecordingLayers::RecordingLayers() {
    services->focusTracker = std::make_shared<FocusTracker>(calls);
    services->scrollMode = std::make_shared<ScrollMode>(calls);
    services->hintMode = std::make_shared<HintMode>(calls, hintDisplayRange);
    services->dockModeScrollIndicatorPresenter = std::make_shared<DockPresenter>(calls);
    services->makeScrollModeCursorIndicator = [calls = calls] {
        calls->push_back("cursor.make");
        return std::make_shared<CursorIndicator>(calls);
    };
    services->makeElementSearchPanelController = [this] {
        calls->push_back("panel.make");
        return std::make_shared<SearchPanel>(calls, isSearchPanelPresented);
    };
}

} // namespace tarvello::testing
