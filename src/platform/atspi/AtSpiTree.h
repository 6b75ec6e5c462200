#pragma once

#include "platform/atspi/AtSpiBus.h"
#include "platform/atspi/AtSpiNode.h"
#include "platform/atspi/AtSpiReference.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tarvello::platform {

struct AtSpiTreeBounds {
    std::size_t maximumNodes = 0;
    int maximumDepth = 0;
    std::size_t maximumChildren = 0;
};

// The tree below one object with every object's record, read with the help of its
// application's own cache ("org.a11y.atspi.Cache"): one request lists what the cache holds,
// the children the cache does not hold are asked of their parents (one round for all the
// objects waiting), then one round reads what the cache leaves out (extents of what is on
// show, action names) and the whole records of the objects it does not hold.
struct AtSpiTree {
    struct Object {
        AtSpiReference reference;
        AtSpiNode node;
        std::size_t parent = 0; // position in `objects`; the root's is its own
        int depth = 0;
        // Positions in `objects`; none where a bound or a failed request left them unread.
        std::optional<std::vector<std::size_t>> children;
        bool read = false; // false: the object did not answer for its record
    };

    std::vector<Object> objects; // the root first
    bool cut = false;            // a bound ended the read
};

// None when the application keeps no cache, its cache does not hold `root` or it stopped
// answering.
std::optional<AtSpiTree> readAtSpiTree(const AtSpiBus& bus, const AtSpiReference& root,
                                       const AtSpiTreeBounds& bounds, double timeout);

} // namespace tarvello::platform
