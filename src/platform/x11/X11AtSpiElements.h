#pragma once

#include "platform/atspi/AtSpiNode.h"
#include "platform/atspi/AtSpiReference.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tarvello::platform {

// The elements of the accessibility bus handed out as element tokens: each object keeps one
// token while it is in use, so handles obtained twice compare equal, and a token remembers the
// window it was found in. Records read from the bus are kept briefly, so that the many reads of
// one scan cost one round of requests.
//
// Toolkits make new objects as they remake a list's rows: the table would grow with every row a
// session ever saw. An element nothing asked about (its token made again, its entry read, its
// records kept or touched) for `unusedElementLifetime` goes once the table has grown or a while
// has passed, and records go once no reader could find them fresh. A token is never handed out
// twice: one whose element went names nothing, like an object gone from its application.
class X11AtSpiElements final {
public:
    // Tokens of this kind name objects on the bus; the menu kind names the menu a menu bar item
    // or submenu item opens (the bus has no object of its own for it).
    static constexpr std::uint64_t objectKind = 7ull << 40;
    static constexpr std::uint64_t menuKind = 8ull << 40;

    struct Entry {
        int processIdentifier = 0;
        AtSpiReference object;
        std::uint64_t windowToken = 0; // 0 while unknown
        std::string parentRoleName;
        // Shown on a pop-up surface of its own once: it has a place only while that shows.
        bool onPopup = false;
    };

    static bool isObjectToken(std::uint64_t token);
    static bool isMenuToken(std::uint64_t token);

    std::uint64_t tokenOf(int processIdentifier, const AtSpiReference& object,
                          std::uint64_t windowToken, const std::string& parentRoleName = {});
    // The entry of an object or menu token.
    std::optional<Entry> entry(std::uint64_t token) const;
    void setWindowToken(std::uint64_t token, std::uint64_t windowToken);

    // A record read at most `maximumAge` seconds ago.
    std::optional<AtSpiNode> freshNode(std::uint64_t token, double now, double maximumAge) const;
    void keepNode(std::uint64_t token, AtSpiNode node, double now);
    void forgetNode(std::uint64_t token);
    // The children's tokens read at most `maximumAge` seconds ago.
    std::optional<std::vector<std::uint64_t>> freshChildren(std::uint64_t token, double now,
                                                            double maximumAge) const;
    void keepChildren(std::uint64_t token, std::vector<std::uint64_t> children, double now);
    // The object whose fresh children list the object, as they were read.
    std::optional<std::uint64_t> freshParent(std::uint64_t token, double now,
                                             double maximumAge) const;
    // The children on show, as the showing part of its window's tree was read; each child's
    // parent is kept with them.
    std::optional<std::vector<std::uint64_t>> freshShownChildren(std::uint64_t token, double now,
                                                                 double maximumAge) const;
    void keepShownChildren(std::uint64_t token, std::vector<std::uint64_t> children, double now);
    std::optional<std::uint64_t> freshShownParent(std::uint64_t token, double now,
                                                  double maximumAge) const;
    // The accessible frame matched to a window of the process at most `maximumAge` seconds ago
    // (the X server hands a window's id to another process once it is gone).
    std::optional<AtSpiReference> freshFrame(int processIdentifier, std::uint64_t windowToken,
                                             double now, double maximumAge) const;
    void keepFrame(int processIdentifier, std::uint64_t windowToken, AtSpiReference frame,
                   double now);
    // How many root pixels one unit of the process's coordinates is: a toolkit drawing at a
    // scale of its own (GTK's window scaling) tells places in its own, larger units. 1 until
    // a frame of the process was matched to its window.
    double scaleOf(int processIdentifier) const;
    void keepScale(int processIdentifier, double scale);
    // Where the objects of a pop-up surface of their own lie (GTK 4's popovers place them
    // from where their anchor sits, not where the surface shows): their place is their extents
    // moved by `offset`, inside `area` (root pixels).
    struct Surface {
        DesktopRect area;
        double offsetX = 0;
        double offsetY = 0;
        bool root = false; // the object the surface shows, not one below it
    };
    std::optional<Surface> freshSurface(std::uint64_t token, double now, double maximumAge) const;
    void keepSurface(std::uint64_t token, Surface surface, double now);
    void forgetSurface(std::uint64_t token);
    // The objects of the window shown on a pop-up surface of their own that is on screen now.
    std::vector<std::uint64_t> freshPopovers(std::uint64_t windowToken, double now,
                                             double maximumAge) const;
    // Counts what was kept of these elements as read `now` (a long round ends together).
    void touch(const std::vector<std::uint64_t>& tokens, double now);

    // An element a layer handed out is asked about when used: longer than a person leaves a
    // layer up before choosing.
    static constexpr double unusedElementLifetime = 60;
    // Longer than any age a reader accepts a record at.
    static constexpr double recordLifetime = 10;
    // Past this many elements the least recently used go, however recently (a client flooding
    // the bus with new objects).
    static constexpr std::size_t mostElements = std::size_t(1) << 16;

    struct Sizes {
        std::size_t elements = 0;
        std::size_t records = 0;
        std::size_t childLists = 0;
        std::size_t parents = 0;
        std::size_t shownLists = 0;
        std::size_t shownParents = 0;
        std::size_t frames = 0;
        std::size_t surfaces = 0;
    };
    Sizes sizes() const;

private:
    // Each object's children with when they were read.
    using ChildLists = std::map<std::uint64_t, std::pair<std::vector<std::uint64_t>, double>>;

    struct Kept {
        AtSpiNode node;
        double readAt = 0;
    };

    struct Held {
        Entry entry;
        double usedAt = 0;
    };

    Held* held(std::uint64_t token) const;
    void sweepIfDue(double now);
    void sweep(double now);
    void dropUnusedSince(double moment);
    void dropLeastRecentlyUsed(std::size_t keep);
    void drop(std::uint64_t index);
    void dropRecordsOlderThan(double moment);

    mutable std::mutex mutex_;
    // By the token's index; `usedAt` changes as the entry is read.
    mutable std::unordered_map<std::uint64_t, Held> entries_;
    std::uint64_t nextIndex_ = 0;
    std::optional<double> lastSweep_;
    std::size_t sweepAt_ = 0;
    std::map<std::pair<int, AtSpiReference>, std::uint64_t> tokens_;
    std::map<std::uint64_t, Kept> nodes_;
    ChildLists children_;
    std::map<std::uint64_t, std::uint64_t> parents_; // as old as the parent's children
    ChildLists shown_;
    std::map<std::uint64_t, std::uint64_t> shownParents_; // as old as the parent's children
    std::map<std::pair<int, std::uint64_t>, std::pair<AtSpiReference, double>> frames_;
    std::map<std::uint64_t, std::pair<Surface, double>> surfaces_;
    std::map<int, double> scales_;
};

} // namespace tarvello::platform
