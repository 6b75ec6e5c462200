#include "platform/atspi/AtSpiShowingTree.h"

#include "platform/atspi/AtSpiVocabulary.h"

#include <algorithm>
#include <cmath>
#include <limits>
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

DBusMethodCall propertyCall(const AtSpiReference& object, const char* name) {
    return {object.bus,
            object.path,
            showingPropertiesInterface,
            "Get",
            {std::string(showingAccessibleInterface), std::string(name)}};
}

void keepName(Record& record, const DBusValue* name) {
    record.node.name = name ? name->text().value_or("") : "";
}

void keepChildCount(Record& record, const DBusValue* count) {
    record.childCount = count ? count->integer() : std::nullopt;
}

// One round for the records of all the objects and their children's counts: the name and the
// count come in one answer of all the object's properties, asked one by one of a toolkit that
// does not answer that. Role names are asked later, of the objects on show alone.
std::vector<Record> readRecords(const AtSpiBus& bus, const std::vector<AtSpiReference>& objects,
                                bool relative, double timeout) {
    constexpr std::size_t each = 5;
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
                         "GetAll",
                         {std::string(showingAccessibleInterface)}});
        calls.push_back({object.bus, object.path, "org.a11y.atspi.Action", "GetActions", {}});
    }
    auto replies = bus.connection().callAll(calls, timeout);
    std::vector<Record> records(objects.size());
    std::vector<std::size_t> unlisted;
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
        if (auto* properties = firstAnswer(reply[3]); properties && properties->dictionary()) {
            keepName(record, properties->member("Name"));
            keepChildCount(record, properties->member("ChildCount"));
        } else {
            unlisted.push_back(index);
        }
        if (firstAnswer(reply[4])) {
            addAtSpiActions(record.node, *firstAnswer(reply[4]));
        }
    }
    if (unlisted.empty()) {
        return records;
    }
    std::vector<DBusMethodCall> properties;
    for (auto index : unlisted) {
        properties.push_back(propertyCall(objects[index], "Name"));
        properties.push_back(propertyCall(objects[index], "ChildCount"));
    }
    auto answers = bus.connection().callAll(properties, timeout);
    for (std::size_t at = 0; at < unlisted.size(); ++at) {
        keepName(records[unlisted[at]], firstAnswer(answers[2 * at]));
        keepChildCount(records[unlisted[at]], firstAnswer(answers[2 * at + 1]));
    }
    return records;
}

// The role names still to learn: one object of each role number the application's name was not
// read for yet, and each object of a toolkit that tells no role number. They ride along with
// the next level's requests, so they cost no round of their own.
class RoleNames {
public:
    void ask(const AtSpiBus& bus, const AtSpiReference& object, std::optional<std::uint32_t> role,
             std::size_t position) {
        if (role &&
            (bus.roleName(object.bus, *role) || !asked_.emplace(object.bus, *role).second)) {
            return;
        }
        calls_.push_back({object.bus, object.path, showingAccessibleInterface, "GetRoleName", {}});
        queries_.push_back(
            {role ? std::optional(std::pair(object.bus, *role)) : std::nullopt, position});
    }

    // Adds the questions to a round's requests; `keep` takes the round's answers.
    void addTo(std::vector<DBusMethodCall>& calls) {
        calls.insert(calls.end(), calls_.begin(), calls_.end());
        calls_.clear();
    }

    // Takes the answers at the end of `replies`, added by the last `addTo`.
    void keep(const AtSpiBus& bus, const std::vector<DBusReply>& replies, AtSpiShowingTree& tree) {
        auto at = replies.size() - std::min(replies.size(), queries_.size());
        for (const auto& query : queries_) {
            auto* name = at < replies.size() ? firstAnswer(replies[at++]) : nullptr;
            if (query.role && name && name->text()) {
                bus.keepRoleName(query.role->first, query.role->second, *name->text());
            } else if (!query.role) {
                tree.objects[query.position].node.roleName = name ? name->text().value_or("") : "";
            }
        }
        queries_.clear();
    }

    bool empty() const { return queries_.empty(); }

private:
    struct Query {
        std::optional<std::pair<std::string, std::uint32_t>> role;
        std::size_t position;
    };
    std::vector<DBusMethodCall> calls_;
    std::vector<Query> queries_;
    std::set<std::pair<std::string, std::uint32_t>> asked_;
};

// What a walk may still ask of the containers of many children, whose counts and states come
// from the application: the children it has room for, and the children it may look at to find
// those that show.
struct WideBounds {
    std::size_t room = 0;
    std::size_t looksLeft = 0;
};

