#pragma once

#include "platform/core/PropertyValue.h"
#include "platform/desktop/WindowServer.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tarvello {

// Window-server reads of Spaces. Blocking and safe on any thread; callers run them on the
// space-query queue.

// The window server's main connection, read once; every Space and window call passes it.
platform::ConnectionID makeSkyLightConnectionID();

// A system preference as a flag: a boolean as it is, a number by whether it is zero, anything
// else (missing, text) the default.
bool readPreferenceBool(const std::string& domain, const std::string& key, bool defaultValue);
// Read once each. One set of Spaces spans all displays (false when unset); tiled windows keep
// margins between them (true when unset).
bool readSpansDisplaysEnabled();
bool readTiledWindowMarginsEnabled();

// The "id64" of a Space dictionary: an unsigned number, native or as a number object; 0 is no
// Space.
std::optional<std::uint64_t> spaceIDFromValue(const platform::PropertyValue& value);

// The display dictionaries of a managed-display answer, in order; other elements are skipped.
std::vector<const platform::PropertyDictionary*>
managedDisplaySpaceDictionaries(const platform::PropertyArray& displays);
// The first display dictionary whose "Display Identifier" is `identifier`.
const platform::PropertyDictionary* findManagedDisplay(const platform::PropertyArray& displays,
                                                       const std::string& identifier);
// The readable "id64" values of the display's "Spaces", in order.
std::vector<std::uint64_t> spaceIDsOfManagedDisplay(const platform::PropertyDictionary& display);
// Space id to its trimmed "uuid", for the display's Spaces and then its current Space; blank
// identifiers are left out and a later entry replaces an earlier one.
std::map<std::uint64_t, std::string>
stableSpaceIdentifiersOfManagedDisplay(const platform::PropertyDictionary& display);
std::map<std::uint64_t, std::string>
stableSpaceIdentifiersOfManagedDisplays(const platform::PropertyArray& displays);

// The active Space when the window server names one, else the current Space of the first display
// entry that has one.
std::optional<std::uint64_t>
activeSpaceIDFromManagedDisplays(const platform::PropertyArray& displays,
                                 platform::ConnectionID connection);
// The current Space of every display entry with an identifier, as the window server reads it.
std::set<std::uint64_t> currentSpaceIDsByDisplay(const platform::PropertyArray& displays,
                                                 platform::ConnectionID connection);
// The Space list when one set of Spaces spans every display: the "Main" list when it holds the
// active Space, else the first list that does, else the first list with any Space.
std::vector<std::uint64_t> spanningSpaceIDs(const platform::PropertyArray& displays,
                                            std::optional<std::uint64_t> currentSpaceID);

// The Space shown on one display now; none when the display or its Space cannot be read.
std::optional<std::uint64_t> currentSpaceIDOfDisplay(std::uint32_t displayID);

} // namespace tarvello
