#pragma once

#include "platform/atspi/AtSpiBus.h"
#include "platform/atspi/AtSpiNode.h"
#include "platform/atspi/AtSpiReference.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace tarvello::platform {

// What shows of the tree below one object (a window's frame): the objects on show, each with its
// record and its children on show, nothing of what does not show. A window of tens of thousands
// of rows, most of them scrolled away, costs what its visible part does.
//
// The tree is walked level by level below the objects on show only, every request of a level in
// flight at once: the children of the level, then their records and child counts. A container
// of many children is asked only for the run of them that shows, found from where its extents
// put the part in sight, checked at its ends, and else by halving; a container's count and
// states are the application's word, so no more of its children are asked for than the walk
// keeps, and the looking has a bound of its own. Role names are asked once per role of an
// application. (The toolkits' own match of states walks the whole tree inside
// the application: half a second for 50,000 objects.)
struct AtSpiShowingTree {
    struct Object {
        AtSpiReference reference;
        AtSpiNode node;
        std::vector<std::size_t> children; // positions in `objects`, on show, in their order
    };

    std::vector<Object> objects; // the root first; its record is not read
    bool cut = false;            // `maximumNodes` ended the read
};

// None when the root's application is gone or stopped answering.
std::optional<AtSpiShowingTree> readAtSpiShowingTree(const AtSpiBus& bus,
                                                     const AtSpiReference& root,
                                                     std::size_t maximumNodes, double timeout);

} // namespace tarvello::platform
