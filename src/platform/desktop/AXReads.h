#pragma once

#include "platform/desktop/Accessibility.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvello::platform {

// Typed reads of one attribute; a failed read or a value of another kind reads as none.

std::optional<std::string> copyStringAttribute(Accessibility& accessibility,
                                               const AXElement& element,
                                               std::string_view attribute);
std::optional<bool> copyBoolAttribute(Accessibility& accessibility, const AXElement& element,
                                      std::string_view attribute);
std::optional<AXElement> copyElementAttribute(Accessibility& accessibility,
                                              const AXElement& element, std::string_view attribute);
// Empty when unreadable or not a list of elements.
AXElementList copyElementsAttribute(Accessibility& accessibility, const AXElement& element,
                                    std::string_view attribute);
// An application's "AXFocusedWindow", else its "AXMainWindow".
std::optional<AXElement> copyFocusedOrMainWindow(Accessibility& accessibility,
                                                 const AXElement& application);
// "AXPosition" and "AXSize", both required, in global top-left coordinates.
std::optional<DesktopRect> copyFrame(Accessibility& accessibility, const AXElement& element);
// Empty on error.
std::vector<std::string> copyActionNames(Accessibility& accessibility, const AXElement& element);

} // namespace tarvello::platform
