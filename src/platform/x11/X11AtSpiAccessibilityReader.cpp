#include "platform/x11/X11AtSpiAccessibilityReader.h"

namespace tarvello::platform {

AtSpiNodeRead X11AtSpiAccessibility::Reader::node(std::uint64_t token,
                                                  const AtSpiReference& object) {
    if (auto kept = elements_.freshNode(token, now_, nodeLifetime)) {
        return {AtSpiOutcome::answered, std::move(kept)};
    }
    auto read = std::move(readAtSpiNodes(bus_, {object}, timeout_).front());
    if (read.node) {
        elements_.keepNode(token, *read.node, now_);
    }
    return read;
}

void X11AtSpiAccessibility::Reader::prefetch(
    const std::vector<std::pair<std::uint64_t, AtSpiReference>>& objects) {
    std::vector<std::uint64_t> tokens;
    std::vector<AtSpiReference> references;
    for (const auto& [token, object] : objects) {
        if (!elements_.freshNode(token, now_, nodeLifetime)) {
            tokens.push_back(token);
            references.push_back(object);
        }
    }
    if (references.empty()) {
        return;
    }
    auto reads = readAtSpiNodes(bus_, references, timeout_);
    for (std::size_t index = 0; index < reads.size(); ++index) {
        if (reads[index].node) {
            elements_.keepNode(tokens[index], std::move(*reads[index].node), now_);
        }
    }
}

std::optional<AtSpiReference> X11AtSpiAccessibility::Reader::frameOf(int pid, xcb_window_t window) {
    auto windowToken = X11Element::window(window);
    if (auto kept = elements_.freshFrame(pid, windowToken, now_, nodeLifetime)) {
        return kept;
    }
    auto* client = snapshot_->window(window);
    auto application = client ? bus_.applicationOf(pid, timeout_) : std::nullopt;
    if (!application) {
        return std::nullopt;
    }
    auto frames = atSpiReferencesIn(
        bus_.call(*application, accessibleInterface, "GetChildren", {}, timeout_));
    auto reads = readAtSpiNodes(bus_, frames, timeout_);
    std::optional<std::size_t> best;
    double bestScore = 1e18;
    double bestScale = 1;
    std::optional<std::size_t> byTitle;
    for (std::size_t index = 0; index < frames.size(); ++index) {
        if (!reads[index].node) {
            continue;
        }
        const auto& node = *reads[index].node;
        bool titled = client->title && !node.name.empty() && node.name == *client->title;
        if (titled && !byTitle) {
            byTitle = index;
        }
        if (!node.extents || !AtSpiState::has(node.states, AtSpiState::showing)) {
            continue;
        }
        // A toolkit drawing at a scale of its own tells its frame in its own units.
        for (double scale : toolkitScales) {
            auto extents = scaled(*node.extents, scale);
            auto score = node.relativeToWindow ? contentFit(*client, extents, titled)
                                               : screenFit(*client, extents);
            if (score && *score < bestScore) {
                bestScore = *score;
                best = index;
                bestScale = scale;
            }
        }
    }
    auto found = best ? best : byTitle;
    if (!found) {
        return std::nullopt;
    }
    if (best) {
        elements_.keepScale(pid, bestScale);
    }
    auto frameToken = elements_.tokenOf(pid, frames[*found], windowToken);
    elements_.keepNode(frameToken, std::move(*reads[*found].node), now_);
    elements_.keepFrame(pid, windowToken, frames[*found], now_);
    return frames[*found];
}

std::optional<double> X11AtSpiAccessibility::Reader::screenFit(const X11ClientWindow& client,
                                                               const DesktopRect& extents) {
    auto bounds = client.visibleFrame();
    if (!bounds.contains(extents.center())) {
        return std::nullopt;
    }
    return std::abs(extents.x - bounds.x) + std::abs(extents.y - bounds.y) +
           std::abs(extents.width - bounds.width) + std::abs(extents.height - bounds.height);
}

std::optional<double> X11AtSpiAccessibility::Reader::contentFit(const X11ClientWindow& client,
                                                                const DesktopRect& extents,
                                                                bool titled) {
    auto inner = innerArea(client);
    double spareWidth = inner.width - extents.width;
    double spareHeight = inner.height - extents.height;
    if (spareWidth < 0 || spareHeight < 0 || spareWidth > maximumWindowBorder * 2 ||
        spareHeight > maximumWindowBorder * 2) {
        return std::nullopt;
    }
    return spareWidth + spareHeight + (titled ? 0 : 2 * maximumWindowBorder);
}

DesktopRect X11AtSpiAccessibility::Reader::innerArea(const X11ClientWindow& client) {
    const auto& shadow = client.gtkFrameExtents;
    return {client.geometry.x + shadow.left, client.geometry.y + shadow.top,
            client.geometry.width - shadow.left - shadow.right,
            client.geometry.height - shadow.top - shadow.bottom};
}

std::optional<DesktopRect> X11AtSpiAccessibility::Reader::contentOf(int pid,
                                                                    std::uint64_t windowToken) {
    auto* client = snapshot_->window(X11Element::windowOf(windowToken));
    auto frame = client ? frameOfWindowToken(pid, windowToken) : std::nullopt;
    auto read = frame ? node(elements_.tokenOf(pid, *frame, windowToken), *frame) : AtSpiNodeRead{};
    if (!read.node || !read.node->extents) {
        return std::nullopt;
    }
    auto inner = innerArea(*client);
    auto size = scaled(*read.node->extents, elements_.scaleOf(pid)).size();
    return DesktopRect{inner.x + std::floor(std::max(0.0, inner.width - size.width) / 2),
                       inner.y + std::floor(std::max(0.0, inner.height - size.height) / 2),
                       size.width, size.height};
}

std::optional<DesktopRect>
X11AtSpiAccessibility::Reader::placeOf(std::uint64_t token, const X11AtSpiElements::Entry& entry,
                                       const AtSpiNode& node) {
    if (!node.extents) {
        return std::nullopt;
    }
    // In root pixels.
    const auto extents = scaled(*node.extents, elements_.scaleOf(entry.processIdentifier));
    if (!node.relativeToWindow) {
        return AtSpiState::has(node.states, AtSpiState::showing)
                   ? std::optional(snapshot_->toDesktop(extents))
                   : std::nullopt;
    }
    if (!AtSpiState::has(node.states, AtSpiState::visible)) {
        return std::nullopt;
    }
    // Where it shows on a pop-up surface was found as its window's tree was read: read again
    // when that is stale. A pop-up taken off screen may still call itself visible; it
    // leaves the tree.
    auto surface = elements_.freshSurface(token, now_, nodeLifetime);
    if (!surface && entry.onPopup && rereadTreeOf(token, entry)) {
        surface = elements_.freshSurface(token, now_, nodeLifetime);
    }
    if (surface) {
        DesktopRect placed{extents.x + surface->offsetX, extents.y + surface->offsetY,
                           extents.width, extents.height};
        return placed.intersectionArea(surface->area) > 0
                   ? std::optional(snapshot_->toDesktop(placed))
                   : std::nullopt;
    }
    if (entry.onPopup) {
        return std::nullopt;
    }
    auto window = windowTokenOf(token, entry);
    auto* client = window ? snapshot_->window(X11Element::windowOf(window)) : nullptr;
    auto content =
        client && !client->hidden ? contentOf(entry.processIdentifier, window) : std::nullopt;
    if (!content || extents.intersectionArea({0, 0, content->width, content->height}) <= 0) {
        return std::nullopt;
    }
    return snapshot_->toDesktop(
        {content->x + extents.x, content->y + extents.y, extents.width, extents.height});
}

bool X11AtSpiAccessibility::Reader::rereadTreeOf(std::uint64_t token,
                                                 const X11AtSpiElements::Entry& entry) {
    auto window = windowTokenOf(token, entry);
    auto frame = window ? frameOfWindowToken(entry.processIdentifier, window) : std::nullopt;
    if (!frame) {
        return false;
    }
    auto frameToken = elements_.tokenOf(entry.processIdentifier, *frame, window);
    if (elements_.freshChildren(frameToken, now_, nodeLifetime)) {
        return false;
    }
    prefetchTree(entry.processIdentifier, frameToken, *frame, window);
    return true;
}

std::optional<AtSpiReference>
X11AtSpiAccessibility::Reader::frameOfWindowToken(int pid, std::uint64_t windowToken) {
    return frameOf(pid, X11Element::windowOf(windowToken));
}

void X11AtSpiAccessibility::Reader::prefetchTree(int pid, std::uint64_t rootToken,
                                                 const AtSpiReference& root,
                                                 std::uint64_t windowToken) {
    TreeWalk walk{{{rootToken, root}}, {root}, {rootToken}, 0, false};
    if (auto tree = readAtSpiTree(bus_, root, treeBounds, timeout_)) {
        walk = keepTree(pid, *tree, rootToken, windowToken);
    }
    walkLevels(pid, walk, windowToken);
    now_ = Clock::current().uptime();
    elements_.touch(walk.read, now_);
    if (walk.cut) {
        Log::component("AtSpi", "the tree of a window of process " + std::to_string(pid) +
                                    " is read up to " + std::to_string(maximumTreeNodes) +
                                    " elements and " + std::to_string(maximumTreeDepth) +
                                    " levels; the rest is read on demand");
    }
}

bool X11AtSpiAccessibility::Reader::prefetchShowing(int pid, std::uint64_t rootToken,
                                                    const AtSpiReference& root,
                                                    std::uint64_t windowToken) {
    auto tree = readAtSpiShowingTree(bus_, root, maximumTreeNodes, timeout_);
    if (!tree) {
        return false;
    }
    now_ = Clock::current().uptime();
    auto& objects = tree->objects;
    // Parents come before their children.
    std::vector<std::uint64_t> tokens(objects.size(), rootToken);
    for (std::size_t at = 0; at < objects.size(); ++at) {
        std::vector<std::uint64_t> children;
        for (auto child : objects[at].children) {
            tokens[child] = elements_.tokenOf(pid, objects[child].reference, windowToken,
                                              at == 0 ? "frame" : objects[at].node.roleName);
            children.push_back(tokens[child]);
        }
        elements_.keepShownChildren(tokens[at], std::move(children), now_);
    }
    for (std::size_t at = 1; at < objects.size(); ++at) {
        elements_.keepNode(tokens[at], std::move(objects[at].node), now_);
    }
    if (tree->cut) {
        Log::component("AtSpi", "a window of process " + std::to_string(pid) + " shows more than " +
                                    std::to_string(maximumTreeNodes) +
                                    " elements; the first are read");
    }
    return true;
}

std::optional<AXElementList>
X11AtSpiAccessibility::Reader::shownChildren(int pid, std::uint64_t token,
                                             std::uint64_t windowToken) {
    auto frame = windowToken ? frameOfWindowToken(pid, windowToken) : std::nullopt;
    if (!frame) {
        return AXElementList{};
    }
    if (bus_.placesRelativeToWindow(frame->bus, timeout_)) {
        return std::nullopt;
    }
    auto frameToken = elements_.tokenOf(pid, *frame, windowToken);
    auto kept = elements_.freshShownChildren(token ? token : frameToken, now_, nodeLifetime);
    // An element not among those on show a moment ago has none.
    if (!kept && !elements_.freshShownChildren(frameToken, now_, nodeLifetime) &&
        prefetchShowing(pid, frameToken, *frame, windowToken)) {
        kept = elements_.freshShownChildren(token ? token : frameToken, now_, nodeLifetime);
    }
    AXElementList list;
    for (auto child : kept.value_or(std::vector<std::uint64_t>{})) {
        list.emplace_back(pid, child);
    }
    return list;
}

X11AtSpiAccessibility::Reader::TreeWalk
X11AtSpiAccessibility::Reader::keepTree(int pid, AtSpiTree& tree, std::uint64_t rootToken,
                                        std::uint64_t windowToken) {
    TreeWalk walk{{}, {}, {}, tree.objects.size() - 1, tree.cut};
    std::vector<std::uint64_t> tokens(tree.objects.size(), rootToken);
    for (std::size_t at = 1; at < tree.objects.size(); ++at) {
        const auto& parent = tree.objects[tree.objects[at].parent].node;
        tokens[at] = elements_.tokenOf(pid, tree.objects[at].reference, windowToken,
                                       parent.roleName.empty() ? "frame" : parent.roleName);
    }
    keepSurfaces(pid, tree, tokens);
    for (std::size_t at = 0; at < tree.objects.size(); ++at) {
        auto& object = tree.objects[at];
        walk.read.push_back(tokens[at]);
        if (object.children) {
            std::vector<std::uint64_t> children;
            for (auto child : *object.children) {
                children.push_back(tokens[child]);
            }
            elements_.keepChildren(tokens[at], std::move(children), now_);
        }
        if (object.read) {
            elements_.keepNode(tokens[at], std::move(object.node), now_);
        }
    }
    return walk;
}

void X11AtSpiAccessibility::Reader::keepSurfaces(int pid, const AtSpiTree& tree,
                                                 const std::vector<std::uint64_t>& tokens) {
    std::vector<std::optional<X11AtSpiElements::Surface>> surfaces(tree.objects.size());
    if (!tree.objects.empty() && tree.objects.front().node.relativeToWindow &&
        std::any_of(tree.objects.begin(), tree.objects.end(),
                    [](const auto& object) { return isPopover(object.node); })) {
        findSurfaces(tree, x11PopupSurfaces(x11_, pid), elements_.scaleOf(pid), surfaces);
    }
    for (std::size_t at = 0; at < tree.objects.size(); ++at) {
        if (surfaces[at]) {
            elements_.keepSurface(tokens[at], *surfaces[at], now_);
        } else {
            elements_.forgetSurface(tokens[at]);
        }
    }
}

void X11AtSpiAccessibility::Reader::findSurfaces(
    const AtSpiTree& tree, const std::vector<DesktopRect>& popups, double scale,
    std::vector<std::optional<X11AtSpiElements::Surface>>& surfaces) {
    // Parents come before their children in the tree's order.
    for (std::size_t at = 1; at < tree.objects.size(); ++at) {
        const auto& object = tree.objects[at];
        surfaces[at] = surfaces[object.parent];
        if (surfaces[at]) {
            surfaces[at]->root = false;
            continue;
        }
        if (!object.read || !object.node.extents || !isPopover(object.node)) {
            continue;
        }
        const auto extents = scaled(*object.node.extents, scale);
        for (const auto& popup : popups) {
            if (popup.width == extents.width && popup.height == extents.height) {
                surfaces[at] = X11AtSpiElements::Surface{popup, popup.x - extents.x,
                                                         popup.y - extents.y, true};
                break;
            }
        }
        if (!surfaces[at] && isMenu(object.node)) {
            surfaces[at] = X11AtSpiElements::Surface{{}, 0, 0, true};
        }
    }
}

void X11AtSpiAccessibility::Reader::walkLevels(int pid, TreeWalk& walk, std::uint64_t windowToken) {
    auto& level = walk.level;
    for (int depth = 0; !level.empty() && depth < maximumTreeDepth; ++depth) {
        std::vector<DBusMethodCall> calls;
        for (const auto& [token, object] : level) {
            calls.push_back({object.bus, object.path, accessibleInterface, "GetChildren", {}});
        }
        auto replies = bus_.connection().callAll(calls, timeout_);
        std::vector<std::pair<std::uint64_t, AtSpiReference>> next;
        for (std::size_t index = 0; index < level.size(); ++index) {
            auto references = atSpiReferencesIn(replies[index]);
            if (!replies[index].succeeded() || references.size() > maximumChildren) {
                continue;
            }
            auto parentRole = elements_.freshNode(level[index].first, now_, nodeLifetime);
            std::vector<std::uint64_t> tokens;
            for (auto& reference : references) {
                auto token = elements_.tokenOf(pid, reference, windowToken,
                                               parentRole ? parentRole->roleName : "frame");
                tokens.push_back(token);
                if (walk.seen.insert(reference).second && walk.visited++ < maximumTreeNodes) {
                    walk.read.push_back(token);
                    next.emplace_back(token, std::move(reference));
                }
            }
            elements_.keepChildren(level[index].first, std::move(tokens), now_);
        }
        prefetch(next);
        // Hidden pages and closed menus too: a scan walks them, a menu's harvest reads them.
        std::erase_if(next, [&](const auto& item) {
            return !elements_.freshNode(item.first, now_, nodeLifetime);
        });
        level = std::move(next);
    }
    walk.cut = walk.cut || walk.visited >= maximumTreeNodes || !level.empty();
}

AXElementList X11AtSpiAccessibility::Reader::children(int pid, const AtSpiReference& object,
                                                      std::uint64_t windowToken,
                                                      const std::string& roleName,
                                                      std::uint64_t token) {
    if (auto kept = token ? elements_.freshChildren(token, now_, nodeLifetime) : std::nullopt) {
        AXElementList list;
        for (auto child : *kept) {
            if (!isOnItsOwnSurface(child)) {
                list.emplace_back(pid, child);
            }
        }
        return list;
    }
    auto reply = bus_.call(object, accessibleInterface, "GetChildren", {}, timeout_);
    auto references = atSpiReferencesIn(reply);
    if (references.size() > maximumChildren) {
        Log::component("AtSpi", "an element of process " + std::to_string(pid) + " has " +
                                    std::to_string(references.size()) + " children; the first " +
                                    std::to_string(maximumChildren) + " are read");
        references.resize(maximumChildren);
    }
    std::vector<std::pair<std::uint64_t, AtSpiReference>> objects;
    AXElementList list;
    auto surface = token ? elements_.freshSurface(token, now_, nodeLifetime) : std::nullopt;
    if (surface) {
        surface->root = false;
    }
    for (auto& reference : references) {
        auto child = elements_.tokenOf(pid, reference, windowToken, roleName);
        if (surface) {
            elements_.keepSurface(child, *surface, now_);
        }
        objects.emplace_back(child, reference);
        if (!isOnItsOwnSurface(child)) {
            list.emplace_back(pid, child);
        }
    }
    prefetch(objects);
    return list;
}

bool X11AtSpiAccessibility::Reader::isOnItsOwnSurface(std::uint64_t token) const {
    auto surface = elements_.freshSurface(token, now_, nodeLifetime);
    return surface && surface->root && surface->area.width > 0 && surface->area.height > 0;
}

std::vector<std::uint64_t>
X11AtSpiAccessibility::Reader::popoversOf(std::uint64_t windowToken) const {
    return elements_.freshPopovers(windowToken, now_, nodeLifetime);
}

std::optional<X11AtSpiAccessibility::Reader::PopoverHit>
X11AtSpiAccessibility::Reader::popoverAt(int pid, std::uint64_t windowToken, DesktopPoint point) {
    auto windows = snapshot_->listedWindows(pid);
    auto kept = [&]() -> std::optional<PopoverHit> {
        for (auto window : windows) {
            auto token = X11Element::window(window);
            for (auto popover : popoversOf(token)) {
                auto surface = elements_.freshSurface(popover, now_, nodeLifetime);
                if (surface && surface->area.contains(point)) {
                    return PopoverHit{popover, *surface, token};
                }
            }
        }
        return std::nullopt;
    };
    if (auto found = kept(); found || (windowToken && isTreeFresh(pid, windowToken))) {
        return found;
    }
    // Only toolkits that place objects relative to their window are found on pop-up
    // surfaces; the process's windows share one connection.
    auto anyFrame =
        windows.empty() ? std::nullopt : frameOfWindowToken(pid, X11Element::window(windows[0]));
    if (!anyFrame || !bus_.placesRelativeToWindow(anyFrame->bus, timeout_)) {
        return std::nullopt;
    }
    auto surfaces = x11PopupSurfaces(x11_, pid);
    if (std::none_of(surfaces.begin(), surfaces.end(),
                     [&](const DesktopRect& area) { return area.contains(point); })) {
        return std::nullopt;
    }
    // The window at the point first: a pop-up lies over its own window most often.
    std::stable_partition(windows.begin(), windows.end(), [&](xcb_window_t window) {
        return X11Element::window(window) == windowToken;
    });
    for (auto window : windows) {
        auto token = X11Element::window(window);
        auto frame = frameOfWindowToken(pid, token);
        if (!frame || isTreeFresh(pid, token)) {
            continue;
        }
        prefetchTree(pid, elements_.tokenOf(pid, *frame, token), *frame, token);
        if (auto found = kept()) {
            return found;
        }
    }
    return std::nullopt;
}

bool X11AtSpiAccessibility::Reader::isTreeFresh(int pid, std::uint64_t windowToken) {
    auto frame = frameOfWindowToken(pid, windowToken);
    return frame &&
           elements_.freshChildren(elements_.tokenOf(pid, *frame, windowToken), now_, nodeLifetime);
}

std::uint64_t X11AtSpiAccessibility::Reader::windowTokenOf(std::uint64_t token,
                                                           const X11AtSpiElements::Entry& entry) {
    if (entry.windowToken) {
        return entry.windowToken;
    }
    auto current = entry.object;
    for (int depth = 0; depth < maximumAncestors; ++depth) {
        auto parent = parentOf(current);
        if (!parent) {
            return 0;
        }
        if (parent->path == atSpiRootPath) {
            break;
        }
        current = *parent;
    }
    for (auto window : snapshot_->listedWindows(entry.processIdentifier)) {
        if (frameOf(entry.processIdentifier, window) == current) {
            auto windowToken = X11Element::window(window);
            elements_.setWindowToken(token, windowToken);
            return windowToken;
        }
    }
    return 0;
}

std::optional<std::uint64_t>
X11AtSpiAccessibility::Reader::keptParentOf(std::uint64_t token,
                                            const X11AtSpiElements::Entry& entry) {
    if (isOnItsOwnSurface(token)) {
        return std::nullopt;
    }
    auto parent = elements_.freshShownParent(token, now_, nodeLifetime);
    if (!parent) {
        parent = elements_.freshParent(token, now_, nodeLifetime);
    }
    if (!parent || !entry.windowToken) {
        return parent;
    }
    auto frame =
        elements_.freshFrame(entry.processIdentifier, entry.windowToken, now_, nodeLifetime);
    if (frame && elements_.tokenOf(entry.processIdentifier, *frame, entry.windowToken) == *parent) {
        return entry.windowToken;
    }
    return parent;
}

std::optional<std::uint64_t> X11AtSpiAccessibility::Reader::shownAt(int pid,
                                                                    std::uint64_t windowToken,
                                                                    const AtSpiReference& frame,
                                                                    DesktopPoint point) {
    auto token = elements_.tokenOf(pid, frame, windowToken);
    if (!elements_.freshShownChildren(token, now_, nodeLifetime)) {
        return std::nullopt;
    }
    std::uint64_t deepest = 0;
    for (int depth = 0; depth < maximumAncestors; ++depth) {
        auto children = elements_.freshShownChildren(token, now_, nodeLifetime);
        std::optional<std::uint64_t> next;
        for (auto child : children.value_or(std::vector<std::uint64_t>{})) {
            auto node = elements_.freshNode(child, now_, nodeLifetime);
            if (node && node->extents && node->extents->contains(point)) {
                next = child;
                break;
            }
        }
        if (!next) {
            break;
        }
        deepest = token = *next;
    }
    return deepest;
}

std::optional<AtSpiReference>
X11AtSpiAccessibility::Reader::parentOf(const AtSpiReference& object) {
    auto parent = bus_.property(object, accessibleInterface, "Parent", timeout_);
    return parent ? AtSpiReference::from(*parent) : std::nullopt;
}

std::optional<AtSpiReference>
X11AtSpiAccessibility::Reader::firstWithState(const AtSpiReference& root, int bit) {
    std::vector<std::int32_t> words{0, 0};
    words[std::size_t(bit / 32)] = std::int32_t(1u << (bit % 32));
    DBusStructure rule{{words, std::int32_t(1), std::map<std::string, std::string>{},
                        std::int32_t(1), std::vector<std::int32_t>{}, std::int32_t(1),
                        std::vector<std::string>{}, std::int32_t(1), false}};
    auto reply = bus_.call(root, "org.a11y.atspi.Collection", "GetMatches",
                           {rule, std::uint32_t(1), std::int32_t(1), true}, timeout_);
    if (reply.succeeded()) {
        auto found = atSpiReferencesIn(reply);
        return found.empty() ? std::nullopt : std::optional(found.front());
    }
    // Toolkits without the bulk request are walked, within bounds.
    return search(root, [bit](const AtSpiNode& node) { return AtSpiState::has(node.states, bit); });
}

} // namespace tarvello::platform
