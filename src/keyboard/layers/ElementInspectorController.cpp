#include "keyboard/layers/ElementInspectorController.h"

#include "keyboard/layers/ElementSearchText.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/desktop/AXNames.h"
#include "platform/desktop/AXReads.h"
#include "platform/desktop/Accessibility.h"
#include "platform/desktop/EventTypes.h"
#include "platform/desktop/Workspace.h"
#include "workspace/core/WindowQuery.h"

#include <algorithm>
#include <cmath>

namespace tarvello {

namespace {

constexpr double inspectorMessagingTimeout = 0.2;
constexpr double panelWidth = 360;

std::optional<std::string> textValue(platform::Accessibility& ax,
                                     const platform::AXElement& element, const char* attribute) {
    auto result = ax.copyAttributeValue(element, attribute);
    if (auto* text = result.get<std::string>()) {
        return std::string(trimmedText(*text));
    }
    if (auto* integer = result.get<std::int64_t>()) {
        return std::to_string(*integer);
    }
    if (auto* number = result.get<double>()) {
        auto shown = std::to_string(*number);
        shown.erase(shown.find_last_not_of('0') + 1);
        if (!shown.empty() && shown.back() == '.') {
            shown.pop_back();
        }
        return shown;
    }
    return std::nullopt;
}

// Only a number counts, read as a Boolean.
std::optional<std::string> stateValue(platform::Accessibility& ax,
                                      const platform::AXElement& element, const char* attribute) {
    auto result = ax.copyAttributeValue(element, attribute);
    if (auto* flag = result.get<bool>()) {
        return *flag ? "true" : "false";
    }
    if (auto* integer = result.get<std::int64_t>()) {
        return *integer != 0 ? "true" : "false";
    }
    return std::nullopt;
}

std::string whole(double value) {
    return std::to_string(static_cast<long long>(std::trunc(value)));
}

} // namespace

platform::ServiceSlot<ElementInspectorController>& ElementInspectorController::serviceSlot() {
    static platform::ServiceSlot<ElementInspectorController> slot(
        [] { return std::make_shared<ElementInspectorController>(); });
    return slot;
}

void ElementInspectorController::start(const std::vector<Target>& targets) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (!platform::Accessibility::current().isProcessTrusted()) {
        return;
    }
    targets_ = targets;
    hoveredHintIndex_.reset();
    isActive_ = true;
    watchPointer();
}

void ElementInspectorController::watchPointer() {
    if (!pointerMonitors_.empty()) {
        return;
    }
    auto& monitors = platform::EventMonitors::current();
    const auto mask = platform::eventMaskBit(platform::EventType::mouseMoved);
    std::weak_ptr<ElementInspectorController> weak = weak_from_this();
    pointerMonitors_.push_back(
        monitors.addLocalMonitor(mask, [weak](const platform::MonitoredEvent& event) {
            if (auto self = weak.lock()) {
                self->handleMouseMoved(event.location);
            }
            return std::optional(event);
        }));
    // Other applications' moves may come from another thread.
    pointerMonitors_.push_back(
        monitors.addGlobalMonitor(mask, [weak](const platform::MonitoredEvent& event) {
            platform::MainQueue::async([weak, location = event.location] {
                if (auto self = weak.lock()) {
                    self->handleMouseMoved(location);
                }
            });
        }));
}

void ElementInspectorController::stop() {
    TARVELLO_CHECK_MAIN_THREAD();
    if (!isActive_) {
        return;
    }
    isActive_ = false;
    pointerMonitors_.clear();
    targets_.clear();
    hoveredHintIndex_.reset();
    if (dwellTimer_) {
        dwellTimer_->cancel();
        dwellTimer_.reset();
    }
    panel_->orderOut();
}

std::optional<std::size_t>
ElementInspectorController::targetIndexAt(const std::vector<Target>& targets,
                                          platform::ScreenPoint point) {
    std::optional<std::size_t> best;
    for (std::size_t index = 0; index < targets.size(); ++index) {
        const auto& frame = targets[index].first;
        if (!frame.contains(point)) {
            continue;
        }
        if (!best ||
            frame.width * frame.height < targets[*best].first.width * targets[*best].first.height) {
            best = index;
        }
    }
    return best;
}

