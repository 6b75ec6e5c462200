#include "workspace/Screen.h"

#include "foundation/DisplayText.h"
#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "tracking/Application.h"
#include "tracking/Window.h"
#include "workspace/core/Spaces.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <unordered_map>

namespace tarvello {

namespace {

// Later last use first; equal by earlier creation, then smaller number.
bool comesFirstByUse(const Window& left, const Window& right) {
    if (left.lastAccessedAt != right.lastAccessedAt) {
        return left.lastAccessedAt > right.lastAccessedAt;
    }
    if (left.createdAt != right.createdAt) {
        return left.createdAt < right.createdAt;
    }
    return left.id < right.id;
}

// Asked of thousands of windows at each rebuild: a plain loop.
bool liesOn(const Window& window, std::uint64_t spaceID) {
    const auto* spaces = window.spaces.data();
    for (std::size_t index = 0, count = window.spaces.size(); index < count; ++index) {
        if (spaces[index]->id == spaceID) {
            return true;
        }
    }
    return false;
}

// A rebuild of thousands of windows: each window's exclusion is judged once, in one pass over the
// table, and the windows of one Space alone (the only ones other Spaces can show) are kept by
// Space. The pass may be made a part at a time, in the table's order.
class BarItemsBuilder {
public:
    // Sorted as plain keys: thousands of windows compared through their shared pointers cost a
    // rebuild more than all else it does.
    struct ByCreation {
        double createdAt;
        std::uint32_t id;
        std::size_t listed;
        bool isFocused;
    };

    BarItemsBuilder(std::uint32_t displayID, std::optional<std::uint64_t> current)
        : windows_(Windows::shared().storage), displayID_(displayID), current_(current) {}

    static bool byCreation(const ByCreation& left, const ByCreation& right) {
        return left.createdAt != right.createdAt ? left.createdAt < right.createdAt
                                                 : left.id < right.id;
    }

    // Reads up to `limit` more windows of the table; true once all are read.
    bool scan(std::size_t limit) {
        if (isScanned_) {
            return true;
        }
        if (!nextNumber_) {
            // Grown a part at a time, thousands of shared pointers would be copied over and over.
            listed_.reserve(windows_.size());
        }
        std::vector<std::uint32_t>* lastSpaceWindows = nullptr;
        std::uint64_t lastSpaceID = 0;
        // Each application's facts are read once per part, not once per window: each read waits
        // for the application's lock, which other threads take too.
        std::unordered_map<const Application*, WindowOwnerFacts> owners;
        const Application* lastOwner = nullptr;
        const WindowOwnerFacts* lastFacts = nullptr;
        auto next = nextNumber_ ? windows_.lower_bound(*nextNumber_) : windows_.begin();
        for (std::size_t read = 0; next != windows_.end() && read < limit; ++next, ++read) {
            const auto& window = next->second;
            if (window->displayID != displayID_) {
                continue;
            }
            auto owner = window->application();
            if (!lastFacts || owner.get() != lastOwner) {
                auto [found, added] = owners.try_emplace(owner.get());
                if (added) {
                    found->second = WindowOwnerFacts::of(owner.get());
                }
                lastOwner = owner.get();
                lastFacts = &found->second;
            }
            if (window->exclusionReason(WindowExclusionOptions::strict(), *lastFacts)) {
                continue;
            }
            if (current_ && liesOn(*window, *current_)) {
                currentKeys_.push_back({window->createdAt.secondsSinceReferenceDate, window->id,
                                        listed_.size(), window->isFocused});
            }
            listed_.push_back(window);
            if (window->spaces.size() == 1) {
                auto spaceID = window->spaces.front()->id;
                // Most windows share a Space: its list is at hand without a look-up.
                if (!lastSpaceWindows || spaceID != lastSpaceID) {
                    lastSpaceWindows = &singleSpaceWindows_[spaceID];
                    lastSpaceID = spaceID;
                }
                lastSpaceWindows->push_back(std::uint32_t(listed_.size() - 1));
            }
        }
        trimCurrentKeys();
        if (next == windows_.end()) {
            isScanned_ = true;
        } else {
            nextNumber_ = next->first;
        }
        return isScanned_;
    }

    // Whether a window read in an earlier part is still the table's.
    bool isCurrent(const WindowPtr& window) const {
        auto found = windows_.find(window->id);
        return found != windows_.end() && found->second == window;
    }

