#include "platform/x11/X11AtSpiAccessibility.h"

#include "platform/atspi/AtSpiBus.h"
#include "platform/atspi/AtSpiNode.h"
#include "platform/atspi/AtSpiShowingTree.h"
#include "platform/atspi/AtSpiTree.h"
#include "platform/atspi/AtSpiVocabulary.h"
#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/desktop/AXAnswers.h"
#include "platform/desktop/AXNames.h"
#include "platform/x11/X11Accessibility.h"
#include "platform/x11/X11AtSpiEvents.h"
#include "platform/x11/X11DesktopEvents.h"
#include "platform/x11/X11DesktopState.h"
#include "platform/x11/X11PopupSurfaces.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <deque>
#include <set>
#include <thread>
#include <utility>

namespace tarvello::platform {

namespace {

constexpr const char* accessibleInterface = "org.a11y.atspi.Accessible";
constexpr const char* valueInterface = "org.a11y.atspi.Value";
// The children that show: what a scan for what a person can see walks.
constexpr std::string_view visibleChildren = "AXVisibleChildren";
// Long enough for the reads of one scan, short enough that a change made outside is seen on
// the next command.
constexpr double nodeLifetime = 0.5;
// Bounds on walks over trees a toolkit may build deep, huge or with cycles.
constexpr std::size_t maximumChildren = 4096;
constexpr int maximumAncestors = 64;
constexpr std::size_t maximumSearchNodes = 2000;
constexpr std::size_t maximumTreeNodes = 6000;
constexpr int maximumTreeDepth = 40;
constexpr AtSpiTreeBounds treeBounds{maximumTreeNodes, maximumTreeDepth, maximumChildren};
// The widest border a toolkit draws around a window's content inside the window.
constexpr double maximumWindowBorder = 32;
// The scales a toolkit may draw a window at (GTK's window scaling is a whole number).
constexpr double toolkitScales[] = {1, 2, 3};

DesktopRect scaled(const DesktopRect& rect, double scale) {
    return {rect.x * scale, rect.y * scale, rect.width * scale, rect.height * scale};
}

using axanswers::noValue;
using axanswers::unsupported;
using axanswers::value;

AXError errorOf(AtSpiOutcome outcome) {
    switch (outcome) {
    case AtSpiOutcome::answered:
        return AXError::success;
    case AtSpiOutcome::gone:
        return AXError::invalidElement;
    case AtSpiOutcome::timedOut:
        return AXError::cannotComplete;
    case AtSpiOutcome::unsupported:
        return AXError::attributeUnsupported;
    case AtSpiOutcome::failed:
        break;
    }
    return AXError::failure;
}

bool isWindowToken(std::uint64_t token) {
    return X11Element::kindOf(token) == X11Element::windowKind;
}

// The part of an element's role mapping that depends on where it sits: a menu in a menu bar is
// the bar's item, a menu inside a menu is a submenu item.
AtSpiRoleMapping placedRole(const AtSpiNode& node, const std::string& parentRoleName) {
    auto mapping = axRoleOf(node.roleName, node.states);
    if (node.roleName == "menu") {
        if (parentRoleName == "menu bar") {
            return {AXRole::menuBarItem, nullptr};
        }
        if (parentRoleName == "menu" || parentRoleName == "popup menu") {
            return {AXRole::menuItem, nullptr};
        }
    }
    return mapping;
}

bool isMenu(const AtSpiNode& node) {
    return node.roleName == "menu" || node.roleName == "popup menu";
}

// What a toolkit may show on a pop-up surface of its own: menus, popovers, dialogs.
bool isPopover(const AtSpiNode& node) {
    return AtSpiState::has(node.states, AtSpiState::visible) &&
           (isMenu(node) || node.roleName == "dialog" || node.roleName == "window");
}

bool isValueRole(std::string_view role) {
    return role == AXRole::slider || role == AXRole::incrementor || role == AXRole::scrollBar ||
           role == "AXProgressIndicator" || role == "AXLevelIndicator";
}

bool isTextRole(std::string_view role) {
    return role == AXRole::textField || role == AXRole::textArea || role == AXRole::comboBox ||
           role == AXRole::searchField;
}

// "<Control><Shift>q" as the menu item's command character and modifier bits (shift 1,
// option 2, control 4, no command 8: the Ctrl key stands for command).
struct Shortcut {
    std::string character;
    int modifiers = 8;
};

std::optional<Shortcut> shortcutOf(const std::string& binding) {
    if (binding.empty()) {
        return std::nullopt;
    }
    Shortcut shortcut;
    bool command = false;
    int extra = 0;
    std::size_t at = 0;
    while (at < binding.size() && binding[at] == '<') {
        auto end = binding.find('>', at);
        if (end == std::string::npos) {
            return std::nullopt;
        }
        auto name = binding.substr(at + 1, end - at - 1);
        if (name == "Control" || name == "Primary" || name == "Ctrl") {
            command = true;
        } else if (name == "Shift") {
            extra |= 1;
        } else if (name == "Alt" || name == "Mod1") {
            extra |= 2;
        } else if (name == "Super") {
            extra |= 4;
        }
        at = end + 1;
    }
    auto key = binding.substr(at);
    if (key.empty()) {
        return std::nullopt;
    }
    if (key.size() == 1) {
        key[0] = char(std::toupper(static_cast<unsigned char>(key[0])));
    }
    shortcut.character = key;
    shortcut.modifiers = extra | (command ? 0 : 8);
    return shortcut;
}

} // namespace

// The reads of one call: the bus, the elements and the window list as they are now, and the
// calling element's timeout.
class X11AtSpiAccessibility::Reader {
public:
    Reader(X11AtSpiAccessibility& owner, AtSpiBus& bus, double timeout)
        : bus_(bus), elements_(owner.elements_), x11_(owner.state_->connection()),
          snapshot_(owner.state_->snapshot()), timeout_(timeout), now_(Clock::current().uptime()) {}

    AtSpiBus& bus() { return bus_; }
    double timeout() const { return timeout_; }
    const X11Snapshot& snapshot() const { return *snapshot_; }

    // The element's record, read now unless a fresh one is kept.
    AtSpiNodeRead node(std::uint64_t token, const AtSpiReference& object) {
        if (auto kept = elements_.freshNode(token, now_, nodeLifetime)) {
            return {AtSpiOutcome::answered, std::move(kept)};
        }
        auto read = std::move(readAtSpiNodes(bus_, {object}, timeout_).front());
        if (read.node) {
            elements_.keepNode(token, *read.node, now_);
        }
        return read;
    }

