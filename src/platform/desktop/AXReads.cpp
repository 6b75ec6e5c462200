#include "platform/desktop/AXReads.h"

#include "platform/desktop/AXNames.h"

namespace tarvello::platform {

std::optional<std::string> copyStringAttribute(Accessibility& accessibility,
                                               const AXElement& element,
                                               std::string_view attribute) {
    return accessibility.copyAttributeValue(element, attribute).string();
}

std::optional<bool> copyBoolAttribute(Accessibility& accessibility, const AXElement& element,
                                      std::string_view attribute) {
    auto result = accessibility.copyAttributeValue(element, attribute);
    if (auto* value = result.get<bool>()) {
        return *value;
    }
    return std::nullopt;
}

std::optional<AXElement> copyElementAttribute(Accessibility& accessibility,
                                              const AXElement& element,
                                              std::string_view attribute) {
    return accessibility.copyAttributeValue(element, attribute).element();
}

AXElementList copyElementsAttribute(Accessibility& accessibility, const AXElement& element,
                                    std::string_view attribute) {
    auto result = accessibility.copyAttributeValue(element, attribute);
    if (auto* list = result.get<AXElementList>()) {
        return *list;
    }
    return {};
}

std::optional<AXElement> copyFocusedOrMainWindow(Accessibility& accessibility,
                                                 const AXElement& application) {
    if (auto window =
            copyElementAttribute(accessibility, application, AXAttribute::focusedWindow)) {
        return window;
    }
    return copyElementAttribute(accessibility, application, AXAttribute::mainWindow);
}

std::optional<DesktopRect> copyFrame(Accessibility& accessibility, const AXElement& element) {
    auto position = accessibility.copyAttributeValue(element, AXAttribute::position);
    auto* origin = position.get<DesktopPoint>();
    if (!origin) {
        return std::nullopt;
    }
    auto size = accessibility.copyAttributeValue(element, AXAttribute::size);
    auto* extent = size.get<Size>();
    if (!extent) {
        return std::nullopt;
    }
    return DesktopRect{origin->x, origin->y, extent->width, extent->height};
}

std::vector<std::string> copyActionNames(Accessibility& accessibility, const AXElement& element) {
    auto result = accessibility.copyActionNames(element);
    if (result.error != AXError::success) {
        return {};
    }
    return result.names;
}

} // namespace tarvello::platform