    WindowPtr eligibleWindow(std::optional<std::uint32_t> number, std::uint64_t spaceID) const {
        auto found = number ? windows_.find(*number) : windows_.end();
        if (found == windows_.end() || found->second->spaces.size() > 1 ||
            !liesOn(*found->second, spaceID)) {
            return nullptr;
        }
        // The table is kept by number, so the listed windows are in that order too.
        auto listed = std::lower_bound(
            listed_.begin(), listed_.end(), *number,
            [](const WindowPtr& window, std::uint32_t id) { return window->id < id; });
        return listed != listed_.end() && *listed == found->second ? *listed : nullptr;
    }

    std::optional<std::uint64_t> currentSpaceID() const { return current_; }

    // Lets up to `count` of the windows read go; true once none is held.
    bool releaseListed(std::size_t count) {
        listed_.resize(listed_.size() - std::min(count, listed_.size()));
        if (!listed_.empty()) {
            return false;
        }
        listed_.shrink_to_fit();
        singleSpaceWindows_.clear();
        return true;
    }

    // The windows of the Space current when the reading began.
    std::vector<WindowPtr> currentSpaceWindows() {
        if (!current_) {
            return {};
        }
        auto keys = std::move(currentKeys_);
        if (keys.size() > maximumListedWindowItems) {
            keepThoseThatCanShow(keys);
        }
        // Numbers are mostly given in creation order: the list is then in order already.
        if (!std::is_sorted(keys.begin(), keys.end(), byCreation)) {
            std::sort(keys.begin(), keys.end(), byCreation);
        }
        std::vector<WindowPtr> list;
        list.reserve(keys.size());
        for (const auto& key : keys) {
            if (isCurrent(listed_[key.listed])) {
                list.push_back(listed_[key.listed]);
            }
        }
        return list;
    }

    // Between parts the Space's keys are cut to those that may still show, so that the last
    // part's choice does not grow with the Space's windows.
    void trimCurrentKeys() {
        if (current_ && currentKeys_.size() > 4 * maximumListedWindowItems) {
            keepThoseThatCanShow(currentKeys_);
        }
    }

    // The bar shows the windows of the Space's remembered order first, then the others by
    // creation, and the focused one: of thousands, only the first of each and the focused can
    // show. Picked without sorting them all. A window read later can only push one out, so the
    // cut holds between parts as well.
    void keepThoseThatCanShow(std::vector<ByCreation>& keys) {
        std::vector<std::uint32_t> places;
        for (const auto& key : keys) {
            if (auto place = rememberedPlace(key.id)) {
                places.push_back(*place);
            }
        }
        auto lastShown = std::numeric_limits<std::uint32_t>::max();
        if (places.size() > maximumListedWindowItems) {
            auto last = places.begin() + static_cast<std::ptrdiff_t>(maximumListedWindowItems - 1);
            std::nth_element(places.begin(), last, places.end());
            lastShown = *last;
        }
        auto first = keys.begin() + static_cast<std::ptrdiff_t>(maximumListedWindowItems);
        std::nth_element(keys.begin(), first, keys.end(), byCreation);
        std::size_t focused = 0;
        auto kept = std::partition(first, keys.end(), [&](const ByCreation& key) {
            auto place = rememberedPlace(key.id);
            return (place && *place <= lastShown) ||
                   (key.isFocused && focused++ < maximumListedWindowItems);
        });
        keys.erase(kept, keys.end());
    }

    // A window's place in the current Space's remembered order. The order is read once a
    // reading needs it: thousands of windows may be remembered.
    std::optional<std::uint32_t> rememberedPlace(std::uint32_t number) {
        if (!rememberedPlaces_) {
            auto order = Spaces::shared().rememberedWindowOrderMemory.windowOrder(*current_);
            rememberedPlaces_.emplace();
            rememberedPlaces_->reserve(order.size());
            for (std::size_t place = 0; place < order.size(); ++place) {
                rememberedPlaces_->push_back({order[place], std::uint32_t(place)});
            }
            // A number remembered twice keeps its first place.
            std::stable_sort(rememberedPlaces_->begin(), rememberedPlaces_->end(),
                             [](const auto& l, const auto& r) { return l.first < r.first; });
        }
        auto found =
            std::lower_bound(rememberedPlaces_->begin(), rememberedPlaces_->end(), number,
                             [](const auto& entry, std::uint32_t n) { return entry.first < n; });
        if (found == rememberedPlaces_->end() || found->first != number) {
            return std::nullopt;
        }
        return found->second;
    }

