#include "platform/atspi/AtSpiShowingTree.h"

#include "platform/atspi/AtSpiVocabulary.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace tarvello::platform {

namespace {

constexpr const char* showingAccessibleInterface = "org.a11y.atspi.Accessible";
constexpr const char* showingPropertiesInterface = "org.freedesktop.DBus.Properties";
// Bounds on a walk of a toolkit's tree that may be deep or wide.
constexpr int showingMaximumDepth = 40;
constexpr std::size_t showingMaximumChildren = 4096;
// A container with more children than this is asked only for those in sight.
constexpr std::int64_t showingWideContainer = 64;

// What the objects on show have: visible, and showing where the toolkit places objects on the
// screen (a toolkit placing them relative to their window does not say what shows).
std::uint64_t onShowStates(bool relative) {
    auto visible = std::uint64_t(1) << AtSpiState::visible;
    return relative ? visible : visible | (std::uint64_t(1) << AtSpiState::showing);
}

struct Record {
    bool answered = false;
    std::optional<std::uint32_t> role;
    AtSpiNode node;
    std::optional<std::int64_t> childCount;
};

const DBusValue* firstAnswer(const DBusReply& reply) {
    return reply.succeeded() && !reply.values.empty() ? &reply.values.front() : nullptr;
}

// One round for the records of all the objects and their children's counts; the role numbers
// the application's names were not read for yet are asked in one more round.
std::vector<Record> readRecords(const AtSpiBus& bus, const std::vector<AtSpiReference>& objects,
                                bool relative, double timeout) {
    constexpr std::size_t each = 6;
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
        calls.push_back({object.bus,
                         object.path,
                         showingPropertiesInterface,
                         "Get",
                         {std::string(showingAccessibleInterface), std::string("ChildCount")}});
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
        if (auto* count = firstAnswer(reply[5])) {
            record.childCount = count->integer();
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

// The children of a container of many, laid out in their order (a list, a column, a row), that
// show: the toolkit tells no place for a child out of sight, only its size and whether it shows.
// The child where the container's part in `clip` begins is guessed from the container's extents
// and checked; the first and last that show are found from it by halving. None where no child
// shows there, so that all are read.
std::optional<std::vector<AtSpiReference>>
childrenInSight(const AtSpiBus& bus, const AtSpiReference& parent, std::int64_t count,
                const DesktopRect& extents, const DesktopRect& clip, std::uint64_t onShow,
                double timeout) {
    std::map<std::int64_t, bool> looked;
    auto shows = [&](std::int64_t index) {
        if (auto known = looked.find(index); known != looked.end()) {
            return known->second;
        }
        auto reply = bus.call(parent, showingAccessibleInterface, "GetChildAtIndex",
                              {std::int32_t(index)}, timeout);
        auto child = firstAnswer(reply) ? AtSpiReference::from(*firstAnswer(reply)) : std::nullopt;
        auto state = child ? bus.call(*child, showingAccessibleInterface, "GetState", {}, timeout)
                           : DBusReply{};
        bool on = firstAnswer(state) && (atSpiStates(*firstAnswer(state)) & onShow) == onShow;
        looked.emplace(index, on);
        return on;
    };
    // Where the part in sight begins, as a share of the container's length.
    const bool vertical = extents.height >= extents.width;
    const double share = vertical ? (clip.y - extents.y) / std::max(1.0, extents.height)
                                  : (clip.x - extents.x) / std::max(1.0, extents.width);
    auto guess = std::clamp(std::int64_t(share * double(count)), std::int64_t(0), count - 1);
    std::optional<std::int64_t> showing;
    for (std::int64_t step : {0, 1, -1, 2, -2, 4, -4}) {
        if (guess + step >= 0 && guess + step < count && shows(guess + step)) {
            showing = guess + step;
            break;
        }
    }
    if (!showing) {
        return std::nullopt;
    }
    // What shows is one run of children.
    std::int64_t low = 0;
    std::int64_t high = *showing;
    while (low < high) {
        auto middle = low + (high - low) / 2;
        shows(middle) ? high = middle : low = middle + 1;
    }
    const auto first = low;
    low = *showing + 1;
    high = count;
    while (low < high) {
        auto middle = low + (high - low) / 2;
        shows(middle) ? low = middle + 1 : high = middle;
    }
    const auto end = low;
    std::vector<DBusMethodCall> calls;
    for (auto index = first; index < end; ++index) {
        calls.push_back({parent.bus,
                         parent.path,
                         showingAccessibleInterface,
                         "GetChildAtIndex",
                         {std::int32_t(index)}});
    }
    std::vector<AtSpiReference> children;
    for (const auto& reply : bus.connection().callAll(calls, timeout)) {
        auto child = firstAnswer(reply) ? AtSpiReference::from(*firstAnswer(reply)) : std::nullopt;
        if (child) {
            children.push_back(std::move(*child));
        }
    }
    return children;
}

// The part of `extents` inside `clip`; either alone where the other is not known.
std::optional<DesktopRect> meet(const std::optional<DesktopRect>& clip,
                                const std::optional<DesktopRect>& extents) {
    if (!clip || !extents) {
        return clip ? clip : extents;
    }
    double x = std::max(clip->x, extents->x);
    double y = std::max(clip->y, extents->y);
    double right = std::min(clip->x + clip->width, extents->x + extents->width);
    double bottom = std::min(clip->y + clip->height, extents->y + extents->height);
    return DesktopRect{x, y, std::max(0.0, right - x), std::max(0.0, bottom - y)};
}

// Level by level below the objects on show: each level's children asked of their parents in
// one round (a container of many children is asked only for those in sight), their records in
// another.
std::optional<AtSpiShowingTree> walkShowing(const AtSpiBus& bus, const AtSpiReference& root,
                                            bool relative, std::size_t maximumNodes,
                                            double timeout) {
    AtSpiShowingTree tree;
    tree.objects.push_back({root, {}, {}});
    std::vector<std::optional<DesktopRect>> clips{std::nullopt};
    std::vector<std::optional<std::int64_t>> counts{std::nullopt};
    std::set<AtSpiReference> seen{root};
    const auto onShow = onShowStates(relative);
    std::vector<std::size_t> level{0};
    for (int depth = 0; !level.empty() && depth < showingMaximumDepth && !tree.cut; ++depth) {
        std::vector<std::vector<AtSpiReference>> listed(level.size());
        std::vector<std::size_t> asking;
        std::vector<DBusMethodCall> calls;
        for (std::size_t index = 0; index < level.size(); ++index) {
            auto at = level[index];
            auto count = counts[at];
            if (count && *count == 0) {
                continue;
            }
            const auto& extents = tree.objects[at].node.extents;
            if (count && *count > showingWideContainer && clips[at] && extents) {
                if (auto inSight = childrenInSight(bus, tree.objects[at].reference, *count,
                                                   *extents, *clips[at], onShow, timeout)) {
                    listed[index] = std::move(*inSight);
                    continue;
                }
            }
            const auto& object = tree.objects[at].reference;
            asking.push_back(index);
            calls.push_back(
                {object.bus, object.path, showingAccessibleInterface, "GetChildren", {}});
        }
        auto replies = bus.connection().callAll(calls, timeout);
        if (depth == 0 && outcomeOf(replies.front()) != AtSpiOutcome::answered) {
            return std::nullopt;
        }
        for (std::size_t at = 0; at < asking.size(); ++at) {
            listed[asking[at]] = atSpiReferencesIn(replies[at]);
        }
        std::vector<AtSpiReference> children;
        std::vector<std::size_t> parents;
        for (std::size_t index = 0; index < level.size() && !tree.cut; ++index) {
            auto& references = listed[index];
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
        auto records = readRecords(bus, children, relative, timeout);
        std::vector<std::size_t> next;
        for (std::size_t index = 0; index < children.size(); ++index) {
            auto& record = records[index];
            if (!record.answered || (record.node.states & onShow) != onShow) {
                continue;
            }
            tree.objects[parents[index]].children.push_back(tree.objects.size());
            next.push_back(tree.objects.size());
            clips.push_back(meet(clips[parents[index]], record.node.extents));
            counts.push_back(record.childCount);
            tree.objects.push_back(
                AtSpiShowingTree::Object{std::move(children[index]), std::move(record.node), {}});
        }
        level = std::move(next);
    }
    return tree;
}

} // namespace

std::optional<AtSpiShowingTree> readAtSpiShowingTree(const AtSpiBus& bus,
                                                     const AtSpiReference& root,
                                                     std::size_t maximumNodes, double timeout) {
    return walkShowing(bus, root, bus.placesRelativeToWindow(root.bus, timeout), maximumNodes,
                       timeout);
}

} // namespace tarvello::platform
