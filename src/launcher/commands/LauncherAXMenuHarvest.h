#pragma once

#include "launcher/commands/LauncherAXMenu.h"
#include "platform/desktop/Accessibility.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvello {

// One harvest of an application's menu bar: the kept top-level menus and every command met on
// the way, depth first.
struct FetchedAXMenuTree {
    std::vector<LauncherAXMenuNode> rootNodes;
    std::vector<ResolvedAXMenuCommand> commands;
    // False when a call failed outright (a timeout, an invalid element, no trust): the tree may
    // lack what the application has, so nothing is pruned by it.
    bool isComplete = true;
};

inline constexpr double launcherMenuMessagingTimeout = 1.0;
inline constexpr double launcherMenuReadPause = 0.08;
inline constexpr int launcherMenuReadLimit = 4;
// Deeper than any real menu: a tree that leads back into itself ends here.
inline constexpr std::size_t launcherMenuDepthLimit = 32;

// Reads the menu bar up to four times, 0.08 s apart, until two reads agree; the richest read
// wins, the earlier of equal ones. Blocking: never on the main thread.
FetchedAXMenuTree readApplicationMenuTree(std::int32_t processIdentifier,
                                          const std::string& applicationKey);
// One read of the whole menu bar.
FetchedAXMenuTree readApplicationMenuBar(std::int32_t processIdentifier,
                                         const std::string& applicationKey);

// "<key>::2.0.5" for the visible index path 2, 0, 5.
std::string menuCommandIdentifier(const std::string& applicationKey,
                                  const std::vector<int>& visibleIndexPath);
// Every node and all below it.
std::size_t countMenuNodes(const std::vector<LauncherAXMenuNode>& nodes);

// The live menu item at the visible index path; none when the path leads nowhere.
std::optional<platform::AXElement> resolveMenuItemElement(const std::vector<int>& visibleIndexPath,
                                                          std::int32_t processIdentifier);

// The reads behind a harvest, through one accessibility client. Remembers whether a call failed
// outright; a missing attribute or a value of another kind only reads as absent.
class LauncherAXMenuReader final {
public:
    explicit LauncherAXMenuReader(platform::Accessibility& accessibility)
        : accessibility_(accessibility) {}

    // The application's "AXMenuBar" with the messaging timeout set; none when unreadable.
    std::optional<platform::AXElement> menuBar(std::int32_t processIdentifier);

    platform::AXElementList copyAXElementArrayAttribute(const platform::AXElement& element,
                                                        const char* attribute);
    std::optional<std::string> copyAXStringAttribute(const platform::AXElement& element,
                                                     const char* attribute);
    std::optional<bool> copyAXBoolAttribute(const platform::AXElement& element,
                                            const char* attribute);

    // "AXTitle" trimmed; none when empty.
    std::optional<std::string> trimmedMenuTitle(const platform::AXElement& element);
    // Titled menus with titled items, the system menu left out.
    platform::AXElementList visibleTopLevelMenus(const platform::AXElement& menuBar);
    // Its "AXMenu", else its children of role "AXMenu".
    platform::AXElementList submenusOfMenuElement(const platform::AXElement& element);
    // The titled items of the element's menus (of the element itself when it is a menu).
    platform::AXElementList visibleMenuItems(const platform::AXElement& element);
    // From the four shortcut attributes, read in one call.
    std::optional<LauncherMenuShortcutPresentation>
    readMenuItemShortcut(const platform::AXElement& element);

    // Walks the element at `index` of its parent's visible list and everything below it.
    std::optional<LauncherAXMenuNode> collectMenuNodes(
        const platform::AXElement& element, int index, const std::vector<int>& parentPath,
        const std::vector<std::string>& parentTitles, const std::string& applicationKey,
        std::int32_t processIdentifier, std::vector<ResolvedAXMenuCommand>& commands);

    bool hasMetFailure() const { return hasMetFailure_; }

private:
    std::optional<LauncherAXMenuNode>
    collect(const platform::AXElement& element, int index, const std::vector<int>& parentPath,
            const std::vector<std::string>& parentTitles, const std::string& applicationKey,
            std::int32_t processIdentifier, std::vector<ResolvedAXMenuCommand>& commands,
            std::vector<platform::AXElement>& enclosing);
    platform::AXAttributeResult read(const platform::AXElement& element, const char* attribute);
    void note(platform::AXError error);

    platform::Accessibility& accessibility_;
    bool hasMetFailure_ = false;
};

} // namespace tarvello