    std::map<std::uint64_t, WindowPtr> representatives(const std::vector<SpacePtr>& spaces,
                                                       std::uint64_t current,
                                                       std::set<std::uint32_t>& stale) const {
        std::map<std::uint64_t, WindowPtr> chosen;
        for (const auto& space : spaces) {
            for (auto number : space->windowRecency.windowIDs) {
                if (auto window = eligibleWindow(number, space->id)) {
                    chosen.emplace(space->id, window);
                    break;
                }
            }
            if (chosen.count(space->id) || !space->lastAccessedWindowID) {
                continue;
            }
            if (auto window = eligibleWindow(space->lastAccessedWindowID, space->id)) {
                chosen.emplace(space->id, window);
            } else if (!windows_.count(*space->lastAccessedWindowID)) {
                stale.insert(*space->lastAccessedWindowID);
            }
        }
        // Else the Space's most recently used window; equal ones by later creation, then the
        // smaller number. The current Space shows no item, so its thousands of windows are not
        // looked through.
        for (const auto& space : spaces) {
            if (space->id == current || chosen.count(space->id)) {
                continue;
            }
            auto candidates = eligibleWindows(space->id);
            if (candidates.empty()) {
                continue;
            }
            chosen.emplace(space->id,
                           *std::min_element(candidates.begin(), candidates.end(),
                                             [](const WindowPtr& left, const WindowPtr& right) {
                                                 const auto& l = *left;
                                                 const auto& r = *right;
                                                 if (l.lastAccessedAt != r.lastAccessedAt) {
                                                     return l.lastAccessedAt > r.lastAccessedAt;
                                                 }
                                                 return l.createdAt > r.createdAt;
                                             }));
        }
        return chosen;
    }

    std::vector<SpacePtr>
    orderSpacesByRecentUse(const std::vector<SpacePtr>& spaces,
                           const std::map<std::uint64_t, WindowPtr>& chosen) const {
        struct Ranked {
            SpacePtr space;
            std::size_t position;
            std::optional<platform::Date> date;
        };
        std::vector<Ranked> ranked;
        std::map<std::uint64_t, std::size_t> firstPosition;
        for (std::size_t index = 0; index < spaces.size(); ++index) {
            firstPosition.emplace(spaces[index]->id, index);
        }
        for (const auto& space : spaces) {
            std::optional<platform::Date> date;
            if (auto window = eligibleWindow(space->lastAccessedWindowID, space->id)) {
                date = window->lastAccessedAt;
            } else if (auto found = chosen.find(space->id); found != chosen.end()) {
                date = found->second->lastAccessedAt;
            }
            ranked.push_back({space, firstPosition.at(space->id), date});
        }
        std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& left, const Ranked& right) {
            if (left.date && right.date && *left.date != *right.date) {
                return *left.date > *right.date;
            }
            if (left.date.has_value() != right.date.has_value()) {
                return left.date.has_value();
            }
            return left.position < right.position;
        });
        std::vector<SpacePtr> ordered;
        for (auto& entry : ranked) {
            ordered.push_back(std::move(entry.space));
        }
        return ordered;
    }

    std::vector<WindowPtr> orderSpaceWindows(std::vector<WindowPtr> windows,
                                             std::uint64_t spaceID) const {
        auto remembered = Spaces::shared().rememberedWindowOrderMemory.windowOrder(spaceID);
        std::map<std::uint32_t, std::size_t> rank;
        for (std::size_t index = 0; index < remembered.size(); ++index) {
            rank.emplace(remembered[index], index);
        }
        std::stable_sort(windows.begin(), windows.end(),
                         [&](const WindowPtr& left, const WindowPtr& right) {
                             auto l = rank.find(left->id);
                             auto r = rank.find(right->id);
                             if (l != rank.end() && r != rank.end() && l->second != r->second) {
                                 return l->second < r->second;
                             }
                             if ((l != rank.end()) != (r != rank.end())) {
                                 return l != rank.end();
                             }
                             return comesFirstByUse(*left, *right);
                         });
        return windows;
    }

    // By number.
    std::vector<WindowPtr> eligibleWindows(std::uint64_t spaceID) const {
        std::vector<WindowPtr> windows;
        if (auto found = singleSpaceWindows_.find(spaceID); found != singleSpaceWindows_.end()) {
            windows.reserve(found->second.size());
            for (auto index : found->second) {
                windows.push_back(listed_[index]);
            }
        }
        return windows;
    }

private:
    const std::map<std::uint32_t, WindowPtr>& windows_;
    std::uint32_t displayID_;
    std::optional<std::uint64_t> current_;
    std::vector<ByCreation> currentKeys_;
    // The current Space's remembered order as (number, place), by number, once a part needs it.
    std::optional<std::vector<std::pair<std::uint32_t, std::uint32_t>>> rememberedPlaces_;
    // The next number to read once a part is read; none before the first.
    std::optional<std::uint32_t> nextNumber_;
    bool isScanned_ = false;
    // Those shown on the screen's display and not excluded, by number.
    std::vector<WindowPtr> listed_;
    // Of those, the windows of one Space alone, as positions in `listed_`.
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> singleSpaceWindows_;
};

