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
// Where the application matches states itself ("org.a11y.atspi.Collection"), one request lists
// the objects on show and one round reads their records and parents; elsewhere the tree is
// walked level by level, each level's requests in flight at once, below the objects on show
// only. Role names are asked once per role of an application.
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
