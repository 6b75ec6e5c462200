#include "workspace/ScreenSpaceSnapshot.h"

#include "workspace/core/SpaceReaders.h"

#include <algorithm>

namespace tarvello {

using platform::PropertyArray;
using platform::WindowServer;

namespace {

struct Reading {
    std::optional<std::uint64_t> first;
    std::optional<std::uint64_t> second;
    std::vector<std::uint64_t> spaceIDs;
    std::map<std::uint64_t, std::string> identifiers;
};

std::optional<std::uint64_t> nonZero(std::uint64_t value) {
    return value ? std::optional(value) : std::nullopt;
}

Reading readSpanning(platform::ConnectionID connection) {
    auto& server = WindowServer::current();
    auto a1 = server.activeSpace(connection);
    auto displays = server.copyManagedDisplaySpaces(connection).value_or(PropertyArray{});
    auto a2 = server.activeSpace(connection);
    std::optional<std::uint64_t> firstCurrent;
    for (const auto* display : managedDisplaySpaceDictionaries(displays)) {
        auto current = display->find("Current Space");
        auto* space = current == display->end()
                          ? nullptr
                          : current->second.get<platform::PropertyDictionary>();
        auto id =
            space && space->count("id64") ? spaceIDFromValue(space->at("id64")) : std::nullopt;
        if (id) {
            firstCurrent = id;
            break;
        }
    }
    Reading reading;
    reading.first = a1 ? std::optional(a1) : firstCurrent;
    reading.second = a2 ? std::optional(a2) : firstCurrent;
    reading.spaceIDs = spanningSpaceIDs(displays, reading.second);
    reading.identifiers = stableSpaceIdentifiersOfManagedDisplays(displays);
    return reading;
}

std::optional<Reading> readSeparate(std::uint32_t displayID, platform::ConnectionID connection) {
    auto& server = WindowServer::current();
    auto uuid = server.displayUUIDString(displayID);
    if (!uuid) {
        return std::nullopt;
    }
    Reading reading;
    reading.first = nonZero(server.currentSpaceForDisplay(connection, *uuid));
    auto displays = server.copyManagedDisplaySpaces(connection).value_or(PropertyArray{});
    reading.second = nonZero(server.currentSpaceForDisplay(connection, *uuid));
    if (const auto* display = findManagedDisplay(displays, *uuid)) {
        reading.spaceIDs = spaceIDsOfManagedDisplay(*display);
        reading.identifiers = stableSpaceIdentifiersOfManagedDisplay(*display);
    }
    return reading;
}

} // namespace

ScreenSpaceSnapshot readScreenSpaceSnapshot(std::uint32_t displayID,
                                            bool hasObservedStableSpaceIdentifiers) {
    auto connection = makeSkyLightConnectionID();
    auto reading = readSpansDisplaysEnabled() ? std::optional(readSpanning(connection))
                                              : readSeparate(displayID, connection);
    ScreenSpaceSnapshot snapshot;
    if (!reading) {
        return snapshot;
    }
    snapshot.spaceIDs = reading->spaceIDs;
    auto& list = reading->spaceIDs;
    bool settled = reading->first && reading->first == reading->second &&
                   std::find(list.begin(), list.end(), *reading->first) != list.end();
    if (!settled) {
        return snapshot;
    }
    auto current = *reading->first;
    auto identifier = reading->identifiers.find(current);
    bool identifierNeeded = hasObservedStableSpaceIdentifiers || !reading->identifiers.empty();
    if (identifierNeeded && identifier == reading->identifiers.end()) {
        return snapshot;
    }
    snapshot.currentSpaceID = current;
    snapshot.currentSpaceType =
        spaceTypeFromRawValue(WindowServer::current().spaceType(connection, current));
    if (identifier != reading->identifiers.end()) {
        snapshot.stableSpaceIdentifiers.emplace(current, identifier->second);
    }
    snapshot.isStable = true;
    return snapshot;
}

} // namespace tarvello
