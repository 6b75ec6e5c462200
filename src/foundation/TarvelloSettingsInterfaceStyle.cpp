#include "foundation/TarvelloSettingsInterfaceStyle.h"

#include "foundation/DemoAppearanceOverride.h"
#include "foundation/TarvelloSettingsKeys.h"
#include "platform/core/ApplicationAppearance.h"
#include "platform/core/UserDefaults.h"
#include "runtime/LaunchSwitches.h"

#include <array>
#include <string>

namespace tarvello::TarvelloSettings {

using platform::Appearance;
using platform::ApplicationAppearance;

namespace {

constexpr std::array styles{InterfaceStyle::followSystem, InterfaceStyle::light,
                            InterfaceStyle::dark};

// The forced appearance when the toolkit can draw in it.
std::optional<Appearance> providedAppearance(InterfaceStyle style) {
    auto forced = forcedAppearance(style);
    if (forced && ApplicationAppearance::current().canProvide(*forced)) {
        return forced;
    }
    return std::nullopt;
}

} // namespace

std::optional<Appearance> forcedAppearance(InterfaceStyle style) {
    switch (style) {
    case InterfaceStyle::light:
        return Appearance::light;
    case InterfaceStyle::dark:
        return Appearance::dark;
    case InterfaceStyle::followSystem:
        break;
    }
    return std::nullopt;
}

std::span<const InterfaceStyle> allInterfaceStyles() {
    return styles;
}

std::string_view rawValue(InterfaceStyle style) {
    switch (style) {
    case InterfaceStyle::light:
        return "light";
    case InterfaceStyle::dark:
        return "dark";
    case InterfaceStyle::followSystem:
        break;
    }
    return "followSystem";
}

std::optional<InterfaceStyle> interfaceStyleFromRawValue(std::string_view raw) {
    for (auto style : styles) {
        if (rawValue(style) == raw) {
            return style;
        }
    }
    return std::nullopt;
}

InterfaceStyle interfaceStyle() {
    if (auto demo = demoAppearanceOverride()) {
        return *demo;
    }
    auto stored = platform::UserDefaults::standard().string(TarvelloSettingsKeys::interfaceStyle);
    return stored ? interfaceStyleFromRawValue(*stored).value_or(InterfaceStyle::followSystem)
                  : InterfaceStyle::followSystem;
}

void setInterfaceStyle(InterfaceStyle style) {
    if (isDemoModeEnabled()) {
        return;
    }
    platform::UserDefaults::standard().set(TarvelloSettingsKeys::interfaceStyle,
                                           std::string(rawValue(style)));
}

Appearance resolvedAppearance() {
    return providedAppearance(interfaceStyle())
        .value_or(ApplicationAppearance::current().effectiveAppearance());
}

void applyInterfaceStyle() {
    ApplicationAppearance::current().setForcedAppearance(providedAppearance(interfaceStyle()));
}

platform::RGBAColor resolvedCGColor(const platform::DynamicColor& color,
                                    std::optional<Appearance> appearance) {
    std::optional<platform::RGBAColor> slot;
    platform::performAsCurrentDrawingAppearance(appearance.value_or(resolvedAppearance()),
                                                [&] { storeResolvedCGColor(color, slot); });
    return slot.value_or(platform::layerColor(color));
}

void storeResolvedCGColor(const platform::DynamicColor& color,
                          std::optional<platform::RGBAColor>& slot) {
    slot = platform::layerColor(color);
}

} // namespace tarvello::TarvelloSettings
