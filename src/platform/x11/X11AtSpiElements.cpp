#include "platform/x11/X11AtSpiElements.h"

#include <algorithm>

#include "platform/core/Clock.h"
#include "platform/x11/X11DesktopEvents.h"

namespace tarvello::platform {

namespace {

constexpr std::uint64_t indexMask = (1ull << 40) - 1;
// The table is looked over when it has doubled since, or this long after, the last time, and
// not before it holds this many: sweeping costs a pass over all it holds.
constexpr std::size_t fewestToSweep = 4096;
constexpr double sweepInterval = 30;

double momentOfUse() {
    return Clock::current().uptime();
}

// The parent a child was last listed under, while that list is fresh and still lists it.
template <class ChildLists>
std::optional<std::uint64_t> keptParent(const std::map<std::uint64_t, std::uint64_t>& parents,
                                        const ChildLists& lists, std::uint64_t token, double now,
                                        double maximumAge) {
    auto parent = parents.find(token);
    auto listed = parent == parents.end() ? lists.end() : lists.find(parent->second);
    if (listed == lists.end() || now - listed->second.second > maximumAge ||
        std::find(listed->second.first.begin(), listed->second.first.end(), token) ==
            listed->second.first.end()) {
        return std::nullopt;
    }
    return parent->second;
}

// A child's parent is kept only while its parent's list is: the parent entries of a list go
// with the list.
template <class ChildLists>
void dropList(ChildLists& lists, std::map<std::uint64_t, std::uint64_t>& parents,
              typename ChildLists::iterator list) {
    for (auto child : list->second.first) {
        if (auto parent = parents.find(child);
            parent != parents.end() && parent->second == list->first) {
            parents.erase(parent);
        }
    }
    lists.erase(list);
}

template <class ChildLists>
void keepList(ChildLists& lists, std::map<std::uint64_t, std::uint64_t>& parents,
              std::uint64_t token, std::vector<std::uint64_t> children, double now) {
    if (auto old = lists.find(token); old != lists.end()) {
        dropList(lists, parents, old);
    }
    for (auto child : children) {
        parents.insert_or_assign(child, token);
    }
    lists.emplace(token, std::pair(std::move(children), now));
}

template <class ChildLists>
void forgetList(ChildLists& lists, std::map<std::uint64_t, std::uint64_t>& parents,
                std::uint64_t token) {
    if (auto list = lists.find(token); list != lists.end()) {
        dropList(lists, parents, list);
    }
}

template <class Map, class Stale>
void eraseWhere(Map& map, Stale stale) {
    for (auto at = map.begin(); at != map.end();) {
        at = stale(*at) ? map.erase(at) : std::next(at);
    }
}

} // namespace

bool X11AtSpiElements::isObjectToken(std::uint64_t token) {
    return X11Element::kindOf(token) == objectKind;
}

bool X11AtSpiElements::isMenuToken(std::uint64_t token) {
    return X11Element::kindOf(token) == menuKind;
}

std::uint64_t X11AtSpiElements::tokenOf(int processIdentifier, const AtSpiReference& object,
                                        std::uint64_t windowToken,
                                        const std::string& parentRoleName) {
    std::lock_guard lock(mutex_);
    const auto now = momentOfUse();
    auto key = std::pair(processIdentifier, object);
    if (auto found = tokens_.find(key); found != tokens_.end()) {
        auto& known = entries_.at(found->second & indexMask);
        known.usedAt = now;
        if (!known.entry.windowToken) {
            known.entry.windowToken = windowToken;
        }
        if (!parentRoleName.empty()) {
            known.entry.parentRoleName = parentRoleName;
        }
        return found->second;
    }
    sweepIfDue(now);
    auto index = nextIndex_++ & indexMask;
    auto token = objectKind | index;
    entries_.emplace(index, Held{{processIdentifier, object, windowToken, parentRoleName}, now});
    tokens_.emplace(std::move(key), token);
    return token;
}

X11AtSpiElements::Held* X11AtSpiElements::held(std::uint64_t token) const {
    auto found = entries_.find(token & indexMask);
    return found == entries_.end() ? nullptr : &found->second;
}

std::optional<X11AtSpiElements::Entry> X11AtSpiElements::entry(std::uint64_t token) const {
    if (!isObjectToken(token) && !isMenuToken(token)) {
        return std::nullopt;
    }
    std::lock_guard lock(mutex_);
    auto* known = held(token);
    if (!known) {
        return std::nullopt;
    }
    known->usedAt = momentOfUse();
    return known->entry;
}

void X11AtSpiElements::setWindowToken(std::uint64_t token, std::uint64_t windowToken) {
    std::lock_guard lock(mutex_);
    if (auto* known = held(token)) {
        known->entry.windowToken = windowToken;
    }
}

std::optional<AtSpiNode> X11AtSpiElements::freshNode(std::uint64_t token, double now,
                                                     double maximumAge) const {
    std::lock_guard lock(mutex_);
    auto found = nodes_.find(token);
    if (found == nodes_.end() || now - found->second.readAt > maximumAge) {
        return std::nullopt;
    }
    return found->second.node;
}

void X11AtSpiElements::keepNode(std::uint64_t token, AtSpiNode node, double now) {
    std::lock_guard lock(mutex_);
    nodes_.insert_or_assign(token, Kept{std::move(node), now});
}

void X11AtSpiElements::forgetNode(std::uint64_t token) {
    std::lock_guard lock(mutex_);
    nodes_.erase(token);
    forgetList(children_, parents_, token);
    forgetList(shown_, shownParents_, token);
}

std::optional<std::vector<std::uint64_t>>
X11AtSpiElements::freshShownChildren(std::uint64_t token, double now, double maximumAge) const {
    std::lock_guard lock(mutex_);
    auto found = shown_.find(token);
    if (found == shown_.end() || now - found->second.second > maximumAge) {
        return std::nullopt;
    }
    return found->second.first;
}

void X11AtSpiElements::keepShownChildren(std::uint64_t token, std::vector<std::uint64_t> children,
                                         double now) {
    std::lock_guard lock(mutex_);
    keepList(shown_, shownParents_, token, std::move(children), now);
}

std::optional<std::uint64_t> X11AtSpiElements::freshShownParent(std::uint64_t token, double now,
                                                                double maximumAge) const {
    std::lock_guard lock(mutex_);
    return keptParent(shownParents_, shown_, token, now, maximumAge);
}

std::optional<std::vector<std::uint64_t>>
X11AtSpiElements::freshChildren(std::uint64_t token, double now, double maximumAge) const {
    std::lock_guard lock(mutex_);
    auto found = children_.find(token);
    if (found == children_.end() || now - found->second.second > maximumAge) {
        return std::nullopt;
    }
    return found->second.first;
}

std::optional<X11AtSpiElements::Surface>
X11AtSpiElements::freshSurface(std::uint64_t token, double now, double maximumAge) const {
    std::lock_guard lock(mutex_);
    auto found = surfaces_.find(token);
    if (found == surfaces_.end() || now - found->second.second > maximumAge) {
        return std::nullopt;
    }
    return found->second.first;
}

void X11AtSpiElements::keepSurface(std::uint64_t token, Surface surface, double now) {
    std::lock_guard lock(mutex_);
    if (auto* known = held(token)) {
        known->entry.onPopup = true;
    }
    surfaces_.insert_or_assign(token, std::pair(surface, now));
}

void X11AtSpiElements::forgetSurface(std::uint64_t token) {
    std::lock_guard lock(mutex_);
    surfaces_.erase(token);
}

std::vector<std::uint64_t> X11AtSpiElements::freshPopovers(std::uint64_t windowToken, double now,
                                                           double maximumAge) const {
    std::lock_guard lock(mutex_);
    std::vector<std::uint64_t> popovers;
    for (const auto& [token, kept] : surfaces_) {
        const auto& [surface, keptAt] = kept;
        auto* known = held(token);
        if (surface.root && surface.area.width > 0 && surface.area.height > 0 &&
            now - keptAt <= maximumAge && known && known->entry.windowToken == windowToken) {
            popovers.push_back(token);
        }
    }
    return popovers;
}

void X11AtSpiElements::touch(const std::vector<std::uint64_t>& tokens, double now) {
    std::lock_guard lock(mutex_);
    const auto usedAt = momentOfUse();
    for (auto token : tokens) {
        if (auto* known = held(token)) {
            known->usedAt = usedAt;
        }
        if (auto surface = surfaces_.find(token); surface != surfaces_.end()) {
            surface->second.second = now;
        }
        if (auto node = nodes_.find(token); node != nodes_.end()) {
            node->second.readAt = now;
        }
        if (auto children = children_.find(token); children != children_.end()) {
            children->second.second = now;
        }
        if (auto shown = shown_.find(token); shown != shown_.end()) {
            shown->second.second = now;
        }
    }
}

std::optional<AtSpiReference> X11AtSpiElements::freshFrame(int processIdentifier,
                                                           std::uint64_t windowToken, double now,
                                                           double maximumAge) const {
    std::lock_guard lock(mutex_);
    auto found = frames_.find({processIdentifier, windowToken});
    if (found == frames_.end() || now - found->second.second > maximumAge) {
        return std::nullopt;
    }
    return found->second.first;
}

void X11AtSpiElements::keepFrame(int processIdentifier, std::uint64_t windowToken,
                                 AtSpiReference frame, double now) {
    std::lock_guard lock(mutex_);
    frames_.insert_or_assign(std::pair(processIdentifier, windowToken),
                             std::pair(std::move(frame), now));
}

double X11AtSpiElements::scaleOf(int processIdentifier) const {
    std::lock_guard lock(mutex_);
    auto found = scales_.find(processIdentifier);
    return found == scales_.end() ? 1 : found->second;
}

void X11AtSpiElements::keepScale(int processIdentifier, double scale) {
    std::lock_guard lock(mutex_);
    scales_.insert_or_assign(processIdentifier, scale);
}

void X11AtSpiElements::keepChildren(std::uint64_t token, std::vector<std::uint64_t> children,
                                    double now) {
    std::lock_guard lock(mutex_);
    keepList(children_, parents_, token, std::move(children), now);
}

std::optional<std::uint64_t> X11AtSpiElements::freshParent(std::uint64_t token, double now,
                                                           double maximumAge) const {
    std::lock_guard lock(mutex_);
    return keptParent(parents_, children_, token, now, maximumAge);
}

X11AtSpiElements::Sizes X11AtSpiElements::sizes() const {
    std::lock_guard lock(mutex_);
    return {entries_.size(), nodes_.size(),        children_.size(), parents_.size(),
            shown_.size(),   shownParents_.size(), frames_.size(),   surfaces_.size()};
}

void X11AtSpiElements::sweepIfDue(double now) {
    if (!lastSweep_) {
        lastSweep_ = now;
    }
    if (entries_.size() >= std::max(sweepAt_, fewestToSweep) ||
        (now - *lastSweep_ >= sweepInterval && entries_.size() >= fewestToSweep)) {
        sweep(now);
    }
}

void X11AtSpiElements::sweep(double now) {
    dropRecordsOlderThan(now - recordLifetime);
    dropUnusedSince(now - unusedElementLifetime);
    if (entries_.size() >= mostElements) {
        dropLeastRecentlyUsed(mostElements / 4 * 3);
    }
    lastSweep_ = now;
    sweepAt_ = std::min(2 * entries_.size(), mostElements);
}

// Records are kept by the clock of their readers: the moment a reader would find them stale.
void X11AtSpiElements::dropRecordsOlderThan(double moment) {
    eraseWhere(nodes_, [&](const auto& kept) { return kept.second.readAt < moment; });
    eraseWhere(surfaces_, [&](const auto& kept) { return kept.second.second < moment; });
    eraseWhere(frames_, [&](const auto& kept) { return kept.second.second < moment; });
    for (auto* lists : {&children_, &shown_}) {
        auto& parents = lists == &children_ ? parents_ : shownParents_;
        for (auto list = lists->begin(); list != lists->end();) {
            auto next = std::next(list);
            if (list->second.second < moment) {
                dropList(*lists, parents, list);
            }
            list = next;
        }
    }
}

void X11AtSpiElements::dropUnusedSince(double moment) {
    std::vector<std::uint64_t> unused;
    for (const auto& [index, known] : entries_) {
        if (known.usedAt < moment) {
            unused.push_back(index);
        }
    }
    for (auto index : unused) {
        drop(index);
    }
}

void X11AtSpiElements::dropLeastRecentlyUsed(std::size_t keep) {
    std::vector<std::pair<double, std::uint64_t>> byUse;
    byUse.reserve(entries_.size());
    for (const auto& [index, known] : entries_) {
        byUse.emplace_back(known.usedAt, index);
    }
    auto dropped = byUse.size() - std::min(keep, byUse.size());
    std::nth_element(byUse.begin(), byUse.begin() + std::ptrdiff_t(dropped), byUse.end());
    for (std::size_t at = 0; at < dropped; ++at) {
        drop(byUse[at].second);
    }
}

// The element and what is kept of it; a list that names it elsewhere goes stale in a moment.
void X11AtSpiElements::drop(std::uint64_t index) {
    auto found = entries_.find(index);
    if (found == entries_.end()) {
        return;
    }
    const auto& entry = found->second.entry;
    tokens_.erase(std::pair(entry.processIdentifier, entry.object));
    entries_.erase(found);
    const auto token = objectKind | index;
    nodes_.erase(token);
    surfaces_.erase(token);
    forgetList(children_, parents_, token);
    forgetList(shown_, shownParents_, token);
    parents_.erase(token);
    shownParents_.erase(token);
}

} // namespace tarvello::platform
