#include "platform/atspi/AtSpiTree.h"

#include "platform/atspi/AtSpiVocabulary.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tarvello::platform {

namespace {

constexpr const char* cachePath = "/org/a11y/atspi/cache";
constexpr const char* actionInterface = "org.a11y.atspi.Action";
constexpr const char* componentInterface = "org.a11y.atspi.Component";

// One object as the application's cache lists it.
struct CacheItem {
    AtSpiReference object;
    std::optional<AtSpiReference> parent;
    int indexInParent = -1;
    int childCount = -1; // -1: not said
    // Older caches list the children themselves instead of index and count.
    std::optional<std::vector<AtSpiReference>> children;
    bool hasAction = true;
    bool hasComponent = true;
    std::string name;
    std::uint32_t role = 0;
    std::uint64_t states = 0;
};

// "((so)(so)(so)iiassusau)", or the older "((so)(so)(so)a(so)assusau)".
std::optional<CacheItem> cacheItemOf(const DBusValue& value) {
    auto* fields = value.array();
    if (!fields || (fields->size() != 10 && fields->size() != 9)) {
        return std::nullopt;
    }
    auto object = AtSpiReference::from((*fields)[0]);
    if (!object) {
        return std::nullopt;
    }
    CacheItem item;
    item.object = std::move(*object);
    item.parent = AtSpiReference::from((*fields)[2]);
    std::size_t next = 3;
    if (fields->size() == 10) {
        item.indexInParent = int((*fields)[3].integer().value_or(-1));
        item.childCount = int((*fields)[4].integer().value_or(-1));
        next = 5;
    } else if (auto* children = (*fields)[3].array()) {
        item.children.emplace();
        for (const auto& child : *children) {
            if (auto reference = AtSpiReference::from(child)) {
                item.children->push_back(std::move(*reference));
            }
        }
        next = 4;
    }
    if (auto* interfaces = (*fields)[next].array(); interfaces && !interfaces->empty()) {
        auto offers = [&](const char* name) {
            return std::any_of(interfaces->begin(), interfaces->end(),
                               [&](const DBusValue& entry) { return entry.text() == name; });
        };
        item.hasAction = offers(actionInterface);
        item.hasComponent = offers(componentInterface);
    }
    item.name = (*fields)[next + 1].text().value_or("");
    item.role = std::uint32_t((*fields)[next + 2].integer().value_or(0));
    item.states = atSpiStates((*fields)[next + 4]);
    return item;
}

std::optional<std::vector<CacheItem>> readCache(const AtSpiBus& bus, const std::string& application,
                                                double timeout) {
    auto reply =
        bus.call({application, cachePath}, "org.a11y.atspi.Cache", "GetItems", {}, timeout);
    auto* entries = reply.values.empty() ? nullptr : reply.values.front().array();
    if (!entries || entries->empty()) {
        return std::nullopt;
    }
    std::vector<CacheItem> items;
    items.reserve(entries->size());
    for (const auto& entry : *entries) {
        if (auto item = cacheItemOf(entry)) {
            items.push_back(std::move(*item));
        }
    }
    return items;
}

// The cache's items arranged by parent, each object's children in their order.
class CacheIndex {
public:
    explicit CacheIndex(const std::vector<CacheItem>& items) {
        for (std::size_t at = 0; at < items.size(); ++at) {
            positions_.emplace(items[at].object, at);
            if (items[at].parent) {
                listed_[*items[at].parent].emplace_back(items[at].indexInParent, at);
            }
        }
    }

    std::optional<std::size_t> find(const AtSpiReference& object) const {
        auto found = positions_.find(object);
        return found == positions_.end() ? std::nullopt : std::optional(found->second);
    }

