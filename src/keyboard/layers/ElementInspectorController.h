#pragma once

#include "keyboard/KeyboardLayerServices.h"
#include "platform/core/ServiceSlot.h"
#include "platform/core/WorkItem.h"
#include "platform/desktop/EventMonitors.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tarvello {

// The facts of the element under a resting pointer while hint labels are up: after 0.6 s on a
// label, its element is read off the main thread and shown in a small panel beside the
// pointer. Main thread; while it is active the pointer's moves, in this program's windows and
// over other applications, arrive through `handleMouseMoved`.
class ElementInspectorController final
    : public KeyboardLayerServices::AccessibilityInspector,
      public std::enable_shared_from_this<ElementInspectorController> {
public:
    using Target = std::pair<platform::ScreenRect, platform::AXElement>;

    // Where the text is shown; the program's is a floating panel.
    class Panel {
    public:
        virtual ~Panel() = default;
        virtual void show(const std::string& /*text*/, platform::ScreenPoint /*pointer*/) {}
        virtual void orderOut() {}
    };

    static constexpr double dwellDelay = 0.6;

    explicit ElementInspectorController(std::shared_ptr<Panel> panel = std::make_shared<Panel>())
        : panel_(std::move(panel)) {}
    static ElementInspectorController& shared() { return serviceSlot().get(); }
    static platform::ServiceSlot<ElementInspectorController>& serviceSlot();

    void start(const std::vector<Target>& targets) override;
    void stop() override;
    void handleMouseMoved(platform::ScreenPoint pointer);

    bool isActive() const { return isActive_; }
    std::optional<std::size_t> hoveredHintIndex() const { return hoveredHintIndex_; }

    // The smallest target under the point; the first among equals.
    static std::optional<std::size_t> targetIndexAt(const std::vector<Target>& targets,
                                                    platform::ScreenPoint point);
    // Blocking (ax-query queue): one "Caption: value" line per known attribute.
    static std::string attributeText(const platform::AXElement& element);

private:
    void readHoveredElement();
    void watchPointer();

    std::shared_ptr<Panel> panel_;
    bool isActive_ = false;
    bool isQuerying_ = false;
    std::vector<Target> targets_;
    std::optional<std::size_t> hoveredHintIndex_;
    platform::ScreenPoint lastPointer_;
    platform::WorkItemPtr dwellTimer_;
    std::vector<platform::EventMonitorHandle> pointerMonitors_;
};

// The panel of `height` 16 pt right of and below the pointer, 8 pt inside the visible frame of
// the display under it (else the main display); unclamped without a display.
platform::ScreenRect inspectorPanelFrame(platform::ScreenPoint pointer, double height,
                                         const std::optional<platform::ScreenRect>& visibleFrame);

} // namespace tarvello