TarvelloSpaceItem spaceItem(std::uint64_t spaceID, const Window& window) {
    auto owner = window.application();
    return {spaceID, owner ? owner->resolveIcon() : nullptr, window.id, barItemTitle(window),
            false};
}

} // namespace

std::string barItemTitle(const Window& window) {
    if (auto title = sanitizedDisplayText(window.title, 160)) {
        return *title;
    }
    auto owner = window.application();
    auto name = owner ? owner->runningApplication->localizedName() : std::nullopt;
    if (auto cleaned = sanitizedDisplayText(name, 80)) {
        return *cleaned;
    }
    return "Window " + std::to_string(window.id);
}

std::vector<SpacePtr> Screen::spaces() const {
    std::vector<SpacePtr> list;
    const auto& storage = Spaces::shared().storage;
    for (auto id : spaceIDs) {
        if (auto found = storage.find(id); found != storage.end()) {
            list.push_back(found->second);
        }
    }
    return list;
}

class BarItemsScan {
public:
    BarItemsScan(std::uint32_t displayID, std::optional<std::uint64_t> current)
        : builder(displayID, current) {}
    BarItemsBuilder builder;
};

std::shared_ptr<BarItemsScan> Screen::beginBarItems() const {
    return std::make_shared<BarItemsScan>(displayID, currentSpaceID);
}

bool Screen::continueBarItems(BarItemsScan& scan, std::size_t windowsEach) const {
    return scan.builder.scan(windowsEach);
}

void Screen::releaseBarItemsScan(std::shared_ptr<BarItemsScan> scan) {
    if (!scan || scan.use_count() > 1) {
        return;
    }
    platform::MainQueue::async([scan = std::move(scan)]() mutable {
        // Mostly the table still holds the windows and letting go is cheap; those it no longer
        // holds end here, and each costs a part of a millisecond.
        constexpr std::size_t windowsEach = 100;
        constexpr double turnSeconds = 0.005;
        auto& clock = platform::Clock::current();
        auto until = clock.uptime() + turnSeconds;
        while (!scan->builder.releaseListed(windowsEach)) {
            if (clock.uptime() >= until) {
                releaseBarItemsScan(std::move(scan));
                return;
            }
        }
    });
}

bool Screen::isBarItemsScanCurrent(const BarItemsScan& scan) const {
    return scan.builder.currentSpaceID() == currentSpaceID;
}

BarItems Screen::makeBarItems() const {
    if (!currentSpaceID) {
        return {};
    }
    auto scan = beginBarItems();
    continueBarItems(*scan, SIZE_MAX);
    return finishBarItems(*scan);
}

BarItems Screen::finishBarItems(BarItemsScan& scan) const {
    BarItems items;
    if (!currentSpaceID) {
        return items;
    }
    auto current = *currentSpaceID;
    auto& builder = scan.builder;
    if (builder.currentSpaceID() != currentSpaceID) {
        return makeBarItems(); // read for another Space
    }
    builder.scan(SIZE_MAX);
    auto spaceList = spaces();
    items.windows = builder.currentSpaceWindows();
    auto chosen = builder.representatives(spaceList, current, items.staleLastAccessedWindowIDs);
    auto ordered = builder.orderSpacesByRecentUse(spaceList, chosen);
    for (const auto& space : ordered) {
        if (space->id == current) {
            continue;
        }
        if (auto found = chosen.find(space->id); found != chosen.end()) {
            items.compactSpaceItems.push_back(spaceItem(space->id, *found->second));
        }
    }
    for (const auto& space : ordered) {
        if (space->id == current) {
            continue;
        }
        std::vector<WindowPtr> eligible;
        for (const auto& window : builder.eligibleWindows(space->id)) {
            if (builder.isCurrent(window)) {
                eligible.push_back(window);
            }
        }
        for (const auto& window : builder.orderSpaceWindows(std::move(eligible), space->id)) {
            items.expandedSpaceItems.push_back(spaceItem(space->id, *window));
        }
    }
    return items;
}

} // namespace tarvello