    // The item's children; none unless the cache holds every one of them.
    std::optional<std::vector<std::size_t>> childrenOf(const CacheItem& item) const {
        std::vector<std::size_t> children;
        if (item.children) {
            for (const auto& child : *item.children) {
                auto at = find(child);
                if (!at) {
                    return std::nullopt;
                }
                children.push_back(*at);
            }
            return children;
        }
        if (item.childCount < 0) {
            return std::nullopt;
        }
        auto found = listed_.find(item.object);
        auto entries =
            found == listed_.end() ? std::vector<std::pair<int, std::size_t>>{} : found->second;
        if (entries.size() != std::size_t(item.childCount)) {
            return std::nullopt;
        }
        std::sort(entries.begin(), entries.end());
        for (std::size_t index = 0; index < entries.size(); ++index) {
            if (entries[index].first != int(index)) {
                return std::nullopt;
            }
            children.push_back(entries[index].second);
        }
        return children;
    }

private:
    std::map<AtSpiReference, std::size_t> positions_;
    std::map<AtSpiReference, std::vector<std::pair<int, std::size_t>>> listed_;
};

// Lays out the tree below the root within the bounds: what the cache holds whole at once, the
// children of the rest asked of the objects, one round for every object waiting.
class TreeLayout {
public:
    TreeLayout(const std::vector<CacheItem>& items, const CacheIndex& index,
               const AtSpiTreeBounds& bounds)
        : items_(items), index_(index), bounds_(bounds) {}

    AtSpiTree& tree() { return tree_; }
    // The cache item of each object, where the cache holds it.
    const std::vector<std::optional<std::size_t>>& itemOf() const { return itemOf_; }

    void layOut(const AtSpiBus& bus, const AtSpiReference& root, double timeout) {
        place(root, 0, 0);
        expand(0);
        while (!waiting_.empty() && !tree_.cut) {
            auto asking = std::exchange(waiting_, {});
            std::vector<DBusMethodCall> calls;
            for (auto at : asking) {
                const auto& object = tree_.objects[at].reference;
                calls.push_back(
                    {object.bus, object.path, "org.a11y.atspi.Accessible", "GetChildren", {}});
            }
            auto replies = bus.connection().callAll(calls, timeout);
            for (std::size_t index = 0; index < asking.size() && !tree_.cut; ++index) {
                auto references = atSpiReferencesIn(replies[index]);
                if (!replies[index].succeeded() || references.size() > bounds_.maximumChildren) {
                    continue;
                }
                for (auto child :
                     adopt(asking[index], references).value_or(std::vector<std::size_t>{})) {
                    expand(child);
                }
            }
        }
    }

private:
    std::size_t place(const AtSpiReference& object, std::size_t parent, int depth) {
        placed_.emplace(object, tree_.objects.size());
        tree_.objects.push_back({object, {}, parent, depth, std::nullopt, false});
        itemOf_.push_back(index_.find(object));
        return tree_.objects.size() - 1;
    }

    // Places the children of an object: the ones new to the tree, none once a bound ends it.
    std::optional<std::vector<std::size_t>> adopt(std::size_t at,
                                                  const std::vector<AtSpiReference>& children) {
        std::vector<std::size_t> positions;
        std::vector<std::size_t> added;
        for (const auto& child : children) {
            if (auto known = placed_.find(child); known != placed_.end()) {
                positions.push_back(known->second);
                continue;
            }
            if (tree_.objects.size() > bounds_.maximumNodes) {
                tree_.cut = true;
                return std::nullopt;
            }
            positions.push_back(place(child, at, tree_.objects[at].depth + 1));
            added.push_back(positions.back());
        }
        tree_.objects[at].children = std::move(positions);
        return added;
    }

    // Goes down from an object through what the cache holds whole; objects whose children it
    // does not hold wait for a round of requests.
    void expand(std::size_t from) {
        std::vector<std::size_t> queue{from};
        for (std::size_t next = 0; next < queue.size() && !tree_.cut; ++next) {
            auto at = queue[next];
            auto item = itemOf_[at];
            if (tree_.objects[at].depth >= bounds_.maximumDepth) {
                tree_.cut = tree_.cut || !item || items_[*item].childCount != 0;
                continue;
            }
            auto children = item ? index_.childrenOf(items_[*item]) : std::nullopt;
            if (!children) {
                waiting_.push_back(at);
                continue;
            }
            if (children->size() > bounds_.maximumChildren) {
                continue;
            }
            std::vector<AtSpiReference> references;
            for (auto child : *children) {
                references.push_back(items_[child].object);
            }
            if (auto added = adopt(at, references)) {
                queue.insert(queue.end(), added->begin(), added->end());
            }
        }
    }