// The children of a container at their indices and whether they show, each asked once. A
// toolkit may find a child by its index in time that grows with the container: the fewer asked,
// the better.
class ChildrenShowing {
public:
    ChildrenShowing(const AtSpiBus& bus, const AtSpiReference& parent, std::int64_t count,
                    std::uint64_t onShow, std::size_t& looksLeft, double timeout)
        : bus_(bus), parent_(parent), count_(count), onShow_(onShow), looksLeft_(looksLeft),
          timeout_(timeout) {}

    // Asks for all of these not asked yet in one round of requests, their states in another.
    // Once the walk may look at no more, none shows.
    void ask(const std::vector<std::int64_t>& indices) {
        std::vector<std::int64_t> asked;
        std::vector<DBusMethodCall> calls;
        for (auto index : indices) {
            if (index >= 0 && index < count_ && !looked_.contains(index)) {
                if (looksLeft_ == 0) {
                    spent_ = true;
                    break;
                }
                --looksLeft_;
                asked.push_back(index);
                calls.push_back(childAt(index));
            }
        }
        auto replies = bus_.connection().callAll(calls, timeout_);
        std::vector<std::int64_t> found;
        calls.clear();
        for (std::size_t at = 0; at < asked.size(); ++at) {
            looked_[asked[at]] = false;
            auto* answer = at < replies.size() ? firstAnswer(replies[at]) : nullptr;
            if (auto child = answer ? AtSpiReference::from(*answer) : std::nullopt) {
                found.push_back(asked[at]);
                calls.push_back(
                    {child->bus, child->path, showingAccessibleInterface, "GetState", {}});
                children_.emplace(asked[at], std::move(*child));
            }
        }
        auto states = bus_.connection().callAll(calls, timeout_);
        for (std::size_t at = 0; at < found.size(); ++at) {
            auto* state = at < states.size() ? firstAnswer(states[at]) : nullptr;
            looked_[found[at]] = state && (atSpiStates(*state) & onShow_) == onShow_;
        }
    }

    // Whether an answer was left unasked for want of looks: what was found may be wrong.
    bool spent() const { return spent_; }

    // False for an index outside the container.
    bool operator()(std::int64_t index) {
        ask({index});
        auto known = looked_.find(index);
        return known != looked_.end() && known->second;
    }

    // The children in [first, end), those not met yet asked in one round.
    std::vector<AtSpiReference> run(std::int64_t first, std::int64_t end) const {
        std::vector<DBusMethodCall> calls;
        for (auto index = first; index < end; ++index) {
            if (!children_.contains(index)) {
                calls.push_back(childAt(index));
            }
        }
        auto replies = bus_.connection().callAll(calls, timeout_);
        std::vector<AtSpiReference> children;
        std::size_t reply = 0;
        for (auto index = first; index < end; ++index) {
            if (auto known = children_.find(index); known != children_.end()) {
                children.push_back(known->second);
                continue;
            }
            auto* answer = reply < replies.size() ? firstAnswer(replies[reply]) : nullptr;
            ++reply;
            if (auto child = answer ? AtSpiReference::from(*answer) : std::nullopt) {
                children.push_back(std::move(*child));
            }
        }
        return children;
    }

private:
    DBusMethodCall childAt(std::int64_t index) const {
        return {parent_.bus,
                parent_.path,
                showingAccessibleInterface,
                "GetChildAtIndex",
                {std::int32_t(index)}};
    }

    const AtSpiBus& bus_;
    const AtSpiReference& parent_;
    std::int64_t count_;
    std::uint64_t onShow_;
    std::size_t& looksLeft_;
    double timeout_;
    bool spent_ = false;
    std::map<std::int64_t, bool> looked_;
    std::map<std::int64_t, AtSpiReference> children_;
};

struct ChildrenInSight {
    std::vector<AtSpiReference> children;
    bool cut = false; // the walk's bounds left some unread
};

// The run [first, end) as far as the walk has room for, asked only that far: the count and the
// states that say where a run ends are the application's word.
ChildrenInSight runInSight(const ChildrenShowing& shows, std::int64_t first, std::int64_t end,
                           WideBounds& bounds) {
    const auto limit = std::min(showingMaximumChildren, bounds.room);
    const auto kept = std::min(end, first + std::int64_t(limit));
    ChildrenInSight inSight{shows.run(first, kept), shows.spent()};
    inSight.cut = inSight.cut || (kept < end && limit == bounds.room);
    bounds.room -= std::min(bounds.room, inSight.children.size());
    return inSight;
}