void ElementInspectorController::handleMouseMoved(platform::ScreenPoint pointer) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (!isActive_) {
        return;
    }
    lastPointer_ = pointer;
    auto hovered = targetIndexAt(targets_, pointer);
    if (hovered == hoveredHintIndex_) {
        return;
    }
    hoveredHintIndex_ = hovered;
    if (dwellTimer_) {
        dwellTimer_->cancel();
        dwellTimer_.reset();
    }
    panel_->orderOut();
    if (hovered) {
        dwellTimer_ = platform::WorkItem::make([weak = weak_from_this()] {
            if (auto controller = weak.lock()) {
                controller->readHoveredElement();
            }
        });
        platform::MainQueue::asyncAfter(dwellDelay, dwellTimer_);
    }
}

void ElementInspectorController::readHoveredElement() {
    if (!isActive_ || isQuerying_ || !hoveredHintIndex_ || *hoveredHintIndex_ >= targets_.size()) {
        return;
    }
    isQuerying_ = true;
    const auto index = *hoveredHintIndex_;
    performWindowQuery(
        makeAXQueryQueue(), [weak = weak_from_this(), index, element = targets_[index].second] {
            auto text = attributeText(element);
            platform::MainQueue::async([weak, index, text = std::move(text)] {
                auto controller = weak.lock();
                if (!controller) {
                    return;
                }
                controller->isQuerying_ = false;
                if (controller->isActive_ && controller->hoveredHintIndex_ == index) {
                    controller->panel_->show(text, controller->lastPointer_);
                }
            });
        });
}

std::string ElementInspectorController::attributeText(const platform::AXElement& element) {
    auto& ax = platform::Accessibility::current();
    ax.setMessagingTimeout(element, inspectorMessagingTimeout);
    std::vector<std::string> lines;
    auto add = [&](const char* caption, const std::optional<std::string>& value) {
        if (value && !value->empty()) {
            lines.push_back(std::string(caption) + ": " + *value);
        }
    };
    namespace A = platform::AXAttribute;
    add("Role", textValue(ax, element, A::role));
    add("Subrole", textValue(ax, element, A::subrole));
    add("RoleDesc", textValue(ax, element, A::roleDescription));
    add("Title", textValue(ax, element, A::title));
    add("Value", textValue(ax, element, A::value));
    add("Description", textValue(ax, element, A::description));
    add("Help", textValue(ax, element, A::help));
    add("Identifier", textValue(ax, element, A::identifier));
    add("Enabled", stateValue(ax, element, A::enabled));
    add("Focused", stateValue(ax, element, A::focused));
    if (auto frame = platform::copyFrame(ax, element)) {
        add("Frame", "(" + whole(frame->x) + ", " + whole(frame->y) + ") " + whole(frame->width) +
                         "×" + whole(frame->height));
    }
    std::string actions;
    for (const auto& name : platform::copyActionNames(ax, element)) {
        actions += (actions.empty() ? "" : ", ") + name;
    }
    add("Actions", actions);
    if (element.processIdentifier() > 0) {
        if (auto application =
                platform::Workspace::current().runningApplication(element.processIdentifier())) {
            add("App", application->localizedName());
        }
    }
    if (lines.empty()) {
        return "No accessibility info";
    }
    std::string text;
    for (const auto& line : lines) {
        text += (text.empty() ? "" : "\n") + line;
    }
    return text;
}

platform::ScreenRect inspectorPanelFrame(platform::ScreenPoint pointer, double height,
                                         const std::optional<platform::ScreenRect>& visibleFrame) {
    if (!visibleFrame) {
        return {pointer.x + 16, pointer.y - height - 16, panelWidth, height};
    }
    const auto& v = *visibleFrame;
    return {std::min(v.maxX() - panelWidth - 8, std::max(pointer.x + 16, v.minX() + 8)),
            std::min(v.maxY() - height - 8, std::max(pointer.y - height - 16, v.minY() + 8)),
            panelWidth, height};
}

} // namespace tarvello
