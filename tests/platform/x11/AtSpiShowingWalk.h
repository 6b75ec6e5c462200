#pragma once

#include "platform/atspi/AtSpiBus.h"
#include "platform/atspi/AtSpiNode.h"
#include "platform/atspi/AtSpiVocabulary.h"

#include <cstddef>
#include <deque>
#include <set>
#include <vector>

namespace tarvello::testing {

// Walks an application's objects on the accessibility bus level by level, as a screen reader
// finds them: each showing object is visited and its children read; at most `limit` objects.
template <class Visit>
void forEachShowingAtSpiObject(const platform::AtSpiBus& bus,
                               const platform::AtSpiReference& application, std::size_t limit,
                               Visit visit) {
    using namespace platform;
    std::deque<AtSpiReference> queue{application};
    std::set<AtSpiReference> seen{application};
    while (!queue.empty() && seen.size() < limit) {
        auto object = queue.front();
        queue.pop_front();
        auto reply = bus.call(object, "org.a11y.atspi.Accessible", "GetChildren", {}, 5);
        std::vector<AtSpiReference> children;
        for (const auto& item :
             reply.values.empty() ? DBusValue::Array{} : *reply.values.front().array()) {
            if (auto child = AtSpiReference::from(item); child && seen.insert(*child).second) {
                children.push_back(*child);
            }
        }
        auto reads = readAtSpiNodes(bus, children, 5);
        for (std::size_t index = 0; index < children.size(); ++index) {
            const auto& node = reads[index].node;
            if (node && AtSpiState::has(node->states, AtSpiState::showing)) {
                visit(*node);
                queue.push_back(children[index]);
            }
        }
    }
}

} // namespace tarvello::testing