    const std::vector<CacheItem>& items_;
    const CacheIndex& index_;
    const AtSpiTreeBounds& bounds_;
    AtSpiTree tree_;
    std::vector<std::optional<std::size_t>> itemOf_;
    std::map<AtSpiReference, std::size_t> placed_;
    std::vector<std::size_t> waiting_;
};

// The records of the tree's objects in one round: for those the cache holds what it says, the
// names of role numbers not seen before, the extents of what may be on show and the action
// names of what has actions; the others are read whole. False when the application went away
// or stopped answering.
bool record(const AtSpiBus& bus, const std::string& application,
            const std::vector<CacheItem>& items,
            const std::vector<std::optional<std::size_t>>& itemOf, AtSpiTree& tree,
            double timeout) {
    const bool relative = bus.placesRelativeToWindow(application, timeout);
    const int onShow = relative ? AtSpiState::visible : AtSpiState::showing;
    std::vector<DBusMethodCall> calls;
    std::map<std::uint32_t, std::size_t> roleCalls;
    std::vector<std::pair<std::optional<std::size_t>, std::optional<std::size_t>>> nodeCalls(
        tree.objects.size());
    std::vector<std::optional<std::size_t>> wholeCalls(tree.objects.size());
    for (std::size_t at = 0; at < tree.objects.size(); ++at) {
        const auto& object = tree.objects[at].reference;
        if (!itemOf[at]) {
            wholeCalls[at] = calls.size();
            addAtSpiNodeCalls(object, relative, calls);
            continue;
        }
        const auto& item = items[*itemOf[at]];
        if (!bus.roleName(application, item.role) && !roleCalls.count(item.role)) {
            roleCalls.emplace(item.role, calls.size());
            calls.push_back(
                {object.bus, object.path, "org.a11y.atspi.Accessible", "GetRoleName", {}});
        }
        if (item.hasComponent && AtSpiState::has(item.states, onShow)) {
            nodeCalls[at].first = calls.size();
            calls.push_back({object.bus,
                             object.path,
                             componentInterface,
                             "GetExtents",
                             {std::uint32_t(relative ? 1 : 0)}});
        }
        if (item.hasAction) {
            nodeCalls[at].second = calls.size();
            calls.push_back({object.bus, object.path, actionInterface, "GetActions", {}});
        }
    }
    auto replies = bus.connection().callAll(calls, timeout);
    for (const auto& [role, at] : roleCalls) {
        auto outcome = outcomeOf(replies[at]);
        if (outcome == AtSpiOutcome::gone || outcome == AtSpiOutcome::timedOut) {
            return false;
        }
        if (auto name =
                replies[at].values.empty() ? std::nullopt : replies[at].values.front().text()) {
            bus.keepRoleName(application, role, std::move(*name));
        }
    }
    auto answer = [&](std::optional<std::size_t> call) -> const DBusValue* {
        return call && replies[*call].succeeded() && !replies[*call].values.empty()
                   ? &replies[*call].values.front()
                   : nullptr;
    };
    for (std::size_t at = 0; at < tree.objects.size(); ++at) {
        auto& object = tree.objects[at];
        if (wholeCalls[at]) {
            auto read = atSpiNodeFrom(&replies[*wholeCalls[at]], relative);
            object.read = read.node.has_value();
            object.node = std::move(read.node).value_or(AtSpiNode{});
            continue;
        }
        const auto& item = items[*itemOf[at]];
        object.node.roleName = bus.roleName(application, item.role).value_or("");
        object.node.name = item.name;
        object.node.states = item.states;
        object.node.relativeToWindow = relative;
        if (auto* extents = answer(nodeCalls[at].first)) {
            object.node.extents = atSpiExtents(*extents);
        }
        if (auto* actions = answer(nodeCalls[at].second)) {
            addAtSpiActions(object.node, *actions);
        }
        object.read = true;
    }
    return true;
}

} // namespace

std::optional<AtSpiTree> readAtSpiTree(const AtSpiBus& bus, const AtSpiReference& root,
                                       const AtSpiTreeBounds& bounds, double timeout) {
    auto items = readCache(bus, root.bus, timeout);
    auto index = items ? std::optional<CacheIndex>(std::in_place, *items) : std::nullopt;
    if (!index || !index->find(root)) {
        return std::nullopt;
    }
    TreeLayout layout(*items, *index, bounds);
    layout.layOut(bus, root, timeout);
    auto& tree = layout.tree();
    if (!record(bus, root.bus, *items, layout.itemOf(), tree, timeout)) {
        return std::nullopt;
    }
    return tree;
}

} // namespace tarvello::platform
