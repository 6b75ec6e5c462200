#include "app/ProgramKeyboardLayers.h"

#include "keyboard/GlobalKeyEventMonitor.h"
#include "keyboard/KeyboardLayerServices.h"
#include "keyboard/layers/AXInspectorController.h"
#include "keyboard/layers/HintAccessibilityWarmer.h"
#include "keyboard/layers/HintModeController.h"
#include "keyboard/layers/ScrollModeController.h"
#include "keyboard/layers/views/AXInspectorPanel.h"
#include "keyboard/layers/views/ElementSearchPositionIndicator.h"
#include "keyboard/layers/views/HintOverlay.h"
#include "keyboard/layers/views/ScrollTargetHighlight.h"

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
    auto inspector = std::make_shared<AXInspectorController>(std::make_shared<AXInspectorPanel>());
    AXInspectorController::serviceSlot().replace(inspector);
    services.inspector = inspector;
    services.elementSearchPositionIndicator = std::make_shared<ElementSearchPositionIndicator>();
    services.beep = std::make_shared<ApplicationBeep>();
    services.scrollMode = ScrollModeController::serviceSlot().shared();
    services.targetHighlight = std::make_shared<ScrollTargetHighlight>();
    services.badgeLayers = std::make_shared<MonitorBadgeLayers>();
}

std::shared_ptr<HintWarmerControl> makeProgramHintWarmer() {
    return std::make_shared<ProgramHintWarmer>();
}

} // namespace tarvello