    // Reads the records of all these elements in one round.
    void prefetch(const std::vector<std::pair<std::uint64_t, AtSpiReference>>& objects) {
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

    // The accessible frame of an X window of the process: the application's top-level object
    // whose extents lie on the window (or, where the toolkit places objects relative to their
    // window, whose size fits the window's), else the one of its title.
    std::optional<AtSpiReference> frameOf(int pid, xcb_window_t window) {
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

    // How far a frame's screen extents lie from the window's visible frame; none when it is
    // not on the window.
    static std::optional<double> screenFit(const X11ClientWindow& client,
                                           const DesktopRect& extents) {
        auto bounds = client.visibleFrame();
        if (!bounds.contains(extents.center())) {
            return std::nullopt;
        }
        return std::abs(extents.x - bounds.x) + std::abs(extents.y - bounds.y) +
               std::abs(extents.width - bounds.width) + std::abs(extents.height - bounds.height);
    }

    // How far a window-relative frame's size lies from the window's, its title breaking ties;
    // none when it cannot be the window's content.
    static std::optional<double> contentFit(const X11ClientWindow& client,
                                            const DesktopRect& extents, bool titled) {
        auto inner = innerArea(client);
        double spareWidth = inner.width - extents.width;
        double spareHeight = inner.height - extents.height;
        if (spareWidth < 0 || spareHeight < 0 || spareWidth > maximumWindowBorder * 2 ||
            spareHeight > maximumWindowBorder * 2) {
            return std::nullopt;
        }
        return spareWidth + spareHeight + (titled ? 0 : 2 * maximumWindowBorder);
    }

    // The window without its client-side shadow, in root pixels.
    static DesktopRect innerArea(const X11ClientWindow& client) {
        const auto& shadow = client.gtkFrameExtents;
        return {client.geometry.x + shadow.left, client.geometry.y + shadow.top,
                client.geometry.width - shadow.left - shadow.right,
                client.geometry.height - shadow.top - shadow.bottom};
    }

    // Where the content of a window whose toolkit places objects relative to it lies, in root
    // pixels. The toolkit's own frame is the content; the border around it is drawn evenly.
    std::optional<DesktopRect> contentOf(int pid, std::uint64_t windowToken) {
        auto* client = snapshot_->window(X11Element::windowOf(windowToken));
        auto frame = client ? frameOfWindowToken(pid, windowToken) : std::nullopt;
        auto read =
            frame ? node(elements_.tokenOf(pid, *frame, windowToken), *frame) : AtSpiNodeRead{};
        if (!read.node || !read.node->extents) {
            return std::nullopt;
        }
        auto inner = innerArea(*client);
        auto size = scaled(*read.node->extents, elements_.scaleOf(pid)).size();
        return DesktopRect{inner.x + std::floor(std::max(0.0, inner.width - size.width) / 2),
                           inner.y + std::floor(std::max(0.0, inner.height - size.height) / 2),
                           size.width, size.height};
    }

    // Where an object lies on the desktop, in points; none for what a person cannot see there
    // (a hidden page, a closed menu). A toolkit that places objects relative to their window
    // does not say what shows below the window: what is visible and inside the window is.
    std::optional<DesktopRect> placeOf(std::uint64_t token, const X11AtSpiElements::Entry& entry,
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

    // Reads the tree of the object's window anew unless it was read a moment ago; false when
    // it was not read.
    bool rereadTreeOf(std::uint64_t token, const X11AtSpiElements::Entry& entry) {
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

    std::optional<AtSpiReference> frameOfWindowToken(int pid, std::uint64_t windowToken) {
        return frameOf(pid, X11Element::windowOf(windowToken));
    }

    // Reads the tree below `root` so that a scan's reads that follow find their answers kept:
    // from the application's own cache where it keeps one, level by level (every request of a
    // level in flight at once) below what the cache does not hold, or for applications
    // without one.
    void prefetchTree(int pid, std::uint64_t rootToken, const AtSpiReference& root,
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

    // Reads what shows of the window's tree below its frame `root`, so that a scan's reads that
    // follow find their answers kept; false when the application did not answer.
    bool prefetchShowing(int pid, std::uint64_t rootToken, const AtSpiReference& root,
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
            Log::component("AtSpi", "a window of process " + std::to_string(pid) +
                                        " shows more than " + std::to_string(maximumTreeNodes) +
                                        " elements; the first are read");
        }
        return true;
    }

    // The children on show of an element of a window whose toolkit places its objects on the
    // screen; none where it places them relative to their window (what shows there is found
    // on pop-up surfaces, by the whole tree's read).
    std::optional<AXElementList> shownChildren(int pid, std::uint64_t token,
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

    struct TreeWalk {
        std::vector<std::pair<std::uint64_t, AtSpiReference>> level; // children still to read
        std::set<AtSpiReference> seen;
        std::vector<std::uint64_t> read;
        std::size_t visited = 0;
        bool cut = false;
    };

    // Keeps the records and children of a tree read with the application's cache.
    TreeWalk keepTree(int pid, AtSpiTree& tree, std::uint64_t rootToken,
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

    // Finds the objects of the window's tree that show on a pop-up surface of their own: an
    // object the size of one of the process's pop-up surfaces, with everything below it. A menu
    // on show whose surface is not there (yet) has no place rather than a wrong one. What showed
    // on one before and does no longer is forgotten.
    void keepSurfaces(int pid, const AtSpiTree& tree, const std::vector<std::uint64_t>& tokens) {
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

    static void findSurfaces(const AtSpiTree& tree, const std::vector<DesktopRect>& popups,
                             double scale,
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

    // Reads the children of the walk's level, level by level, within the tree's bounds.
    void walkLevels(int pid, TreeWalk& walk, std::uint64_t windowToken) {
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

    // Hands out the children of an object as elements of the window, their records read in
    // one round.
    AXElementList children(int pid, const AtSpiReference& object, std::uint64_t windowToken,
                           const std::string& roleName, std::uint64_t token = 0) {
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
                                        std::to_string(references.size()) +
                                        " children; the first " + std::to_string(maximumChildren) +
                                        " are read");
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

    // A pop-up on a surface of its own that shows now: a child of its window, not of the
    // control it hangs from (whose frame would clip it away).
    bool isOnItsOwnSurface(std::uint64_t token) const {
        auto surface = elements_.freshSurface(token, now_, nodeLifetime);
        return surface && surface->root && surface->area.width > 0 && surface->area.height > 0;
    }

    std::vector<std::uint64_t> popoversOf(std::uint64_t windowToken) const {
        return elements_.freshPopovers(windowToken, now_, nodeLifetime);
    }

    struct PopoverHit {
        std::uint64_t token;
        X11AtSpiElements::Surface surface;
        std::uint64_t windowToken; // the window it belongs to
    };

    // The pop-up of the process that shows at a point (root pixels), whichever of its windows it
    // belongs to: it lies over them all and may hang past its own window's edge. The trees of
    // the windows are read anew only when the process shows a pop-up surface there and
    // `windowToken` (the window at the point, 0 when none of its windows is there) has none
    // read a moment ago.
    std::optional<PopoverHit> popoverAt(int pid, std::uint64_t windowToken, DesktopPoint point) {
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
        auto anyFrame = windows.empty() ? std::nullopt
                                        : frameOfWindowToken(pid, X11Element::window(windows[0]));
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

    bool isTreeFresh(int pid, std::uint64_t windowToken) {
        auto frame = frameOfWindowToken(pid, windowToken);
        return frame && elements_.freshChildren(elements_.tokenOf(pid, *frame, windowToken), now_,
                                                nodeLifetime);
    }

    // The X window element an object lies in: the one it was found in, else the window whose
    // frame is its top-level ancestor.
    std::uint64_t windowTokenOf(std::uint64_t token, const X11AtSpiElements::Entry& entry) {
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

    // The parent kept with the showing tree of the object's window: the window for its frame's
    // children.
    std::optional<std::uint64_t> shownParentOf(std::uint64_t token,
                                               const X11AtSpiElements::Entry& entry) {
        auto parent = elements_.freshShownParent(token, now_, nodeLifetime);
        if (!parent || !entry.windowToken) {
            return parent;
        }
        auto frame =
            elements_.freshFrame(entry.processIdentifier, entry.windowToken, now_, nodeLifetime);
        if (frame &&
            elements_.tokenOf(entry.processIdentifier, *frame, entry.windowToken) == *parent) {
            return entry.windowToken;
        }
        return parent;
    }

    // The deepest object on show at a point (the toolkit's units) below the window's frame, from
    // its showing tree read a moment ago: the first child in their order whose extents hold the
    // point, as the toolkit answers. None when that tree is not fresh.
    std::optional<std::uint64_t> shownAt(int pid, std::uint64_t windowToken,
                                         const AtSpiReference& frame, DesktopPoint point) {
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

    std::optional<AtSpiReference> parentOf(const AtSpiReference& object) {
        auto parent = bus_.property(object, accessibleInterface, "Parent", timeout_);
        return parent ? AtSpiReference::from(*parent) : std::nullopt;
    }

    // The first object below `root` in all of whose states `bit` is set.
    std::optional<AtSpiReference> firstWithState(const AtSpiReference& root, int bit) {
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
        return search(root,
                      [bit](const AtSpiNode& node) { return AtSpiState::has(node.states, bit); });
    }

    // A breadth-first walk below `root` over the objects on show.
    template <class Match>
    std::optional<AtSpiReference> search(const AtSpiReference& root, Match match,
                                         int maximumDepth = 64) {
        std::deque<std::pair<AtSpiReference, int>> queue{{root, 0}};
        std::set<AtSpiReference> seen{root};
        for (std::size_t visited = 0; !queue.empty() && visited < maximumSearchNodes; ++visited) {
            auto [object, depth] = queue.front();
            queue.pop_front();
            auto children = atSpiReferencesIn(
                bus_.call(object, accessibleInterface, "GetChildren", {}, timeout_));
            auto reads = readAtSpiNodes(bus_, children, timeout_);
            for (std::size_t index = 0; index < children.size(); ++index) {
                if (!reads[index].node || !seen.insert(children[index]).second) {
                    continue;
                }
                if (match(*reads[index].node)) {
                    return children[index];
                }
                const auto& node = *reads[index].node;
                if (depth + 1 < maximumDepth &&
                    AtSpiState::has(node.states, node.relativeToWindow ? AtSpiState::visible
                                                                       : AtSpiState::showing)) {
                    queue.emplace_back(children[index], depth + 1);
                }
            }
        }
        return std::nullopt;
    }

private:
    AtSpiBus& bus_;
    X11AtSpiElements& elements_;
    X11Connection& x11_;
    std::shared_ptr<const X11Snapshot> snapshot_;
    double timeout_;
    double now_;
};

X11AtSpiAccessibility::X11AtSpiAccessibility(X11Accessibility& windows,
                                             std::shared_ptr<X11DesktopState> state,
                                             Options options)
    : windows_(windows), state_(std::move(state)), options_(std::move(options)),
      link_({options_.sessionBusAddress, options_.defaultTimeout},
            [this](const std::shared_ptr<AtSpiBus>& bus) {
                auto fresh = std::make_unique<X11AtSpiEvents>(
                    bus, elements_, [&windows = windows_](const X11DesktopEvent& event) {
                        windows.deliver(event);
                    });
                // The events of a bus that hung up end on the main thread, where theirs are
                // handed over.
                std::shared_ptr<X11AtSpiEvents> previous = std::exchange(events_, std::move(fresh));
                if (previous) {
                    MainQueue::async([previous] {});
                }
            }) {
    windows_.setForeignElements({[this](int pid, std::uint64_t token) {
                                     auto entry = elements_.entry(token);
                                     return entry && entry->processIdentifier == pid;
                                 },
                                 [this](std::uint64_t token) -> std::uint64_t {
                                     auto entry = elements_.entry(token);
                                     return entry ? entry->windowToken : 0;
                                 }});
}

X11AtSpiAccessibility::~X11AtSpiAccessibility() {
    windows_.setForeignElements({});
}

std::shared_ptr<AtSpiBus> X11AtSpiAccessibility::bus() {
    return link_.bus();
}

void X11AtSpiAccessibility::connectInBackground() {
    link_.connectInBackground();
}

bool X11AtSpiAccessibility::isActiveWindow(int processIdentifier, std::uint64_t window) const {
    auto snapshot = state_->snapshot();
    auto focused = snapshot->focusedWindow(processIdentifier);
    return snapshot->activeProcess() == processIdentifier && focused &&
           X11Element::window(*focused) == window;
}

bool X11AtSpiAccessibility::isProcessTrusted() {
    return windows_.isProcessTrusted() && link_.isTrusted();
}

bool X11AtSpiAccessibility::isProcessTrustedWithPrompt(bool prompt) {
    bool trusted = isProcessTrusted();
    if (!trusted && prompt && windows_.isProcessTrusted()) {
        link_.prompt();
    }
    return trusted;
}

std::optional<bool> X11AtSpiAccessibility::processTrust(bool prompt) {
    if (!windows_.isProcessTrusted()) {
        return false;
    }
    auto trusted = link_.trust();
    if (trusted == false && prompt) {
        link_.prompt();
    }
    return trusted;
}

AXElement X11AtSpiAccessibility::applicationElement(int processIdentifier) {
    return windows_.applicationElement(processIdentifier);
}

AXElement X11AtSpiAccessibility::systemWideElement() {
    return windows_.systemWideElement();
}

namespace {

double timeoutOf(const AXElement& element, double fallback) {
    return element.messagingTimeout() > 0 ? element.messagingTimeout() : fallback;
}

} // namespace

AXAttributeResult X11AtSpiAccessibility::copyAttributeValue(const AXElement& element,
                                                            std::string_view attribute) {
    if (element.isNull()) {
        return {AXError::illegalArgument, std::nullopt};
    }
    auto token = element.token();
    auto pid = element.processIdentifier();
    bool object = X11AtSpiElements::isObjectToken(token);
    bool menu = X11AtSpiElements::isMenuToken(token);
    bool focusQuery = attribute == AXAttribute::focusedUIElement &&
                      (token == X11Element::application || token == X11Element::systemWide);
    bool windowChildren = isWindowToken(token) && attribute == AXAttribute::children;
    bool windowShown = isWindowToken(token) && attribute == visibleChildren;
    bool menuBar = token == X11Element::application && attribute == AXAttribute::menuBar;
    if (!object && !menu && !focusQuery && !windowChildren && !windowShown && !menuBar) {
        if (token == X11Element::systemWide && attribute == "AXFocusedApplication") {
            auto active = state_->snapshot()->activeProcess();
            return active ? value(AXElement(*active, X11Element::application)) : noValue();
        }
        return windows_.copyAttributeValue(element, attribute);
    }
    auto connected = bus();
    if (!connected) {
        if (windowShown) {
            return unsupported();
        }
        return windowChildren ? windows_.copyAttributeValue(element, attribute)
                              : AXAttributeResult{AXError::cannotComplete, std::nullopt};
    }
    Reader reader(*this, *connected, timeoutOf(element, options_.defaultTimeout));
    if (focusQuery) {
        auto focusedPid = token == X11Element::systemWide ? reader.snapshot().activeProcess()
                                                          : std::optional(pid);
        auto window = focusedPid ? reader.snapshot().focusedWindow(*focusedPid) : std::nullopt;
        auto frame = window ? reader.frameOf(*focusedPid, *window) : std::nullopt;
        auto focused = frame ? reader.firstWithState(*frame, AtSpiState::focused) : std::nullopt;
        if (focused) {
            std::lock_guard lock(focusMutex_);
            lastFocused_[{*focusedPid, *window}] = *focused;
        } else if (frame) {
            focused = keptFocus(reader, *focusedPid, *window);
        }
        if (!focused) {
            return noValue();
        }
        return value(AXElement(
            *focusedPid, elements_.tokenOf(*focusedPid, *focused, X11Element::window(*window))));
    }
    if (windowChildren) {
        if (!windows_.copyAttributeValue(element, AXAttribute::role).succeeded()) {
            return {AXError::invalidElement, std::nullopt};
        }
        auto frame = reader.frameOfWindowToken(pid, token);
        if (!frame) {
            return value(AXElementList{});
        }
        auto frameToken = elements_.tokenOf(pid, *frame, token);
        if (!elements_.freshChildren(frameToken, Clock::current().uptime(), nodeLifetime)) {
            reader.prefetchTree(pid, frameToken, *frame, token);
        }
        auto children = reader.children(pid, *frame, token, "frame", frameToken);
        for (auto popover : reader.popoversOf(token)) {
            children.emplace_back(pid, popover);
        }
        return value(std::move(children));
    }
    if (windowShown) {
        if (!windows_.copyAttributeValue(element, AXAttribute::role).succeeded()) {
            return {AXError::invalidElement, std::nullopt};
        }
        auto shown = reader.shownChildren(pid, 0, token);
        return shown ? value(std::move(*shown)) : unsupported();
    }
    if (menuBar) {
        auto window = reader.snapshot().focusedWindow(pid);
        auto frame = window ? reader.frameOf(pid, *window) : std::nullopt;
        auto bar = frame ? reader.search(
                               *frame,
                               [](const AtSpiNode& node) { return node.roleName == "menu bar"; }, 4)
                         : std::nullopt;
        if (!bar) {
            return noValue();
        }
        return value(AXElement(pid, elements_.tokenOf(pid, *bar, X11Element::window(*window))));
    }
    auto entry = elements_.entry(token);
    if (!entry || entry->processIdentifier != pid) {
        return {AXError::invalidElement, std::nullopt};
    }
    return readObject(reader, element, *entry, attribute);
}

AXAttributeResult X11AtSpiAccessibility::readMenu(Reader& reader, const AXElement& element,
                                                  const X11AtSpiElements::Entry& entry,
                                                  std::string_view attribute) {
    auto pid = element.processIdentifier();
    auto objectToken = X11AtSpiElements::objectKind | (element.token() & ((1ull << 40) - 1));
    if (attribute == AXAttribute::role) {
        return value(AXRole::menu);
    }
    if (attribute == AXAttribute::parent) {
        return value(AXElement(pid, objectToken));
    }
    if (attribute == AXAttribute::children) {
        return value(reader.children(pid, entry.object, entry.windowToken, "menu"));
    }
    if (attribute == AXAttribute::window || attribute == AXAttribute::topLevelUIElement) {
        auto window = reader.windowTokenOf(objectToken, entry);
        return window ? value(AXElement(pid, window)) : noValue();
    }
    if (attribute == AXAttribute::enabled) {
        return value(true);
    }
    return unsupported();
}

AXAttributeResult X11AtSpiAccessibility::readValue(Reader& reader,
                                                   const X11AtSpiElements::Entry& entry,
                                                   const AtSpiNode& node, std::string_view role) {
    auto states = node.states;
    if (role == AXRole::checkBox || role == AXRole::radioButton) {
        if (AtSpiState::has(states, AtSpiState::indeterminate)) {
            return value(std::int64_t(2));
        }
        bool on = AtSpiState::has(states, AtSpiState::checked) ||
                  AtSpiState::has(states, AtSpiState::pressed);
        return value(std::int64_t(on ? 1 : 0));
    }
    if (role == AXRole::tab) {
        return value(std::int64_t(AtSpiState::has(states, AtSpiState::selected) ? 1 : 0));
    }
    auto& bus = reader.bus();
    if (isValueRole(role)) {
        auto current = bus.property(entry.object, valueInterface, "CurrentValue", reader.timeout());
        auto number = current ? current->number() : std::nullopt;
        if (!number) {
            return noValue();
        }
        if (role != AXRole::scrollBar) {
            return value(*number);
        }
        // Scroll bars answer where they stand between their ends, from 0 to 1.
        auto minimum = bus.property(entry.object, valueInterface, "MinimumValue", reader.timeout());
        auto maximum = bus.property(entry.object, valueInterface, "MaximumValue", reader.timeout());
        double low = minimum ? minimum->number().value_or(0) : 0;
        double high = maximum ? maximum->number().value_or(0) : 0;
        return value(high > low ? std::clamp((*number - low) / (high - low), 0.0, 1.0) : 0.0);
    }
    if (isTextRole(role) || role == AXRole::staticText) {
        auto reply = bus.call(entry.object, "org.a11y.atspi.Text", "GetText",
                              {std::int32_t(0), std::int32_t(-1)}, reader.timeout());
        if (reply.succeeded() && !reply.values.empty()) {
            return value(reply.values.front().text().value_or(""));
        }
        return node.name.empty() ? noValue() : value(node.name);
    }
    return noValue();
}

AXAttributeResult X11AtSpiAccessibility::readObject(Reader& reader, const AXElement& element,
                                                    const X11AtSpiElements::Entry& entry,
                                                    std::string_view attribute) {
    if (X11AtSpiElements::isMenuToken(element.token())) {
        return readMenu(reader, element, entry, attribute);
    }
    auto pid = element.processIdentifier();
    auto token = element.token();
    auto read = reader.node(token, entry.object);
    if (!read.node) {
        auto error = errorOf(read.outcome);
        return {error == AXError::attributeUnsupported ? AXError::invalidElement : error,
                std::nullopt};
    }
    const auto& node = *read.node;
    auto mapping = placedRole(node, entry.parentRoleName);
    std::string_view role = mapping.role;
    auto has = [&](int bit) { return AtSpiState::has(node.states, bit); };
    auto place = [&] { return reader.placeOf(token, entry, node); };
    if (attribute == AXAttribute::role) {
        return value(mapping.role);
    }
    if (attribute == AXAttribute::subrole) {
        return mapping.subrole ? value(mapping.subrole) : noValue();
    }
    if (attribute == AXAttribute::roleDescription) {
        return value(node.roleName);
    }
    if (attribute == AXAttribute::title) {
        return node.name.empty() ? noValue() : value(node.name);
    }
    if (attribute == AXAttribute::description || attribute == AXAttribute::identifier) {
        auto reply = reader.bus().call(
            entry.object, "org.freedesktop.DBus.Properties", "Get",
            {std::string(accessibleInterface),
             std::string(attribute == AXAttribute::identifier ? "AccessibleId" : "Description")},
            reader.timeout());
        auto outcome = outcomeOf(reply);
        if (outcome == AtSpiOutcome::gone || outcome == AtSpiOutcome::timedOut) {
            return {errorOf(outcome), std::nullopt};
        }
        auto text = reply.values.empty() ? std::nullopt : reply.values.front().text();
        return text && !text->empty() ? value(*text) : noValue();
    }
    if (attribute == AXAttribute::value) {
        return readValue(reader, entry, node, role);
    }
    if (attribute == AXAttribute::enabled) {
        return value(has(AtSpiState::enabled) || has(AtSpiState::sensitive));
    }
    if (attribute == AXAttribute::focused) {
        return value(has(AtSpiState::focused));
    }
    if (attribute == "AXSelected") {
        return value(has(AtSpiState::selected));
    }
    if (attribute == "AXExpanded") {
        return value(has(AtSpiState::expanded));
    }
    if (attribute == AXAttribute::isEditable) {
        return value(has(AtSpiState::editable));
    }
    if (attribute == AXAttribute::position || attribute == AXAttribute::size ||
        attribute == "AXFrame") {
        auto extents = place();
        if (!extents) {
            return noValue();
        }
        if (attribute == AXAttribute::position) {
            return value(extents->origin());
        }
        return attribute == AXAttribute::size ? value(extents->size()) : value(*extents);
    }
    if (attribute == AXAttribute::parent) {
        // Where the showing tree was read a moment ago, it knows the parent (no menu there: a
        // menu's items hang from its menu element).
        bool menuParent = entry.parentRoleName == "menu" || entry.parentRoleName == "popup menu";
        if (auto shown = menuParent ? std::nullopt : reader.shownParentOf(token, entry)) {
            return value(AXElement(pid, *shown));
        }
        auto parent = reader.parentOf(entry.object);
        if (!parent || parent->path == atSpiRootPath) {
            return value(AXElement(pid, X11Element::application));
        }
        auto window = reader.windowTokenOf(token, entry);
        if (window && (reader.isOnItsOwnSurface(token) ||
                       reader.frameOfWindowToken(pid, window) == *parent)) {
            return value(AXElement(pid, window));
        }
        auto parentToken = elements_.tokenOf(pid, *parent, window);
        if (entry.parentRoleName == "menu" || entry.parentRoleName == "popup menu") {
            return value(
                AXElement(pid, X11AtSpiElements::menuKind | (parentToken & ((1ull << 40) - 1))));
        }
        return value(AXElement(pid, parentToken));
    }
    if (attribute == AXAttribute::children) {
        if (role == AXRole::menuBarItem || (role == AXRole::menuItem && node.roleName == "menu")) {
            return value(AXElementList{
                AXElement(pid, X11AtSpiElements::menuKind | (token & ((1ull << 40) - 1)))});
        }
        auto window = entry.windowToken ? entry.windowToken : reader.windowTokenOf(token, entry);
        return value(reader.children(pid, entry.object, window, node.roleName, token));
    }
    if (attribute == AXAttribute::window || attribute == AXAttribute::topLevelUIElement) {
        auto window = reader.windowTokenOf(token, entry);
        return window ? value(AXElement(pid, window)) : noValue();
    }
    if (attribute == visibleChildren) {
        if (node.relativeToWindow) {
            return unsupported();
        }
        auto window = entry.windowToken ? entry.windowToken : reader.windowTokenOf(token, entry);
        auto shown = reader.shownChildren(pid, token, window);
        return shown ? value(std::move(*shown)) : unsupported();
    }
    if (attribute == AXAttribute::verticalScrollBar ||
        attribute == AXAttribute::horizontalScrollBar) {
        if (role != AXRole::scrollArea) {
            return unsupported();
        }
        int wanted = attribute == AXAttribute::verticalScrollBar ? AtSpiState::vertical
                                                                 : AtSpiState::horizontal;
        auto children = reader.children(pid, entry.object, entry.windowToken, node.roleName);
        for (const auto& child : children) {
            auto childEntry = elements_.entry(child.token());
            auto childRead = childEntry ? reader.node(child.token(), childEntry->object)
                                        : AtSpiNodeRead{AtSpiOutcome::gone, std::nullopt};
            if (childRead.node && childRead.node->roleName == "scroll bar" &&
                AtSpiState::has(childRead.node->states, wanted)) {
                return value(child);
            }
        }
        return noValue();
    }
    if (attribute == "AXMenuItemMarkChar") {
        const auto& kind = node.roleName;
        bool marks = kind == "check menu item" || kind == "radio menu item" ||
                     kind == "menu item checkbox" || kind == "menu item radio";
        return marks && has(AtSpiState::checked) ? value(std::string("\u2713")) : noValue();
    }
    if (attribute == AXAttribute::menuItemCmdChar ||
        attribute == AXAttribute::menuItemCmdModifiers) {
        if (role != AXRole::menuItem || node.keyBindings.empty()) {
            return noValue();
        }
        // "mnemonic;path;accelerator": the accelerator is the shortcut.
        auto binding = node.keyBindings.front();
        binding = binding.substr(
            binding.find_last_of(';') == std::string::npos ? 0 : binding.find_last_of(';') + 1);
        auto shortcut = shortcutOf(binding);
        if (!shortcut) {
            return noValue();
        }
        return attribute == AXAttribute::menuItemCmdChar ? value(shortcut->character)
                                                         : value(std::int64_t(shortcut->modifiers));
    }
    return unsupported();
}

// GTK takes the focused state from its widgets while another client holds the keyboard, and a
// keyboard layer of this program is such a client: the object that had focus last in the window
// stands in while it is still on show there.
std::optional<AtSpiReference>
X11AtSpiAccessibility::keptFocus(Reader& reader, int processIdentifier, std::uint32_t window) {
    std::optional<AtSpiReference> kept;
    {
        std::lock_guard lock(focusMutex_);
        if (auto found = lastFocused_.find({processIdentifier, window});
            found != lastFocused_.end()) {
            kept = found->second;
        }
    }
    if (!kept && events_) {
        kept = events_->lastFocusedObject(processIdentifier);
    }
    if (!kept) {
        return std::nullopt;
    }
    auto token = elements_.tokenOf(processIdentifier, *kept, 0);
    auto entry = elements_.entry(token);
    auto reads = readAtSpiNodes(reader.bus(), {*kept}, reader.timeout());
    bool showing = !reads.empty() && reads.front().node &&
                   AtSpiState::has(reads.front().node->states, AtSpiState::showing);
    if (!entry || !showing || reader.windowTokenOf(token, *entry) != X11Element::window(window)) {
        return std::nullopt;
    }
    return kept;
}

AXMultipleAttributeResult X11AtSpiAccessibility::copyMultipleAttributeValues(
    const AXElement& element, const std::vector<std::string_view>& attributes) {
    std::vector<AXAttributeResult> values;
    for (auto attribute : attributes) {
        auto answer = copyAttributeValue(element, attribute);
        if (answer.error == AXError::invalidElement || answer.error == AXError::illegalArgument ||
            answer.error == AXError::cannotComplete) {
            return {answer.error, std::nullopt};
        }
        values.push_back(std::move(answer));
    }
    return {AXError::success, std::move(values)};
}

AXSettableResult X11AtSpiAccessibility::isAttributeSettable(const AXElement& element,
                                                            std::string_view attribute) {
    if (!X11AtSpiElements::isObjectToken(element.token())) {
        return windows_.isAttributeSettable(element, attribute);
    }
    auto role = copyAttributeValue(element, AXAttribute::role);
    if (!role.succeeded()) {
        return {role.error, false};
    }
    auto name = role.string().value_or("");
    auto flag = [&](const char* state) {
        return copyAttributeValue(element, state).get<bool>() != nullptr;
    };
    if (attribute == AXAttribute::focused) {
        return {AXError::success, flag(AXAttribute::focused)};
    }
    if (attribute == AXAttribute::value) {
        bool editable = copyAttributeValue(element, AXAttribute::isEditable).get<bool>() &&
                        *copyAttributeValue(element, AXAttribute::isEditable).get<bool>();
        return {AXError::success, (isTextRole(name) && editable) || isValueRole(name)};
    }
    if (attribute == "AXSelected") {
        return {AXError::success,
                name == AXRole::tab || name == AXRole::row || name == AXRole::cell};
    }
    return {AXError::success, false};
}

AXError X11AtSpiAccessibility::setAttributeValue(const AXElement& element,
                                                 std::string_view attribute, const AXValue& value) {
    if (element.isNull()) {
        return AXError::illegalArgument;
    }
    if (!X11AtSpiElements::isObjectToken(element.token())) {
        return windows_.setAttributeValue(element, attribute, value);
    }
    auto entry = elements_.entry(element.token());
    auto connected = bus();
    if (!entry || entry->processIdentifier != element.processIdentifier()) {
        return AXError::invalidElement;
    }
    if (!connected) {
        return AXError::cannotComplete;
    }
    Reader reader(*this, *connected, timeoutOf(element, options_.defaultTimeout));
    auto error = writeObject(reader, element, *entry, attribute, value);
    elements_.forgetNode(element.token());
    return error;
}

AXError X11AtSpiAccessibility::writeObject(Reader& reader, const AXElement& element,
                                           const X11AtSpiElements::Entry& entry,
                                           std::string_view attribute, const AXValue& value) {
    auto& bus = reader.bus();
    auto token = element.token();
    auto readBack = [&](std::string_view name) {
        elements_.forgetNode(token);
        return copyAttributeValue(element, name);
    };
    auto role = readBack(AXAttribute::role);
    if (!role.succeeded()) {
        return role.error;
    }
    auto roleName = role.string().value_or("");
    if (attribute == AXAttribute::focused) {
        auto* flag = value.get<bool>();
        if (!flag) {
            return AXError::illegalArgument;
        }
        if (!*flag) {
            return AXError::success;
        }
        auto grab = [&] {
            return outcomeOf(bus.call(entry.object, "org.a11y.atspi.Component", "GrabFocus", {},
                                      reader.timeout()));
        };
        if (auto outcome = grab(); outcome != AtSpiOutcome::answered) {
            return errorOf(outcome);
        }
        auto focused = [&] {
            auto answer = readBack(AXAttribute::focused);
            return answer.get<bool>() && *answer.get<bool>();
        };
        // Keyboard focus lives in the active window. A toolkit may call a control of an
        // inactive window focused already, or only once the window manager's focus reached it.
        auto window = reader.windowTokenOf(token, entry);
        if (window && !isActiveWindow(element.processIdentifier(), window)) {
            windows_.setAttributeValue(AXElement(element.processIdentifier(), window),
                                       AXAttribute::main, true);
            grab();
        }
        auto& clock = Clock::current();
        for (auto giveUp = clock.uptime() + reader.timeout(); !focused();) {
            if (clock.uptime() >= giveUp) {
                return AXError::cannotComplete;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return AXError::success;
    }
    if (attribute == AXAttribute::value) {
        if (auto* text = value.get<std::string>(); text && isTextRole(roleName)) {
            auto reply = bus.call(entry.object, "org.a11y.atspi.EditableText", "SetTextContents",
                                  {*text}, reader.timeout());
            if (!reply.succeeded()) {
                return errorOf(outcomeOf(reply));
            }
            return readBack(AXAttribute::value).string() == *text ? AXError::success
                                                                  : AXError::cannotComplete;
        }
        std::optional<double> number;
        if (auto* real = value.get<double>()) {
            number = *real;
        } else if (auto* whole = value.get<std::int64_t>()) {
            number = double(*whole);
        }
        if (!number || !isValueRole(roleName)) {
            return number || isValueRole(roleName) ? AXError::attributeUnsupported
                                                   : AXError::illegalArgument;
        }
        double wanted = *number;
        if (roleName == AXRole::scrollBar) {
            auto low = bus.property(entry.object, valueInterface, "MinimumValue", reader.timeout());
            auto high =
                bus.property(entry.object, valueInterface, "MaximumValue", reader.timeout());
            double minimum = low ? low->number().value_or(0) : 0;
            double maximum = high ? high->number().value_or(0) : 0;
            wanted = minimum + std::clamp(wanted, 0.0, 1.0) * (maximum - minimum);
        }
        if (!bus.connection().setProperty(entry.object.bus, entry.object.path, valueInterface,
                                          "CurrentValue", wanted, reader.timeout())) {
            return AXError::cannotComplete;
        }
        auto answer = readBack(AXAttribute::value);
        auto* after = answer.get<double>();
        return after && std::abs(*after - *number) < 1e-6 * std::max(1.0, std::abs(*number)) + 1e-3
                   ? AXError::success
                   : AXError::cannotComplete;
    }
    if (attribute == "AXSelected") {
        auto* flag = value.get<bool>();
        if (!flag) {
            return AXError::illegalArgument;
        }
        auto parent = reader.parentOf(entry.object);
        auto index =
            bus.call(entry.object, accessibleInterface, "GetIndexInParent", {}, reader.timeout());
        auto position = index.values.empty() ? std::nullopt : index.values.front().integer();
        if (!parent || !position) {
            return AXError::cannotComplete;
        }
        auto reply =
            bus.call(*parent, "org.a11y.atspi.Selection", *flag ? "SelectChild" : "DeselectChild",
                     {std::int32_t(*position)}, reader.timeout());
        if (!reply.succeeded()) {
            return errorOf(outcomeOf(reply)) == AXError::attributeUnsupported
                       ? AXError::attributeUnsupported
                       : AXError::cannotComplete;
        }
        auto answer = readBack("AXSelected");
        auto* selected = answer.get<bool>();
        return selected && *selected == *flag ? AXError::success : AXError::cannotComplete;
    }
    return AXError::attributeUnsupported;
}

AXError X11AtSpiAccessibility::performAction(const AXElement& element, std::string_view action) {
    if (element.isNull()) {
        return AXError::illegalArgument;
    }
    if (X11AtSpiElements::isMenuToken(element.token())) {
        return AXError::actionUnsupported;
    }
    if (!X11AtSpiElements::isObjectToken(element.token())) {
        return windows_.performAction(element, action);
    }
    auto entry = elements_.entry(element.token());
    if (!entry || entry->processIdentifier != element.processIdentifier()) {
        return AXError::invalidElement;
    }
    auto connected = bus();
    if (!connected) {
        return AXError::cannotComplete;
    }
    Reader reader(*this, *connected, timeoutOf(element, options_.defaultTimeout));
    auto error = act(reader, element, *entry, action);
    elements_.forgetNode(element.token());
    return error;
}

AXError X11AtSpiAccessibility::act(Reader& reader, const AXElement& element,
                                   const X11AtSpiElements::Entry& entry, std::string_view action) {
    auto read = reader.node(element.token(), entry.object);
    if (!read.node) {
        auto error = errorOf(read.outcome);
        return error == AXError::attributeUnsupported ? AXError::invalidElement : error;
    }
    const auto& node = *read.node;
    if (action == AXAction::raise) {
        auto window = reader.windowTokenOf(element.token(), entry);
        return window ? windows_.performAction(AXElement(element.processIdentifier(), window),
                                               AXAction::raise)
                      : AXError::cannotComplete;
    }
    for (std::size_t index = 0; index < node.actions.size(); ++index) {
        auto mapped = axActionOf(node.actions[index]);
        bool confirms = action == "AXConfirm" &&
                        (node.actions[index] == "activate" || node.actions[index] == "Confirm");
        if (!confirms && (!mapped || action != *mapped)) {
            continue;
        }
        auto reply = reader.bus().call(entry.object, "org.a11y.atspi.Action", "DoAction",
                                       {std::int32_t(index)}, reader.timeout());
        if (!reply.succeeded()) {
            auto error = errorOf(outcomeOf(reply));
            return error == AXError::attributeUnsupported ? AXError::actionUnsupported : error;
        }
        auto done = reply.values.empty() ? std::nullopt : reply.values.front().boolean();
        return done.value_or(true) ? AXError::success : AXError::cannotComplete;
    }
    auto role = placedRole(node, entry.parentRoleName).role;
    // A page tab names no action of its own: pressing it selects it in its tab list.
    if (action == AXAction::press && std::string_view(role) == AXRole::tab) {
        return writeObject(reader, element, entry, "AXSelected", true);
    }
    // Sliders and spin buttons step through their value when the toolkit names no action.
    if ((action == "AXIncrement" || action == "AXDecrement") && isValueRole(role)) {
        auto& bus = reader.bus();
        auto property = [&](const char* name) {
            auto answer = bus.property(entry.object, valueInterface, name, reader.timeout());
            return answer ? answer->number() : std::nullopt;
        };
        auto current = property("CurrentValue");
        auto minimum = property("MinimumValue").value_or(0);
        auto maximum = property("MaximumValue").value_or(0);
        auto step = property("MinimumIncrement").value_or(0);
        if (!current) {
            return AXError::cannotComplete;
        }
        if (step <= 0) {
            step = maximum > minimum ? (maximum - minimum) / 10 : 1;
        }
        double wanted = std::clamp(*current + (action == "AXIncrement" ? step : -step), minimum,
                                   std::max(minimum, maximum));
        if (!bus.connection().setProperty(entry.object.bus, entry.object.path, valueInterface,
                                          "CurrentValue", wanted, reader.timeout())) {
            return AXError::cannotComplete;
        }
        auto after = property("CurrentValue");
        return after && std::abs(*after - wanted) < 1e-6 + std::abs(step) / 2
                   ? AXError::success
                   : AXError::cannotComplete;
    }
    return AXError::actionUnsupported;
}

AXActionNamesResult X11AtSpiAccessibility::copyActionNames(const AXElement& element) {
    if (X11AtSpiElements::isMenuToken(element.token())) {
        return {AXError::success, {}};
    }
    if (!X11AtSpiElements::isObjectToken(element.token())) {
        return windows_.copyActionNames(element);
    }
    auto entry = elements_.entry(element.token());
    auto connected = bus();
    if (!entry || entry->processIdentifier != element.processIdentifier()) {
        return {AXError::invalidElement, {}};
    }
    if (!connected) {
        return {AXError::cannotComplete, {}};
    }
    Reader reader(*this, *connected, timeoutOf(element, options_.defaultTimeout));
    auto read = reader.node(element.token(), entry->object);
    if (!read.node) {
        auto error = errorOf(read.outcome);
        return {error == AXError::attributeUnsupported ? AXError::invalidElement : error, {}};
    }
    std::vector<std::string> names;
    auto add = [&](const std::string& name) {
        if (std::find(names.begin(), names.end(), name) == names.end()) {
            names.push_back(name);
        }
    };
    for (const auto& action : read.node->actions) {
        if (auto mapped = axActionOf(action)) {
            add(*mapped);
        }
        if (action == "activate" || action == "Confirm") {
            add("AXConfirm");
        }
    }
    auto role = placedRole(*read.node, entry->parentRoleName).role;
    if (std::string_view(role) == AXRole::tab) {
        add(std::string(AXAction::press));
    }
    if (isValueRole(role)) {
        add("AXIncrement");
        add("AXDecrement");
    }
    return {AXError::success, std::move(names)};
}

AXElementResult X11AtSpiAccessibility::elementAtPosition(const AXElement& application, float x,
                                                         float y) {
    auto window = windows_.elementAtPosition(application, x, y);
    // None of the application's windows at the point: one of its pop-ups may hang past its
    // window's edge there.
    bool outside =
        window.error == AXError::noValue && application.token() == X11Element::application;
    auto connected = window.error == AXError::success || outside ? bus() : nullptr;
    if (!connected) {
        return window;
    }
    auto pid = outside ? application.processIdentifier() : window.element.processIdentifier();
    auto windowToken = outside ? 0 : window.element.token();
    Reader reader(*this, *connected, timeoutOf(application, options_.defaultTimeout));
    // Asked in the toolkit's own coordinates: root pixels, or relative to the window's content.
    auto point = reader.snapshot().toRoot(DesktopPoint{x, y});
    std::uint32_t coordinates = 0;
    std::optional<AtSpiReference> current;
    std::optional<AtSpiReference> deepest;
    // A pop-up on a surface of its own lies over the windows: asked from where it places its
    // objects.
    if (auto popover = reader.popoverAt(pid, windowToken, point)) {
        auto entry = elements_.entry(popover->token);
        if (!entry) {
            return window;
        }
        current = deepest = entry->object;
        windowToken = popover->windowToken;
        point = {point.x - popover->surface.offsetX, point.y - popover->surface.offsetY};
        coordinates = 1;
    } else if (outside || !(current = reader.frameOfWindowToken(pid, windowToken))) {
        return window;
    } else if (connected->placesRelativeToWindow(current->bus, reader.timeout())) {
        auto content = reader.contentOf(pid, windowToken);
        if (!content) {
            return window;
        }
        point = {point.x - content->x, point.y - content->y};
        coordinates = 1;
    }
    // In the toolkit's own units where it draws at a scale of its own.
    const double scale = elements_.scaleOf(pid);
    point = {point.x / scale, point.y / scale};
    // Right after a scan (the covered labels are tested now) the showing tree answers.
    if (auto shown = coordinates == 0 && !deepest
                         ? reader.shownAt(pid, windowToken, *current, point)
                         : std::nullopt) {
        return *shown ? AXElementResult{AXError::success, AXElement(pid, *shown)} : window;
    }
    std::set<AtSpiReference> seen{*current};
    for (int depth = 0; depth < maximumAncestors; ++depth) {
        auto reply = connected->call(
            *current, "org.a11y.atspi.Component", "GetAccessibleAtPoint",
            {std::int32_t(std::lround(point.x)), std::int32_t(std::lround(point.y)), coordinates},
            reader.timeout());
        auto next =
            reply.values.empty() ? std::nullopt : AtSpiReference::from(reply.values.front());
        if (!next || !seen.insert(*next).second) {
            break;
        }
        deepest = next;
        current = next;
    }
    if (!deepest) {
        return window;
    }
    return {AXError::success, AXElement(pid, elements_.tokenOf(pid, *deepest, windowToken))};
}

AXWindowNumberResult X11AtSpiAccessibility::windowNumber(const AXElement& element) {
    if (!X11AtSpiElements::isObjectToken(element.token()) &&
        !X11AtSpiElements::isMenuToken(element.token())) {
        return windows_.windowNumber(element);
    }
    auto window = copyAttributeValue(element, AXAttribute::window).element();
    if (!window) {
        return {AXError::failure, 0};
    }
    return windows_.windowNumber(*window);
}

AXObserverCreation X11AtSpiAccessibility::createObserver(int processIdentifier,
                                                         AXObserverCallback callback) {
    // The bus's events flow from the first observer on.
    bus();
    return windows_.createObserver(processIdentifier, callback);
}

} // namespace tarvello::platform
