#include "platform/atspi/AtSpiShowingTree.h"

#include "platform/atspi/AtSpiVocabulary.h"

#include <map>
#include <set>
#include <string>
#include <utility>

namespace tarvello::platform {

namespace {

constexpr const char* showingAccessibleInterface = "org.a11y.atspi.Accessible";
constexpr const char* showingPropertiesInterface = "org.freedesktop.DBus.Properties";
constexpr std::uint32_t canonicalOrder = 1;
constexpr std::int32_t matchAll = 1;
// Bounds on a walk of a toolkit's tree that may be deep or wide.
constexpr int showingMaximumDepth = 40;
constexpr std::size_t showingMaximumChildren = 4096;

// What the objects on show have: visible, and showing where the toolkit places objects on the
// screen (a toolkit placing them relative to their window does not say what shows).
std::uint64_t onShowStates(bool relative) {
    auto visible = std::uint64_t(1) << AtSpiState::visible;
    return relative ? visible : visible | (std::uint64_t(1) << AtSpiState::showing);
}

// "(aiia{ss}iaiiasib)": every one of the states, anything else.
DBusStructure showingRule(std::uint64_t states) {
    std::vector<std::int32_t> words{std::int32_t(std::uint32_t(states & 0xFFFFFFFF)),
                                    std::int32_t(std::uint32_t(states >> 32))};
    return DBusStructure{{words, matchAll, std::map<std::string, std::string>{}, matchAll,
                          std::vector<std::int32_t>{}, matchAll, std::vector<std::string>{},
                          matchAll, false}};
}

struct Record {
    bool answered = false;
    std::optional<std::uint32_t> role;
    AtSpiNode node;
    std::optional<AtSpiReference> parent;
};

const DBusValue* firstAnswer(const DBusReply& reply) {
    return reply.succeeded() && !reply.values.empty() ? &reply.values.front() : nullptr;
}

// One round for the records of all the objects (and their parents, with `parents`); the role
// numbers the application's names were not read for yet are asked in one more round.
std::vector<Record> readRecords(const AtSpiBus& bus, const std::vector<AtSpiReference>& objects,
                                bool relative, bool parents, double timeout) {
    const std::size_t each = parents ? 6 : 5;
    std::vector<DBusMethodCall> calls;
    calls.reserve(objects.size() * each);
    for (const auto& object : objects) {
        calls.push_back({object.bus, object.path, showingAccessibleInterface, "GetRole", {}});
        calls.push_back({object.bus, object.path, showingAccessibleInterface, "GetState", {}});
        calls.push_back({object.bus,
                         object.path,
                         "org.a11y.atspi.Component",
                         "GetExtents",
                         {std::uint32_t(relative ? 1 : 0)}});
        calls.push_back({object.bus,
                         object.path,
                         showingPropertiesInterface,
                         "Get",
                         {std::string(showingAccessibleInterface), std::string("Name")}});
        calls.push_back({object.bus, object.path, "org.a11y.atspi.Action", "GetActions", {}});
        if (parents) {
            calls.push_back({object.bus,
                             object.path,
                             showingPropertiesInterface,
                             "Get",
                             {std::string(showingAccessibleInterface), std::string("Parent")}});
        }
    }
    auto replies = bus.connection().callAll(calls, timeout);
    std::vector<Record> records(objects.size());
    // One object of each role whose name is not known yet; objects of a toolkit that tells no
    // role number are asked their role's name themselves.
    std::map<std::pair<std::string, std::uint32_t>, std::size_t> unnamed;
    std::vector<std::size_t> unnumbered;
    for (std::size_t index = 0; index < objects.size(); ++index) {
        const auto* reply = &replies[index * each];
        auto& record = records[index];
        record.answered = reply[1].succeeded();
        if (!record.answered) {
            continue;
        }
        auto* role = firstAnswer(reply[0]);
        if (role && role->integer()) {
            record.role = std::uint32_t(*role->integer());
        }
        record.node.states = firstAnswer(reply[1]) ? atSpiStates(*firstAnswer(reply[1])) : 0;
        record.node.extents =
            firstAnswer(reply[2]) ? atSpiExtents(*firstAnswer(reply[2])) : std::nullopt;
        record.node.relativeToWindow = relative;
        record.node.name = firstAnswer(reply[3]) ? firstAnswer(reply[3])->text().value_or("") : "";
        if (firstAnswer(reply[4])) {
            addAtSpiActions(record.node, *firstAnswer(reply[4]));
        }
        if (parents && firstAnswer(reply[5])) {
            record.parent = AtSpiReference::from(*firstAnswer(reply[5]));
        }
        const auto& application = objects[index].bus;
        if (!record.role) {
            unnumbered.push_back(index);
        } else if (!bus.roleName(application, *record.role)) {
            unnamed.emplace(std::pair(application, *record.role), index);
        }
    }
    std::vector<DBusMethodCall> names;
    for (const auto& [role, index] : unnamed) {
        names.push_back({objects[index].bus,
                         objects[index].path,
                         showingAccessibleInterface,
                         "GetRoleName",
                         {}});
    }
    for (auto index : unnumbered) {
        names.push_back({objects[index].bus,
                         objects[index].path,
                         showingAccessibleInterface,
                         "GetRoleName",
                         {}});
    }
    auto answers =
        names.empty() ? std::vector<DBusReply>{} : bus.connection().callAll(names, timeout);
    std::size_t at = 0;
    for (const auto& [role, index] : unnamed) {
        if (auto* name = firstAnswer(answers[at++]); name && name->text()) {
            bus.keepRoleName(role.first, role.second, *name->text());
        }
    }
    for (auto index : unnumbered) {
        auto* name = firstAnswer(answers[at++]);
        records[index].node.roleName = name ? name->text().value_or("") : "";
    }
    for (std::size_t index = 0; index < objects.size(); ++index) {
        auto& record = records[index];
        if (record.role) {
            record.node.roleName = bus.roleName(objects[index].bus, *record.role).value_or("");
        }
    }
    return records;
}

// The toolkit's own match: every object on show, parents before their children. None when it
// has no such request.
std::optional<AtSpiShowingTree> matchShowing(const AtSpiBus& bus, const AtSpiReference& root,
                                             bool relative, std::size_t maximumNodes,
                                             double timeout, bool& gone) {
    auto reply = bus.call(
        root, "org.a11y.atspi.Collection", "GetMatches",
        {showingRule(onShowStates(relative)), canonicalOrder, std::int32_t(0), true}, timeout);
    auto outcome = outcomeOf(reply);
    if (outcome != AtSpiOutcome::answered) {
        gone = outcome == AtSpiOutcome::gone || outcome == AtSpiOutcome::timedOut;
        return std::nullopt;
    }
    AtSpiShowingTree tree;
    tree.objects.push_back({root, {}, {}});
    auto matches = atSpiReferencesIn(reply);
    if (matches.size() > maximumNodes) {
        matches.resize(maximumNodes);
        tree.cut = true;
    }
    auto records = readRecords(bus, matches, relative, true, timeout);
    std::map<AtSpiReference, std::size_t> placed{{root, 0}};
    for (std::size_t index = 0; index < matches.size(); ++index) {
        auto& record = records[index];
        if (!record.answered || placed.count(matches[index])) {
            continue;
        }
        auto parent = record.parent ? placed.find(*record.parent) : placed.end();
        // An object whose parent does not show hangs from the root: it shows all the same.
        auto under = parent == placed.end() ? std::size_t(0) : parent->second;
        placed.emplace(matches[index], tree.objects.size());
        tree.objects[under].children.push_back(tree.objects.size());
        tree.objects.push_back({matches[index], std::move(record.node), {}});
    }
    return tree;
}

// Level by level below the objects on show, for toolkits without the match.
std::optional<AtSpiShowingTree> walkShowing(const AtSpiBus& bus, const AtSpiReference& root,
                                            bool relative, std::size_t maximumNodes,
                                            double timeout) {
    AtSpiShowingTree tree;
    tree.objects.push_back({root, {}, {}});
    std::set<AtSpiReference> seen{root};
    const auto onShow = onShowStates(relative);
    std::vector<std::size_t> level{0};
    for (int depth = 0; !level.empty() && depth < showingMaximumDepth && !tree.cut; ++depth) {
        std::vector<DBusMethodCall> calls;
        for (auto at : level) {
            const auto& object = tree.objects[at].reference;
            calls.push_back(
                {object.bus, object.path, showingAccessibleInterface, "GetChildren", {}});
        }
        auto replies = bus.connection().callAll(calls, timeout);
        if (depth == 0 && outcomeOf(replies.front()) != AtSpiOutcome::answered) {
            return std::nullopt;
        }
        std::vector<AtSpiReference> children;
        std::vector<std::size_t> parents;
        for (std::size_t index = 0; index < level.size(); ++index) {
            auto references = atSpiReferencesIn(replies[index]);
            if (references.size() > showingMaximumChildren) {
                references.resize(showingMaximumChildren);
            }
            for (auto& reference : references) {
                // What is read of a level is bounded too: a level may be the widest part.
                if (tree.objects.size() + children.size() >= maximumNodes) {
                    tree.cut = true;
                    break;
                }
                if (seen.insert(reference).second) {
                    children.push_back(std::move(reference));
                    parents.push_back(level[index]);
                }
            }
        }
        auto records = readRecords(bus, children, relative, false, timeout);
        std::vector<std::size_t> next;
        for (std::size_t index = 0; index < children.size(); ++index) {
            auto& record = records[index];
            if (!record.answered || (record.node.states & onShow) != onShow) {
                continue;
            }
            if (tree.objects.size() > maximumNodes) {
                tree.cut = true;
                break;
            }
            tree.objects[parents[index]].children.push_back(tree.objects.size());
            next.push_back(tree.objects.size());
            tree.objects.push_back({std::move(children[index]), std::move(record.node), {}});
        }
        level = std::move(next);
    }
    return tree;
}

} // namespace

std::optional<AtSpiShowingTree> readAtSpiShowingTree(const AtSpiBus& bus,
                                                     const AtSpiReference& root,
                                                     std::size_t maximumNodes, double timeout) {
    const bool relative = bus.placesRelativeToWindow(root.bus, timeout);
    bool gone = false;
    if (auto matched = matchShowing(bus, root, relative, maximumNodes, timeout, gone)) {
        return matched;
    }
    if (gone) {
        return std::nullopt;
    }
    return walkShowing(bus, root, relative, maximumNodes, timeout);
}

} // namespace tarvello::platform
