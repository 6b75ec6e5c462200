#pragma once

#include "platform/fs/URL.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace tarvello {

// What the badge reads learn from an application bundle's location: its lookup path, whether it
// lies in a default user folder, and its bundle identifier. Each costs file-system calls (and
// the identifier a property-list parse), so each is read once per location and kept until the
// Dock's tiles change. Any thread.
class DockTileBundleCache final {
public:
    struct Location {
        std::string applicationPath; // normalised
        bool isInDefaultUserFolder = false;
    };

    Location location(const platform::URL& bundle);
    // None when the bundle has no identifier; a bundle without one is read again next time.
    std::optional<std::string> bundleIdentifier(const platform::URL& bundle);
    void clear();

private:
    struct Entry {
        std::optional<Location> location;
        std::optional<std::string> identifier;
    };
    template <class Read, class Field>
    auto cached(const platform::URL& bundle, Field Entry::*field, Read read);

    std::mutex mutex_;
    std::uint64_t generation_ = 0;                   // a read that began before a clear is not kept
    std::unordered_map<std::string, Entry> entries_; // by the bundle's path
};

} // namespace tarvello
