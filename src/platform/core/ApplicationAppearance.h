#pragma once

#include "platform/core/Appearance.h"
#include "platform/core/ServiceSlot.h"

#include <functional>
#include <memory>
#include <optional>

namespace tarvello::platform {

// Posted on the default centre, with the service as object and the new `Appearance` under
// `appearanceKey`, when the application's effective appearance changes.
inline constexpr const char* effectiveAppearanceDidChangeNotification =
    "ApplicationEffectiveAppearanceDidChange";
inline constexpr const char* appearanceKey = "appearance";

// The appearance of the application and its windows. Main thread.
class ApplicationAppearance {
public:
    virtual ~ApplicationAppearance() = default;

    // What the application draws in now: the forced appearance, else the system's.
    virtual Appearance effectiveAppearance() const = 0;
    // False when the toolkit cannot draw in that appearance.
    virtual bool canProvide(Appearance appearance) const = 0;
    // Sets `appearance` on the application, then on every window it owns, visible or not, in
    // window-list order. None lets them follow the system again.
    virtual void setForcedAppearance(std::optional<Appearance> appearance) = 0;
    virtual std::optional<Appearance> forcedAppearance() const = 0;

    static ApplicationAppearance& current();
    // Replaces the service (null restores a fresh in-memory one); returns the previous.
    static ServiceSlot<ApplicationAppearance>& serviceSlot();
};

// The appearance colours resolve under on this thread: the one of the innermost
// `performAsCurrentDrawingAppearance`, else the application's effective appearance.
Appearance currentDrawingAppearance();
void performAsCurrentDrawingAppearance(Appearance appearance, const std::function<void()>& block);

// A colour as a layer takes it: resolved under the current drawing appearance.
inline RGBAColor layerColor(const DynamicColor& color) {
    return color.resolved(currentDrawingAppearance());
}

} // namespace tarvello::platform
