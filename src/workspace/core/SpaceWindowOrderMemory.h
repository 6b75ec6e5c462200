#pragma once

#include "workspace/core/BoundedRecencyMap.h"

#include <compare>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvello {

// The bar's window order of each Space, kept under the Space's stable identifier once the
// window server has named one, else under its number. Lives as long as the process; never
// stored. Main thread only.
class SpaceWindowOrderMemory final {
public:
    static constexpr std::size_t maximumCount = 128;

    // The key of an order. A numeric and a stable identity are never equal.
    struct Identity {
        enum class Kind { numeric, stable };
        Kind kind = Kind::numeric;
        std::uint64_t spaceID = 0;      // numeric
        std::string stableIdentifier{}; // stable, normalised

        static Identity numeric(std::uint64_t id) { return {Kind::numeric, id, {}}; }
        static Identity stable(std::string identifier) {
            return {Kind::stable, 0, std::move(identifier)};
        }
        auto operator<=>(const Identity&) const = default;
    };

    BoundedRecencyMap<Identity, std::vector<std::uint32_t>> ordersByIdentity{maximumCount};
    BoundedRecencyMap<std::uint64_t, std::string> stableIdentifiersBySpaceID{maximumCount};

    // Whether anything changed; an empty order forgets the Space's order.
    bool recordWindowOrder(const std::vector<std::uint32_t>& order, std::uint64_t spaceID);
    // Empty when none is remembered; reading counts as use.
    std::vector<std::uint32_t> windowOrder(std::uint64_t spaceID);
    // Whether the binding changed. An order kept under the Space's number moves to the
    // identifier, unless the identifier already has one.
    bool bindStableIdentifier(const std::string& identifier, std::uint64_t spaceID);

    // Trimmed and lower-cased; empty means no identifier.
    static std::string normalizedStableIdentifier(const std::string& identifier);

private:
    Identity identityOf(std::uint64_t spaceID);
};

} // namespace tarvello
