#pragma once

#include "platform/core/Appearance.h"

#include <functional>
#include <optional>
#include <span>
#include <string_view>

// The look the user forces on the program's windows, and the resolution of layer colours under
// it. Main thread, except the reading of the style.
namespace tarvello::TarvelloSettings {

enum class InterfaceStyle { followSystem, light, dark };

std::span<const InterfaceStyle> allInterfaceStyles();
std::string_view rawValue(InterfaceStyle style);
// Exact and case-sensitive.
std::optional<InterfaceStyle> interfaceStyleFromRawValue(std::string_view raw);

// The appearance `style` forces on the windows; none for following the system.
std::optional<platform::Appearance> forcedAppearance(InterfaceStyle style);

// The demo appearance in demo mode, else the stored style (anything unknown follows the system).
InterfaceStyle interfaceStyle();
// Always writes, posts nothing (the caller applies the style); nothing in demo mode.
void setInterfaceStyle(InterfaceStyle style);

// The forced appearance, or the application's effective one when following the system or when
// the toolkit cannot provide the forced one.
platform::Appearance resolvedAppearance();
// Sets the forced appearance (none to follow the system) on the application and its windows.
void applyInterfaceStyle();

// A colour as a layer takes it, resolved under `appearance`, else under `resolvedAppearance`.
platform::RGBAColor resolvedCGColor(const platform::DynamicColor& color,
                                    std::optional<platform::Appearance> appearance = std::nullopt);
// For callers that run their own drawing-appearance block: stores the colour resolved under the
// current drawing appearance into `slot`.
void storeResolvedCGColor(const platform::DynamicColor& color,
                          std::optional<platform::RGBAColor>& slot);

} // namespace tarvello::TarvelloSettings
