#include "workspace/core/SpaceReaders.h"

#include "platform/core/UserDefaults.h"
#include "platform/desktop/Desktop.h"
#include "platform/text/Trimming.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace tarvello {

using platform::PropertyArray;
using platform::PropertyDictionary;
using platform::PropertyValue;
using platform::WindowServer;

namespace {

// What is read once from the installed desktop; a newly installed desktop is read again.
struct SpaceServerSettings {
    platform::ConnectionID connection = 0;
    bool spansDisplays = false;
    bool tiledWindowMargins = true;
};

SpaceServerSettings spaceServerSettings() {
    static std::mutex mutex;
    static std::optional<std::uint64_t> readFrom;
    static SpaceServerSettings settings;
    std::lock_guard lock(mutex);
    auto install = platform::Desktop::installCount();
    if (readFrom != install) {
        settings.connection = WindowServer::current().mainConnectionID();
        settings.spansDisplays = readPreferenceBool("com.apple.spaces", "spans-displays", false);
        settings.tiledWindowMargins =
            readPreferenceBool("com.apple.WindowManager", "EnableTiledWindowMargins", true);
        readFrom = install;
    }
    return settings;
}

const PropertyValue* entry(const PropertyDictionary* dictionary, const char* key) {
    if (!dictionary) {
        return nullptr;
    }
    auto found = dictionary->find(key);
    return found == dictionary->end() ? nullptr : &found->second;
}

std::optional<std::uint64_t> spaceIDOf(const PropertyValue* space) {
    auto* id = entry(space ? space->get<PropertyDictionary>() : nullptr, "id64");
    return id ? spaceIDFromValue(*id) : std::nullopt;
}

const PropertyArray* spacesOf(const PropertyDictionary& display) {
    auto* spaces = entry(&display, "Spaces");
    return spaces ? spaces->get<PropertyArray>() : nullptr;
}

void addStableIdentifier(const PropertyValue& space, std::map<std::uint64_t, std::string>& into) {
    auto id = spaceIDOf(&space);
    auto* uuid = entry(space.get<PropertyDictionary>(), "uuid");
    auto* text = uuid ? uuid->get<std::string>() : nullptr;
    if (!id || !text) {
        return;
    }
    auto trimmed = platform::trimmingWhitespaceAndNewlines(*text);
    if (!trimmed.empty()) {
        into[*id] = std::move(trimmed);
    }
}

bool contains(const std::vector<std::uint64_t>& list, std::uint64_t id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

} // namespace

platform::ConnectionID makeSkyLightConnectionID() {
    return spaceServerSettings().connection;
}

bool readPreferenceBool(const std::string& domain, const std::string& key, bool defaultValue) {
    auto values = platform::Desktop::current().systemPreferenceDomain(domain);
    auto value = values ? values->object(key) : std::nullopt;
    if (!value) {
        return defaultValue;
    }
    if (auto* flag = value->get<bool>()) {
        return *flag;
    }
    if (value->is<std::int64_t>() || value->is<double>()) {
        return platform::UserDefaults::boolValue(*value);
    }
    return defaultValue;
}

bool readSpansDisplaysEnabled() {
    return spaceServerSettings().spansDisplays;
}

bool readTiledWindowMarginsEnabled() {
    return spaceServerSettings().tiledWindowMargins;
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

std::vector<const PropertyDictionary*>
managedDisplaySpaceDictionaries(const PropertyArray& displays) {
    std::vector<const PropertyDictionary*> dictionaries;
    for (const auto& display : displays) {
        if (auto* dictionary = display.get<PropertyDictionary>()) {
            dictionaries.push_back(dictionary);
        }
    }
    return dictionaries;
}

const PropertyDictionary* findManagedDisplay(const PropertyArray& displays,
                                             const std::string& identifier) {
    for (const auto* display : managedDisplaySpaceDictionaries(displays)) {
        auto* name = entry(display, "Display Identifier");
        if (name && name->get<std::string>() && *name->get<std::string>() == identifier) {
            return display;
        }
    }
    return nullptr;
}

std::vector<std::uint64_t> spaceIDsOfManagedDisplay(const PropertyDictionary& display) {
    std::vector<std::uint64_t> ids;
    if (auto* spaces = spacesOf(display)) {
        for (const auto& space : *spaces) {
            if (auto id = spaceIDOf(&space)) {
                ids.push_back(*id);
            }
        }
    }
    return ids;
}

std::map<std::uint64_t, std::string>
stableSpaceIdentifiersOfManagedDisplay(const PropertyDictionary& display) {
    std::map<std::uint64_t, std::string> identifiers;
    if (auto* spaces = spacesOf(display)) {
        for (const auto& space : *spaces) {
            addStableIdentifier(space, identifiers);
        }
    }
    if (auto* current = entry(&display, "Current Space")) {
        addStableIdentifier(*current, identifiers);
    }
    return identifiers;
}

std::map<std::uint64_t, std::string>
stableSpaceIdentifiersOfManagedDisplays(const PropertyArray& displays) {
    std::map<std::uint64_t, std::string> identifiers;
    for (const auto* display : managedDisplaySpaceDictionaries(displays)) {
        for (auto& [id, identifier] : stableSpaceIdentifiersOfManagedDisplay(*display)) {
            identifiers[id] = std::move(identifier);
        }
    }
    return identifiers;
}

std::optional<std::uint64_t> activeSpaceIDFromManagedDisplays(const PropertyArray& displays,
                                                              platform::ConnectionID connection) {
    if (auto active = WindowServer::current().activeSpace(connection)) {
        return active;
    }
    for (const auto* display : managedDisplaySpaceDictionaries(displays)) {
        if (auto id = spaceIDOf(entry(display, "Current Space"))) {
            return id;
        }
    }
    return std::nullopt;
}

std::set<std::uint64_t> currentSpaceIDsByDisplay(const PropertyArray& displays,
                                                 platform::ConnectionID connection) {
    std::set<std::uint64_t> ids;
    auto& windowServer = WindowServer::current();
    for (const auto* display : managedDisplaySpaceDictionaries(displays)) {
        auto* name = entry(display, "Display Identifier");
        auto* identifier = name ? name->get<std::string>() : nullptr;
        if (!identifier) {
            continue;
        }
        if (auto id = windowServer.currentSpaceForDisplay(connection, *identifier)) {
            ids.insert(id);
        }
    }
    return ids;
}

std::vector<std::uint64_t> spanningSpaceIDs(const PropertyArray& displays,
                                            std::optional<std::uint64_t> currentSpaceID) {
    if (auto* main = findManagedDisplay(displays, "Main")) {
        auto list = spaceIDsOfManagedDisplay(*main);
        if (!list.empty() && (!currentSpaceID || contains(list, *currentSpaceID))) {
            return list;
        }
    }
    auto dictionaries = managedDisplaySpaceDictionaries(displays);
    if (currentSpaceID) {
        for (const auto* display : dictionaries) {
            auto list = spaceIDsOfManagedDisplay(*display);
            if (contains(list, *currentSpaceID)) {
                return list;
            }
        }
    }
    for (const auto* display : dictionaries) {
        if (auto list = spaceIDsOfManagedDisplay(*display); !list.empty()) {
            return list;
        }
    }
    return {};
}

std::optional<std::uint64_t> currentSpaceIDOfDisplay(std::uint32_t displayID) {
    auto& windowServer = WindowServer::current();
    auto connection = makeSkyLightConnectionID();
    if (readSpansDisplaysEnabled()) {
        auto displays = windowServer.copyManagedDisplaySpaces(connection);
        return activeSpaceIDFromManagedDisplays(displays ? *displays : PropertyArray{}, connection);
    }
    auto uuid = windowServer.displayUUIDString(displayID);
    if (!uuid) {
        return std::nullopt;
    }
    auto space = windowServer.currentSpaceForDisplay(connection, *uuid);
    return space ? std::optional(space) : std::nullopt;
}

} // namespace tarvello
