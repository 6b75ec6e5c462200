#include "keyboard/layers/HintElementActions.h"

#include "keyboard/layers/HintRoleSets.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Scheduler.h"
#include "platform/desktop/AXNames.h"
#include "platform/desktop/AXReads.h"
#include "platform/desktop/EventTaps.h"
#include "platform/desktop/EventTypes.h"
#include "platform/desktop/Pasteboard.h"

#include <algorithm>
#include <optional>

namespace tarvello {

namespace EventType = platform::EventType;
using platform::MouseButton;

namespace {

constexpr double actionMessagingTimeout = 1.0;
constexpr double clickPause = 0.02;

std::optional<std::string> copyableText(platform::Accessibility& ax,
                                        const platform::AXElement& element) {
    auto url = ax.copyAttributeValue(element, platform::AXAttribute::url);
    if (auto* link = url.get<platform::AXURL>()) {
        return link->absoluteString;
    }
    for (const auto* attribute : {platform::AXAttribute::value, platform::AXAttribute::title,
                                  platform::AXAttribute::description}) {
        auto text = platform::copyStringAttribute(ax, element, attribute);
        if (text && !text->empty()) {
            return text;
        }
    }
    return std::nullopt;
}

} // namespace

bool postCommandClick(std::uint64_t flags, platform::DesktopPoint point) {
    auto& poster = platform::EventPoster::current();
    auto down = poster.createMouseEvent(EventType::leftMouseDown, point, MouseButton::left);
    auto up = down ? poster.createMouseEvent(EventType::leftMouseUp, point, MouseButton::left)
                   : std::nullopt;
    if (!down || !up) {
        return false;
    }
    for (auto* event : {&*down, &*up}) {
        event->clickState = 1;
        if (flags != 0) {
            event->flags = flags;
        }
    }
    poster.postEvent(*down);
    platform::Scheduler::current().sleep(clickPause);
    poster.postEvent(*up);
    return true;
}

bool postRightClick(platform::DesktopPoint point) {
    auto& poster = platform::EventPoster::current();
    auto down = poster.createMouseEvent(EventType::rightMouseDown, point, MouseButton::right);
    auto up = down ? poster.createMouseEvent(EventType::rightMouseUp, point, MouseButton::right)
                   : std::nullopt;
    if (!down || !up) {
        return false;
    }
    poster.postEvent(*down);
    poster.postEvent(*up);
    return true;
}

bool performPressOrOpenAction(const platform::AXElement& element,
                              const std::vector<std::string>& actionNames) {
    auto& ax = platform::Accessibility::current();
    for (const auto* action : {platform::AXAction::press, platform::AXAction::open}) {
        if (std::find(actionNames.begin(), actionNames.end(), action) != actionNames.end() &&
            ax.performAction(element, action) == platform::AXError::success) {
            return true;
        }
    }
    return false;
}

bool copyElementText(const platform::AXElement& element) {
    auto text = copyableText(platform::Accessibility::current(), element);
    if (!text || text->empty()) {
        return false;
    }
    platform::MainQueue::async(
        [text = *text] { platform::Pasteboard::general().writeString(text); });
    return true;
}

void performHintElementAction(const HintElement& element, std::uint8_t mode) {
    auto& ax = platform::Accessibility::current();
    ax.setMessagingTimeout(element.element, actionMessagingTimeout);
    const auto point = element.axCenter;
    switch (mode) {
    case HintActionMode::rightClick:
        postRightClick(point);
        return;
    case HintActionMode::commandClick:
        postCommandClick(hintCommandClickFlags, point);
        return;
    case HintActionMode::defaultAction:
        break;
    default:
        copyElementText(element.element);
        return;
    }
    if (element.isWebContent) {
        postCommandClick(0, point);
        return;
    }
    if (contains(hintFocusRoles(), element.role)) {
        if (ax.setAttributeValue(element.element, platform::AXAttribute::focused, true) !=
            platform::AXError::success) {
            postCommandClick(0, point);
        }
        return;
    }
    if (element.isMenuBarExtra || contains(hintClickPreferredRoles(), element.role)) {
        postCommandClick(0, point);
        return;
    }
    if (!performPressOrOpenAction(element.element,
                                  platform::copyActionNames(ax, element.element))) {
        postCommandClick(0, point);
    }
}

} // namespace tarvello
