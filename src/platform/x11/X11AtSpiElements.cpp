#include "platform/x11/X11AtSpiElements.h"

#include <algorithm>

#include "platform/x11/X11DesktopEvents.h"

namespace tarvello::platform {

namespace {

constexpr std::uint64_t indexMask = (1ull << 40) - 1;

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
    auto key = std::pair(processIdentifier, object);
    if (auto found = tokens_.find(key); found != tokens_.end()) {
        auto& known = entries_[found->second & indexMask];
        if (!known.windowToken) {
            known.windowToken = windowToken;
        }
        if (!parentRoleName.empty()) {
            known.parentRoleName = parentRoleName;
        }
        return found->second;
    }
    auto token = objectKind | std::uint64_t(entries_.size());
    entries_.push_back({processIdentifier, object, windowToken, parentRoleName});
    tokens_.emplace(std::move(key), token);
    return token;
}

std::optional<X11AtSpiElements::Entry> X11AtSpiElements::entry(std::uint64_t token) const {
    if (!isObjectToken(token) && !isMenuToken(token)) {
        return std::nullopt;
    }
    std::lock_guard lock(mutex_);
    auto index = token & indexMask;
    if (index >= entries_.size()) {
        return std::nullopt;
    }
    return entries_[index];
}

void X11AtSpiElements::setWindowToken(std::uint64_t token, std::uint64_t windowToken) {
    std::lock_guard lock(mutex_);
    if (auto index = token & indexMask; index < entries_.size()) {
        entries_[index].windowToken = windowToken;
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
    children_.erase(token);
    shown_.erase(token);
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
    for (auto child : children) {
        shownParents_.insert_or_assign(child, token);
    }
    shown_.insert_or_assign(token, std::pair(std::move(children), now));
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
    if (auto index = token & indexMask; index < entries_.size()) {
        entries_[index].onPopup = true;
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
        auto index = token & indexMask;
        if (surface.root && surface.area.width > 0 && surface.area.height > 0 &&
            now - keptAt <= maximumAge && index < entries_.size() &&
            entries_[index].windowToken == windowToken) {
            popovers.push_back(token);
        }
    }
    return popovers;
}

void X11AtSpiElements::touch(const std::vector<std::uint64_t>& tokens, double now) {
    std::lock_guard lock(mutex_);
    for (auto token : tokens) {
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
    for (auto child : children) {
        parents_.insert_or_assign(child, token);
    }
    children_.insert_or_assign(token, std::pair(std::move(children), now));
}

std::optional<std::uint64_t> X11AtSpiElements::freshParent(std::uint64_t token, double now,
                                                           double maximumAge) const {
    std::lock_guard lock(mutex_);
    return keptParent(parents_, children_, token, now, maximumAge);
}

} // namespace tarvello::platform
