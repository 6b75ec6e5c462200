#pragma once

#include "platform/desktop/ApplicationIcon.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tarvello {

// Window numbers of a Space, most recently used first, each once.
struct SpaceWindowRecency {
    std::vector<std::uint32_t> windowIDs;
};

// One Mission Control Space. Owned by the Spaces table and referenced by the windows on it;
// never copied. Main thread only.
class Space final {
public:
    explicit Space(std::uint64_t spaceID) : id(spaceID) {}
    Space(const Space&) = delete;
    Space& operator=(const Space&) = delete;

    const std::uint64_t id;
    bool isCurrent = false;
    std::optional<std::uint32_t> lastAccessedWindowID;
    platform::ApplicationIconRef lastAccessedWindowIcon;
    SpaceWindowRecency windowRecency;
};

using SpacePtr = std::shared_ptr<Space>;

} // namespace tarvello
