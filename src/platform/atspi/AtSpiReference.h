#pragma once

#include "platform/dbus/DBusValue.h"

#include <optional>
#include <string>
#include <vector>

namespace tarvello::platform {

// One accessible object on the accessibility bus: the unique name of the application's
// connection and the object's path.
struct AtSpiReference {
    std::string bus;
    std::string path;

    // What a toolkit answers for "no object".
    bool isNull() const;
    // A "(so)" structure as it arrives; none for anything else or the null object.
    static std::optional<AtSpiReference> from(const DBusValue& value);

    bool operator==(const AtSpiReference&) const = default;
    auto operator<=>(const AtSpiReference&) const = default;
};

// The objects of an "a(so)" answer, the null object left out.
std::vector<AtSpiReference> atSpiReferencesIn(const DBusReply& reply);

// The path of every application's root object.
inline constexpr const char* atSpiRootPath = "/org/a11y/atspi/accessible/root";

} // namespace tarvello::platform
