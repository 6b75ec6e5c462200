#include "app/ProgramKeyboardLayers.h"

#include "docklauncher/DockLauncherClickInterceptRegistry.h"
#include "docklauncher/DockLauncherClickInterceptor.h"
#include "keyboard/GlobalKeyEventMonitor.h"
#include "keyboard/KeyboardLayerServices.h"
#include "keyboard/layers/ElementInspectorController.h"
#include "keyboard/layers/HintAccessibilityWarmer.h"
#include "keyboard/layers/HintModeController.h"
#include "keyboard/layers/ScrollModeController.h"
#include "keyboard/layers/WindowCommandController.h"
#include "keyboard/layers/views/DockModeScrollIndicatorPresenter.h"
#include "keyboard/layers/views/ElementFactsPanel.h"
#include "keyboard/layers/views/ElementSearchPanelController.h"
#include "keyboard/layers/views/ElementSearchPositionIndicator.h"
#include "keyboard/layers/views/HintOverlay.h"
#include "keyboard/layers/views/KeyboardCommandGuideOverlay.h"
#include "keyboard/layers/views/ScrollModeCursorIndicator.h"
#include "keyboard/layers/views/ScrollTargetHighlight.h"
#include "platform/desktop/Displays.h"

#include <QApplication>

namespace tarvello {

namespace {

class ApplicationBeep final : public KeyboardLayerServices::Beep {
public:
    void beep() override { QApplication::beep(); }
};

// The badge layers are the key-event monitor's to take down.
class MonitorBadgeLayers final : public KeyboardLayerServices::BadgeLayers {
public:
    void leaveBadgeLayers(bool reactivatingOrigin) override {
        GlobalKeyEventMonitor::shared().leaveBadgeLayers(reactivatingOrigin);
    }
};

// The badge beside the pointer that the workspace shows while scroll mode is up.
class CursorIndicator final : public KeyboardLayerServices::ScrollModeCursorIndicator {
public:
    void setPresentation(ScrollModeIndicatorPresentation presentation) override {
        indicator_->setPresentation(presentation);
    }
    void show(platform::ScreenPoint pointer) override { indicator_->show(pointer); }
    void hide(platform::ScreenPoint pointer) override { indicator_->hide(pointer); }
    void redraw() override { indicator_->redraw(); }

private:
    std::shared_ptr<tarvello::ScrollModeCursorIndicator> indicator_ =
        std::make_shared<tarvello::ScrollModeCursorIndicator>();
};

// The menu-bar item that carries the scroll-mode indicator where no bar does.
class DockModeIndicator final : public KeyboardLayerServices::DockModeScrollIndicatorPresenter {
public:
    void setPresentation(DockModeScrollIndicatorResolution resolution) override {
        KeyboardLayerServices::DockModeScrollIndicatorPresenter::setPresentation(resolution);
        presenter_->setPresentation(resolution);
    }
    void updateStatusItem(ScrollModeIndicatorPresentation presentation) override {
        presenter_->updateStatusItem(presentation);
    }

private:
    std::shared_ptr<tarvello::DockModeScrollIndicatorPresenter> presenter_ =
        std::make_shared<tarvello::DockModeScrollIndicatorPresenter>();
};

// The floating element search of Dock Launcher Only mode, on the display the workspace picks.
class ElementSearchPanel final : public KeyboardLayerServices::ElementSearchPanelController {
public:
    bool isPresented() const override { return panel_->isPresented(); }
    void present(std::vector<ElementSearchItem> items, std::optional<std::uint32_t> displayID,
                 ElementSearchCancelHandler onCancel,
                 ElementSearchSelectionHandler onSelectionChange) override {
        panel_->present(std::move(items), visibleFrameOf(displayID), std::move(onCancel),
                        [onSelectionChange](const ElementSearchItem* item) {
                            if (onSelectionChange) {
                                onSelectionChange(item ? std::optional(*item) : std::nullopt);
                            }
                        });
    }
    void dismiss(bool cancelled) override { panel_->dismiss(cancelled); }

private:
    static std::optional<platform::ScreenRect> visibleFrameOf(std::optional<std::uint32_t> id) {
        for (const auto& display : platform::Displays::screens()) {
            if (id && display.displayID == id) {
                return display.visibleFrame;
            }
        }
        return std::nullopt;
    }

    std::shared_ptr<tarvello::ElementSearchPanelController> panel_ =
        std::make_shared<tarvello::ElementSearchPanelController>();
};

class ProgramHintWarmer final : public HintWarmerControl {
public:
    void start() override { HintAccessibilityWarmer::shared().start(); }
    void stop() override { HintAccessibilityWarmer::shared().stop(); }
};

} // namespace

void installProgramKeyboardLayers() {
    auto& services = KeyboardLayerServices::current();
    services.hintMode = HintModeController::serviceSlot().shared();
    services.hintOverlay = std::make_shared<HintOverlay>();
    auto inspector =
        std::make_shared<ElementInspectorController>(std::make_shared<ElementFactsPanel>());
    ElementInspectorController::serviceSlot().replace(inspector);
    services.inspector = inspector;
    services.elementSearchPositionIndicator = std::make_shared<ElementSearchPositionIndicator>();
    services.beep = std::make_shared<ApplicationBeep>();
    services.scrollMode = ScrollModeController::serviceSlot().shared();
    services.targetHighlight = std::make_shared<ScrollTargetHighlight>();
    services.windowLayer = WindowCommandController::serviceSlot().shared();
    services.commandGuide = std::make_shared<KeyboardCommandGuideOverlay>();
    services.badgeLayers = std::make_shared<MonitorBadgeLayers>();
    services.makeScrollModeCursorIndicator = [] { return std::make_shared<CursorIndicator>(); };
    services.dockModeScrollIndicatorPresenter = std::make_shared<DockModeIndicator>();
    services.dockRegistry = DockLauncherClickInterceptRegistry::sharedPointer();
    services.dockInterceptor = DockLauncherClickInterceptor::shared();
    services.makeElementSearchPanelController = [] {
        return std::make_shared<ElementSearchPanel>();
    };
}

std::shared_ptr<HintWarmerControl> makeProgramHintWarmer() {
    return std::make_shared<ProgramHintWarmer>();
}

} // namespace tarvello
