#include "workspace/core/SpaceReaders.h"

#include "platform/core/UserDefaults.h"
#include "platform/desktop/Desktop.h"

#include <cmath>

namespace tarvello {

using platform::PropertyArray;
using platform::PropertyDictionary;
using platform::PropertyValue;
using platform::WindowServer;

namespace {

const PropertyValue* dictionaryEntry(const PropertyDictionary* dictionary, const char* key) {
    if (!dictionary) {
        return nullptr;
    }
    auto found = dictionary->find(key);
    return found == dictionary->end() ? nullptr : &found->second;
}

} // namespace

platform::ConnectionID makeSkyLightConnectionID() {
    static const platform::ConnectionID connection = WindowServer::current().mainConnectionID();
    return connection;
}

bool readSpansDisplaysEnabled() {
    static const bool enabled = [] {
        auto domain = platform::Desktop::current().systemPreferenceDomain("com.apple.spaces");
        auto value = domain ? domain->object("spans-displays") : std::nullopt;
        if (!value) {
            return false;
        }
        if (auto* flag = value->get<bool>()) {
            return *flag;
        }
        if (value->get<std::int64_t>() || value->get<double>()) {
            return platform::UserDefaults::boolValue(*value);
        }
        return false;
    }();
    return enabled;
}

std::optional<std::uint64_t> spaceIDFromValue(const PropertyValue& value) {
    if (auto* integer = value.get<std::int64_t>(); integer && *integer > 0) {
        return static_cast<std::uint64_t>(*integer);
    }
    if (auto* real = value.get<double>();
        real && std::isfinite(*real) && *real >= 1 && *real < 18446744073709551616.0) {
        return static_cast<std::uint64_t>(*real);
    }
    return std::nullopt;
}

std::optional<std::uint64_t> activeSpaceIDFromManagedDisplays(const PropertyArray& displays,
                                                              platform::ConnectionID connection) {
    if (auto active = WindowServer::current().activeSpace(connection)) {
        return active;
    }
    for (const auto& entry : displays) {
        auto* current = dictionaryEntry(entry.get<PropertyDictionary>(), "Current Space");
        auto* space = current ? current->get<PropertyDictionary>() : nullptr;
        auto* id = dictionaryEntry(space, "id64");
        if (auto value = id ? spaceIDFromValue(*id) : std::nullopt) {
            return value;
        }
    }
    return std::nullopt;
}

std::optional<std::uint64_t> currentSpaceIDOfDisplay(std::uint32_t displayID) {
    auto& windowServer = WindowServer::current();
    auto connection = makeSkyLightConnectionID();
    if (readSpansDisplaysEnabled()) {
        auto displays = windowServer.copyManagedDisplaySpaces(connection);
        return activeSpaceIDFromManagedDisplays(displays ? *displays : PropertyArray{}, connection);
    }
    for (const auto& display : windowServer.displays()) {
        if (display.displayID == displayID && display.uuid) {
            auto space = windowServer.currentSpaceForDisplay(connection, *display.uuid);
            return space ? std::optional(space) : std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace tarvello
