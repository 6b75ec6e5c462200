#include "launcher/commands/LauncherAXMenuHarvest.h"

#include "platform/core/Scheduler.h"
#include "platform/desktop/AXNames.h"
#include "platform/text/Trimming.h"

#include <algorithm>

namespace tarvello {

namespace {

namespace AXAttribute = platform::AXAttribute;
namespace AXRole = platform::AXRole;
using platform::AXElement;
using platform::AXElementList;
using platform::AXError;

// The system's own menu, first in every menu bar.
constexpr const char* systemMenuTitle = "Apple";
// A menu bar item's or submenu item's menu, when the application hands it over as an attribute.
constexpr const char* menuAttribute = "AXMenu";

std::string joined(const std::vector<std::string>& titles) {
    std::string text;
    for (const auto& title : titles) {
        text += text.empty() ? title : " > " + title;
    }
    return text;
}

// A missing attribute is an answer; these are not.
bool isOutrightFailure(AXError error) {
    return error != AXError::success && error != AXError::noValue &&
           error != AXError::attributeUnsupported;
}

} // namespace

std::string menuCommandIdentifier(const std::string& applicationKey,
                                  const std::vector<int>& visibleIndexPath) {
    std::string path;
    for (int index : visibleIndexPath) {
        path += (path.empty() ? "" : ".") + std::to_string(index);
    }
    return applicationKey + "::" + path;
}

std::size_t countMenuNodes(const std::vector<LauncherAXMenuNode>& nodes) {
    std::size_t count = 0;
    std::vector<const LauncherAXMenuNode*> pending;
    for (const auto& node : nodes) {
        pending.push_back(&node);
    }
    while (!pending.empty()) {
        const auto* node = pending.back();
        pending.pop_back();
        ++count;
        for (const auto& child : node->children) {
            pending.push_back(&child);
        }
    }
    return count;
}

// Reader.

void LauncherAXMenuReader::note(AXError error) {
    if (isOutrightFailure(error)) {
        hasMetFailure_ = true;
    }
}

platform::AXAttributeResult LauncherAXMenuReader::read(const AXElement& element,
                                                       const char* attribute) {
    auto result = accessibility_.copyAttributeValue(element, attribute);
    note(result.error);
    return result;
}

std::optional<AXElement> LauncherAXMenuReader::menuBar(std::int32_t processIdentifier) {
    auto application = accessibility_.applicationElement(processIdentifier);
    if (application.isNull()) {
        hasMetFailure_ = true;
        return std::nullopt;
    }
    note(accessibility_.setMessagingTimeout(application, launcherMenuMessagingTimeout));
    return read(application, AXAttribute::menuBar).element();
}

AXElementList LauncherAXMenuReader::copyAXElementArrayAttribute(const AXElement& element,
                                                                const char* attribute) {
    auto result = read(element, attribute);
    if (const auto* list = result.get<AXElementList>()) {
        return *list;
    }
    return {};
}

std::optional<std::string> LauncherAXMenuReader::copyAXStringAttribute(const AXElement& element,
                                                                       const char* attribute) {
    return read(element, attribute).string();
}

std::optional<bool> LauncherAXMenuReader::copyAXBoolAttribute(const AXElement& element,
                                                              const char* attribute) {
    auto result = read(element, attribute);
    if (const auto* value = result.get<bool>()) {
        return *value;
    }
    return std::nullopt;
}

std::optional<std::string> LauncherAXMenuReader::trimmedMenuTitle(const AXElement& element) {
    auto title = copyAXStringAttribute(element, AXAttribute::title);
    if (!title) {
        return std::nullopt;
    }
    auto trimmed = platform::trimmingWhitespaceAndNewlines(*title);
    return trimmed.empty() ? std::nullopt : std::optional(trimmed);
}

AXElementList LauncherAXMenuReader::visibleTopLevelMenus(const AXElement& menuBar) {
    AXElementList menus;
    for (const auto& child : copyAXElementArrayAttribute(menuBar, AXAttribute::children)) {
        auto title = trimmedMenuTitle(child);
        if (title && *title != systemMenuTitle && !visibleMenuItems(child).empty()) {
            menus.push_back(child);
        }
    }
    return menus;
}

AXElementList LauncherAXMenuReader::submenusOfMenuElement(const AXElement& element) {
    if (auto menu = read(element, menuAttribute).element()) {
        return {*menu};
    }
    AXElementList menus;
    for (const auto& child : copyAXElementArrayAttribute(element, AXAttribute::children)) {
        if (copyAXStringAttribute(child, AXAttribute::role) == AXRole::menu) {
            menus.push_back(child);
        }
    }
    return menus;
}

AXElementList LauncherAXMenuReader::visibleMenuItems(const AXElement& element) {
    AXElementList menus;
    if (copyAXStringAttribute(element, AXAttribute::role) == AXRole::menu) {
        menus.push_back(element);
    } else {
        menus = submenusOfMenuElement(element);
    }
    AXElementList items;
    for (const auto& menu : menus) {
        for (const auto& child : copyAXElementArrayAttribute(menu, AXAttribute::children)) {
            if (copyAXStringAttribute(child, AXAttribute::role) == AXRole::menuItem &&
                trimmedMenuTitle(child)) {
                items.push_back(child);
            }
        }
    }
    return items;
}

std::optional<LauncherMenuShortcutPresentation>
LauncherAXMenuReader::readMenuItemShortcut(const AXElement& element) {
    auto result = accessibility_.copyMultipleAttributeValues(
        element, {AXAttribute::menuItemCmdChar, AXAttribute::menuItemCmdVirtualKey,
                  AXAttribute::menuItemCmdGlyph, AXAttribute::menuItemCmdModifiers});
    note(result.error);
    if (!result.succeeded() || result.values->size() != 4) {
        return std::nullopt;
    }
    const auto& values = *result.values;
    auto integer = [](const platform::AXAttributeResult& slot) -> std::optional<std::int64_t> {
        if (const auto* value = slot.get<std::int64_t>()) {
            return *value;
        }
        return std::nullopt;
    };
    auto mask = integer(values[3]);
    std::optional<std::uint32_t> modifiers;
    if (mask && *mask >= 0 && *mask <= 0xFFFFFFFFLL) {
        modifiers = static_cast<std::uint32_t>(*mask);
    }
    return LauncherMenuShortcutPresentation::make(values[0].string(), integer(values[1]),
                                                  integer(values[2]), modifiers);
}

std::optional<LauncherAXMenuNode> LauncherAXMenuReader::collectMenuNodes(
    const AXElement& element, int index, const std::vector<int>& parentPath,
    const std::vector<std::string>& parentTitles, const std::string& applicationKey,
    std::int32_t processIdentifier, std::vector<ResolvedAXMenuCommand>& commands) {
    std::vector<AXElement> enclosing;
    return collect(element, index, parentPath, parentTitles, applicationKey, processIdentifier,
                   commands, enclosing);
}

std::optional<LauncherAXMenuNode> LauncherAXMenuReader::collect(
    const AXElement& element, int index, const std::vector<int>& parentPath,
    const std::vector<std::string>& parentTitles, const std::string& applicationKey,
    std::int32_t processIdentifier, std::vector<ResolvedAXMenuCommand>& commands,
    std::vector<AXElement>& enclosing) {
    // A menu that leads back into one of its own enclosing menus, or a tree deeper than any
    // real one, ends here instead of never.
    if (enclosing.size() >= launcherMenuDepthLimit ||
        std::find(enclosing.begin(), enclosing.end(), element) != enclosing.end()) {
        return std::nullopt;
    }
    auto path = parentPath;
    path.push_back(index);
    auto title = trimmedMenuTitle(element);
    if (!title) {
        return std::nullopt;
    }
    auto titles = parentTitles;
    titles.push_back(*title);
    LauncherAXMenuNode node;
    node.id = "node::" + menuCommandIdentifier(applicationKey, path);
    node.title = *title;
    node.menuPathDescription = joined(parentTitles);

    auto items = visibleMenuItems(element);
    if (!items.empty()) {
        enclosing.push_back(element);
        for (std::size_t position = 0; position < items.size(); ++position) {
            if (auto child = collect(items[position], static_cast<int>(position), path, titles,
                                     applicationKey, processIdentifier, commands, enclosing)) {
                node.children.push_back(std::move(*child));
            }
        }
        enclosing.pop_back();
        if (node.children.empty()) {
            return std::nullopt;
        }
        return node;
    }

    auto usageKey = makeLauncherMenuCommandUsageKey(applicationKey, joined(titles));
    if (!usageKey) {
        return std::nullopt;
    }
    auto shortcut = readMenuItemShortcut(element);
    LauncherAXMenuCommandItem command;
    command.id = menuCommandIdentifier(applicationKey, path);
    command.usageKey = *usageKey;
    command.title = node.title;
    command.menuPathDescription = node.menuPathDescription;
    command.shortcutText = shortcut ? shortcut->displayText : "";
    command.isEnabled = copyAXBoolAttribute(element, AXAttribute::enabled) != false;
    commands.push_back({command, path, processIdentifier, shortcut});
    node.command = std::move(command);
    return node;
}

// Reading.

namespace {

struct MenuBarRead {
    FetchedAXMenuTree tree;
    std::size_t nodeCount = 0;
};

MenuBarRead readOnce(std::int32_t processIdentifier, const std::string& applicationKey) {
    MenuBarRead read;
    read.tree = readApplicationMenuBar(processIdentifier, applicationKey);
    read.nodeCount = countMenuNodes(read.tree.rootNodes);
    return read;
}

} // namespace

FetchedAXMenuTree readApplicationMenuBar(std::int32_t processIdentifier,
                                         const std::string& applicationKey) {
    LauncherAXMenuReader reader(platform::Accessibility::current());
    FetchedAXMenuTree tree;
    if (auto menuBar = reader.menuBar(processIdentifier)) {
        auto menus = reader.visibleTopLevelMenus(*menuBar);
        for (std::size_t index = 0; index < menus.size(); ++index) {
            if (auto node =
                    reader.collectMenuNodes(menus[index], static_cast<int>(index), {}, {},
                                            applicationKey, processIdentifier, tree.commands)) {
                tree.rootNodes.push_back(std::move(*node));
            }
        }
    }
    tree.isComplete = !reader.hasMetFailure();
    return tree;
}

FetchedAXMenuTree readApplicationMenuTree(std::int32_t processIdentifier,
                                          const std::string& applicationKey) {
    std::optional<MenuBarRead> kept;
    std::optional<std::pair<std::size_t, std::size_t>> previous;
    for (int attempt = 1;; ++attempt) {
        auto read = readOnce(processIdentifier, applicationKey);
        std::pair counts{read.nodeCount, read.tree.commands.size()};
        // On a full tie the earlier read stays.
        if (!kept || counts.first > kept->nodeCount ||
            (counts.first == kept->nodeCount && counts.second > kept->tree.commands.size())) {
            kept = std::move(read);
        }
        if (attempt == launcherMenuReadLimit || previous == counts) {
            break;
        }
        previous = counts;
        platform::Scheduler::current().sleep(launcherMenuReadPause);
    }
    return std::move(kept->tree);
}

std::optional<AXElement> resolveMenuItemElement(const std::vector<int>& visibleIndexPath,
                                                std::int32_t processIdentifier) {
    LauncherAXMenuReader reader(platform::Accessibility::current());
    auto menuBar = reader.menuBar(processIdentifier);
    if (!menuBar || visibleIndexPath.empty()) {
        return std::nullopt;
    }
    auto level = reader.visibleTopLevelMenus(*menuBar);
    std::optional<AXElement> current;
    for (std::size_t depth = 0; depth < visibleIndexPath.size(); ++depth) {
        if (depth > 0) {
            level = reader.visibleMenuItems(*current);
        }
        int index = visibleIndexPath[depth];
        if (index < 0 || static_cast<std::size_t>(index) >= level.size()) {
            return std::nullopt;
        }
        current = level[static_cast<std::size_t>(index)];
    }
    return current;
}

} // namespace tarvello
