#include "workspace/core/SpacesSnapshot.h"

#include "workspace/core/SpaceReaders.h"

namespace tarvello {

namespace {

SpacesSnapshot readSeparateSpaces(const platform::PropertyArray& displays,
                                  platform::ConnectionID connection) {
    SpacesSnapshot snapshot;
    snapshot.currentSpaceIDs = currentSpaceIDsByDisplay(displays, connection);
    for (const auto* display : managedDisplaySpaceDictionaries(displays)) {
        for (auto id : spaceIDsOfManagedDisplay(*display)) {
            snapshot.allSpaceIDs.insert(id);
        }
    }
    // The smallest current Space, so that the same desktop always reads the same.
    if (!snapshot.currentSpaceIDs.empty()) {
        snapshot.activeSpaceID = *snapshot.currentSpaceIDs.begin();
    } else if (auto active = platform::WindowServer::current().activeSpace(connection)) {
        snapshot.activeSpaceID = active;
        snapshot.currentSpaceIDs.insert(active);
    }
    snapshot.allSpaceIDs.insert(snapshot.currentSpaceIDs.begin(), snapshot.currentSpaceIDs.end());
    return snapshot;
}

SpacesSnapshot readSpanningSpaces(const platform::PropertyArray& displays,
                                  platform::ConnectionID connection) {
    SpacesSnapshot snapshot;
    snapshot.activeSpaceID = activeSpaceIDFromManagedDisplays(displays, connection);
    if (snapshot.activeSpaceID) {
        snapshot.currentSpaceIDs.insert(*snapshot.activeSpaceID);
    }
    for (auto id : spanningSpaceIDs(displays, snapshot.activeSpaceID)) {
        snapshot.allSpaceIDs.insert(id);
    }
    snapshot.allSpaceIDs.insert(snapshot.currentSpaceIDs.begin(), snapshot.currentSpaceIDs.end());
    return snapshot;
}

} // namespace

SpacesSnapshot readSpacesSnapshot() {
    auto connection = makeSkyLightConnectionID();
    // No answer at all reads as no display: only the active Space can still be found.
    auto displays = platform::WindowServer::current()
                        .copyManagedDisplaySpaces(connection)
                        .value_or(platform::PropertyArray{});
    return readSpansDisplaysEnabled() ? readSpanningSpaces(displays, connection)
                                      : readSeparateSpaces(displays, connection);
}

} // namespace tarvello
