#pragma once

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
#include "platform/x11/X11AtSpiAccessibilityTables.h"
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

// The reads of one call: the bus, the elements and the window list as they are now, and the
// calling element's timeout.
class X11AtSpiAccessibility::Reader {
public:
    Reader(X11AtSpiAccessibility& owner, AtSpiBus& bus, double timeout)
        : bus_(bus), elements_(owner.elements_), x11_(owner.state_->connection()),
          snapshot_(owner.state_->snapshot()), timeout_(timeout), now_(Clock::current().uptime()) {}

    AtSpiBus& bus() { return bus_; }
    double timeout() const { return timeout_; }
    double now() const { return now_; }
    const X11Snapshot& snapshot() const { return *snapshot_; }

    // The element's record, read now unless a fresh one is kept.
    AtSpiNodeRead node(std::uint64_t token, const AtSpiReference& object);

    // Reads the records of all these elements in one round.
    void prefetch(const std::vector<std::pair<std::uint64_t, AtSpiReference>>& objects);

    // The accessible frame of an X window of the process: the application's top-level object
    // whose extents lie on the window (or, where the toolkit places objects relative to their
    // window, whose size fits the window's), else the one of its title.
    std::optional<AtSpiReference> frameOf(int pid, xcb_window_t window);

    // How far a frame's screen extents lie from the window's visible frame; none when it is
    // not on the window.
    static std::optional<double> screenFit(const X11ClientWindow& client,
                                           const DesktopRect& extents);

    // How far a window-relative frame's size lies from the window's, its title breaking ties;
    // none when it cannot be the window's content.
    static std::optional<double> contentFit(const X11ClientWindow& client,
                                            const DesktopRect& extents, bool titled);

    // The window without its client-side shadow, in root pixels.
    static DesktopRect innerArea(const X11ClientWindow& client);

    // Where the content of a window whose toolkit places objects relative to it lies, in root
    // pixels. The toolkit's own frame is the content; the border around it is drawn evenly.
    std::optional<DesktopRect> contentOf(int pid, std::uint64_t windowToken);

    // Where an object lies on the desktop, in points; none for what a person cannot see there
    // (a hidden page, a closed menu). A toolkit that places objects relative to their window
    // does not say what shows below the window: what is visible and inside the window is.
    std::optional<DesktopRect> placeOf(std::uint64_t token, const X11AtSpiElements::Entry& entry,
                                       const AtSpiNode& node);

    // Reads the tree of the object's window anew unless it was read a moment ago; false when
    // it was not read.
    bool rereadTreeOf(std::uint64_t token, const X11AtSpiElements::Entry& entry);

    std::optional<AtSpiReference> frameOfWindowToken(int pid, std::uint64_t windowToken);

    // Reads the tree below `root` so that a scan's reads that follow find their answers kept:
    // from the application's own cache where it keeps one, level by level (every request of a
    // level in flight at once) below what the cache does not hold, or for applications
    // without one.
    void prefetchTree(int pid, std::uint64_t rootToken, const AtSpiReference& root,
                      std::uint64_t windowToken);

    // Reads what shows of the window's tree below its frame `root`, so that a scan's reads that
    // follow find their answers kept; false when the application did not answer.
    bool prefetchShowing(int pid, std::uint64_t rootToken, const AtSpiReference& root,
                         std::uint64_t windowToken);

    // The children on show of an element of a window whose toolkit places its objects on the
    // screen; none where it places them relative to their window (what shows there is found
    // on pop-up surfaces, by the whole tree's read).
    std::optional<AXElementList> shownChildren(int pid, std::uint64_t token,
                                               std::uint64_t windowToken);

    struct TreeWalk {
        std::vector<std::pair<std::uint64_t, AtSpiReference>> level; // children still to read
        std::set<AtSpiReference> seen;
        std::vector<std::uint64_t> read;
        std::size_t visited = 0;
        bool cut = false;
    };

    // Keeps the records and children of a tree read with the application's cache.
    TreeWalk keepTree(int pid, AtSpiTree& tree, std::uint64_t rootToken, std::uint64_t windowToken);

    // Finds the objects of the window's tree that show on a pop-up surface of their own: an
    // object the size of one of the process's pop-up surfaces, with everything below it. A menu
    // on show whose surface is not there (yet) has no place rather than a wrong one. What showed
    // on one before and does no longer is forgotten.
    void keepSurfaces(int pid, const AtSpiTree& tree, const std::vector<std::uint64_t>& tokens);

    static void findSurfaces(const AtSpiTree& tree, const std::vector<DesktopRect>& popups,
                             double scale,
                             std::vector<std::optional<X11AtSpiElements::Surface>>& surfaces);

    // Reads the children of the walk's level, level by level, within the tree's bounds.
    void walkLevels(int pid, TreeWalk& walk, std::uint64_t windowToken);

    // Hands out the children of an object as elements of the window, their records read in
    // one round.
    AXElementList children(int pid, const AtSpiReference& object, std::uint64_t windowToken,
                           const std::string& roleName, std::uint64_t token = 0);

    // A pop-up on a surface of its own that shows now: a child of its window, not of the
    // control it hangs from (whose frame would clip it away).
    bool isOnItsOwnSurface(std::uint64_t token) const;

    std::vector<std::uint64_t> popoversOf(std::uint64_t windowToken) const;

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
    std::optional<PopoverHit> popoverAt(int pid, std::uint64_t windowToken, DesktopPoint point);

    bool isTreeFresh(int pid, std::uint64_t windowToken);

    // The X window element an object lies in: the one it was found in, else the window whose
    // frame is its top-level ancestor.
    std::uint64_t windowTokenOf(std::uint64_t token, const X11AtSpiElements::Entry& entry);

    // The parent kept with the showing tree of the object's window, or else with the children
    // read of it a moment ago: the window for its frame's children. None for the object a pop-up
    // surface of its own shows.
    std::optional<std::uint64_t> keptParentOf(std::uint64_t token,
                                              const X11AtSpiElements::Entry& entry);

    // The deepest object on show at a point (the toolkit's units) below the window's frame, from
    // its showing tree read a moment ago: the first child in their order whose extents hold the
    // point, as the toolkit answers. None when that tree is not fresh.
    std::optional<std::uint64_t> shownAt(int pid, std::uint64_t windowToken,
                                         const AtSpiReference& frame, DesktopPoint point);

    std::optional<AtSpiReference> parentOf(const AtSpiReference& object);

    // The first object below `root` in all of whose states `bit` is set.
    std::optional<AtSpiReference> firstWithState(const AtSpiReference& root, int bit);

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

} // namespace tarvello::platform
