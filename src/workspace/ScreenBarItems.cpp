#include "workspace/Screen.h"

#include "foundation/DisplayText.h"
#include "tracking/Application.h"
#include "tracking/Window.h"
#include "workspace/core/Spaces.h"

#include <algorithm>
#include <map>

namespace tarvello {

namespace {

using WindowsByNumber = std::map<std::uint32_t, WindowPtr>;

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

bool liesOn(const Window& window, std::uint64_t spaceID) {
    return std::any_of(window.spaces.begin(), window.spaces.end(),
                       [&](const SpacePtr& space) { return space->id == spaceID; });
}

class BarItemsBuilder {
public:
    explicit BarItemsBuilder(const Screen& screen) : screen_(screen) {
        for (const auto& [number, window] : Windows::shared().storage) {
            windows_.emplace(window->id, window);
        }
    }

    bool isListed(const Window& window) const {
        return window.displayID == screen_.displayID &&
               !window.exclusionReason(WindowExclusionOptions::strict());
    }
    bool isEligible(const Window& window, std::uint64_t spaceID) const {
        return isListed(window) && window.spaces.size() <= 1 && liesOn(window, spaceID);
    }
    WindowPtr eligibleWindow(std::optional<std::uint32_t> number, std::uint64_t spaceID) const {
        auto found = number ? windows_.find(*number) : windows_.end();
        return found != windows_.end() && isEligible(*found->second, spaceID) ? found->second
                                                                              : nullptr;
    }

    std::vector<WindowPtr> currentSpaceWindows(std::uint64_t current) const {
        std::vector<WindowPtr> list;
        for (const auto& [number, window] : windows_) {
            if (isListed(*window) && liesOn(*window, current)) {
                list.push_back(window);
            }
        }
        std::stable_sort(
            list.begin(), list.end(), [](const WindowPtr& left, const WindowPtr& right) {
                return left->createdAt != right->createdAt ? left->createdAt < right->createdAt
                                                           : left->id < right->id;
            });
        return list;
    }

    std::map<std::uint64_t, WindowPtr> representatives(const std::vector<SpacePtr>& spaces,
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
        std::vector<WindowPtr> singleSpaceWindows;
        for (const auto& [number, window] : windows_) {
            if (isListed(*window) && window->spaces.size() <= 1) {
                singleSpaceWindows.push_back(window);
            }
        }
        std::stable_sort(singleSpaceWindows.begin(), singleSpaceWindows.end(),
                         [](const WindowPtr& left, const WindowPtr& right) {
                             if (left->lastAccessedAt != right->lastAccessedAt) {
                                 return left->lastAccessedAt > right->lastAccessedAt;
                             }
                             return left->createdAt > right->createdAt;
                         });
        for (const auto& window : singleSpaceWindows) {
            for (const auto& space : spaces) {
                if (liesOn(*window, space->id) && !chosen.count(space->id)) {
                    chosen.emplace(space->id, window);
                }
            }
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

    std::vector<WindowPtr> eligibleWindows(std::uint64_t spaceID) const {
        std::vector<WindowPtr> list;
        for (const auto& [number, window] : windows_) {
            if (isEligible(*window, spaceID)) {
                list.push_back(window);
            }
        }
        return list;
    }

private:
    const Screen& screen_;
    WindowsByNumber windows_;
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

BarItems Screen::makeBarItems() const {
    BarItems items;
    if (!currentSpaceID) {
        return items;
    }
    auto current = *currentSpaceID;
    BarItemsBuilder builder(*this);
    auto spaceList = spaces();
    items.windows = builder.currentSpaceWindows(current);
    auto chosen = builder.representatives(spaceList, items.staleLastAccessedWindowIDs);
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
        for (const auto& window :
             builder.orderSpaceWindows(builder.eligibleWindows(space->id), space->id)) {
            items.expandedSpaceItems.push_back(spaceItem(space->id, *window));
        }
    }
    return items;
}

} // namespace tarvello