// The children of a container of many, laid out in their order (a list, a column, a row), that
// show: the toolkit tells no place for a child out of sight, only its size and whether it shows.
// The run in sight is first guessed from the container's extents, children of one size, and
// checked at both ends at once; where the guess misses, a child in the run is looked for near
// where it begins and the run's ends are found from it by halving. None where no child shows
// there, so that all are read. Neither the looking nor the run asks beyond `bounds`.
std::optional<ChildrenInSight> childrenInSight(const AtSpiBus& bus, const AtSpiReference& parent,
                                               std::int64_t count, const DesktopRect& extents,
                                               const DesktopRect& clip, std::uint64_t onShow,
                                               WideBounds& bounds, double timeout) {
    // A child is asked for by a 32-bit index.
    count = std::min<std::int64_t>(count, std::numeric_limits<std::int32_t>::max());
    ChildrenShowing shows(bus, parent, count, onShow, bounds.looksLeft, timeout);
    const bool vertical = extents.height >= extents.width;
    const double length = std::max(1.0, vertical ? extents.height : extents.width);
    const double begins = vertical ? clip.y - extents.y : clip.x - extents.x;
    const double ends = begins + (vertical ? clip.height : clip.width);
    auto indexAt = [&](double place) {
        return std::clamp(place / length * double(count), 0.0, double(count));
    };
    auto guess = std::clamp(std::int64_t(indexAt(begins)), std::int64_t(0), count - 1);
    auto guessedEnd = std::clamp(std::int64_t(std::ceil(indexAt(ends))), guess + 1, count);
    shows.ask({guess - 1, guess, guessedEnd - 1, guessedEnd});
    if (!shows(guess - 1) && shows(guess) && shows(guessedEnd - 1) && !shows(guessedEnd)) {
        return runInSight(shows, guess, guessedEnd, bounds);
    }
    std::optional<std::int64_t> showing;
    for (std::int64_t step : {0, 1, -1, 2, -2, 4, -4}) {
        if (guess + step >= 0 && guess + step < count && shows(guess + step)) {
            showing = guess + step;
            break;
        }
    }
    if (!showing) {
        if (shows.spent()) {
            return ChildrenInSight{{}, true};
        }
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
    return runInSight(shows, first, low, bounds);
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
    std::vector<std::optional<std::uint32_t>> roles{std::nullopt};
    std::set<AtSpiReference> seen{root};
    RoleNames names;
    const auto onShow = onShowStates(relative);
    // Looking for the children that show costs a few requests a container; twice the nodes the
    // walk reads in all is room for a few thousand such containers.
    std::size_t looksLeft = 2 * maximumNodes;
    std::vector<std::size_t> level{0};
    for (int depth = 0; !level.empty() && depth < showingMaximumDepth && !tree.cut; ++depth) {
        std::vector<std::vector<AtSpiReference>> listed(level.size());
        std::vector<std::size_t> asking;
        std::vector<DBusMethodCall> calls;
        WideBounds bounds{maximumNodes - std::min(maximumNodes, tree.objects.size()), looksLeft};
        bool wideCut = false;
        for (std::size_t index = 0; index < level.size(); ++index) {
            auto at = level[index];
            auto count = counts[at];
            if (count && *count == 0) {
                continue;
            }
            const auto& extents = tree.objects[at].node.extents;
            if (count && *count > showingWideContainer && clips[at] && extents) {
                if (bounds.room == 0) {
                    wideCut = true;
                    continue;
                }
                if (auto inSight = childrenInSight(bus, tree.objects[at].reference, *count,
                                                   *extents, *clips[at], onShow, bounds, timeout)) {
                    wideCut = wideCut || inSight->cut;
                    listed[index] = std::move(inSight->children);
                    continue;
                }
            }
            const auto& object = tree.objects[at].reference;
            asking.push_back(index);
            calls.push_back(
                {object.bus, object.path, showingAccessibleInterface, "GetChildren", {}});
        }
        names.addTo(calls);
        auto replies = bus.connection().callAll(calls, timeout);
        names.keep(bus, replies, tree);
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
        looksLeft = bounds.looksLeft;
        tree.cut = tree.cut || wideCut;
        auto records = readRecords(bus, children, relative, timeout);
        std::vector<std::size_t> next;
        for (std::size_t index = 0; index < children.size(); ++index) {
            auto& record = records[index];
            if (!record.answered || (record.node.states & onShow) != onShow) {
                continue;
            }
            tree.objects[parents[index]].children.push_back(tree.objects.size());
            next.push_back(tree.objects.size());
            names.ask(bus, children[index], record.role, tree.objects.size());
            clips.push_back(meet(clips[parents[index]], record.node.extents));
            counts.push_back(record.childCount);
            roles.push_back(record.role);
            tree.objects.push_back(
                AtSpiShowingTree::Object{std::move(children[index]), std::move(record.node), {}});
        }
        level = std::move(next);
    }
    if (!names.empty()) {
        std::vector<DBusMethodCall> calls;
        names.addTo(calls);
        names.keep(bus, bus.connection().callAll(calls, timeout), tree);
    }
    for (std::size_t at = 1; at < tree.objects.size(); ++at) {
        if (roles[at]) {
            tree.objects[at].node.roleName =
                bus.roleName(tree.objects[at].reference.bus, *roles[at]).value_or("");
        }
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
