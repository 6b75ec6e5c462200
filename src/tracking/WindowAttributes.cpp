#include "platform/desktop/AXNames.h"
#include "platform/desktop/Accessibility.h"
#include "tracking/Window.h"

namespace tarvello {

namespace AXAttribute = platform::AXAttribute;

using platform::Accessibility;
using platform::AXElement;

namespace {

std::optional<bool> booleanAttribute(Accessibility& accessibility, const AXElement& element,
                                     std::string_view attribute) {
    auto answer = accessibility.copyAttributeValue(element, attribute);
    if (auto* flag = answer.get<bool>()) {
        return *flag;
    }
    if (auto* integer = answer.get<std::int64_t>()) {
        return *integer != 0;
    }
    if (auto* real = answer.get<double>()) {
        return *real != 0;
    }
    return std::nullopt;
}

} // namespace

WindowAttributes readWindowAttributes(const AXElement& element, std::uint32_t windowID) {
    auto& accessibility = Accessibility::current();
    WindowAttributes attributes;
    attributes.role = accessibility.copyAttributeValue(element, AXAttribute::role).string();
    attributes.roleDescription =
        accessibility.copyAttributeValue(element, AXAttribute::roleDescription).string();
    attributes.identifier = accessibility.copyAttributeValue(element, AXAttribute::identifier).string();
    attributes.subrole = accessibility.copyAttributeValue(element, AXAttribute::subrole).string();
    attributes.isMinimized = booleanAttribute(accessibility, element, AXAttribute::minimized);
    attributes.frame = readWindowFrame(windowID);
    return attributes;
}

std::optional<std::uint32_t> readAttachedParentWindowID(const AXElement& element,
                                                        std::uint32_t windowID) {
    auto& accessibility = Accessibility::current();
    auto parent = accessibility.copyAttributeValue(element, AXAttribute::parent).element();
    if (!parent) {
        return std::nullopt;
    }
    auto number = accessibility.windowNumber(*parent);
    if (number.error != platform::AXError::success || number.windowNumber == 0 ||
        number.windowNumber == windowID) {
        return std::nullopt;
    }
    return number.windowNumber;
}

} // namespace tarvello
