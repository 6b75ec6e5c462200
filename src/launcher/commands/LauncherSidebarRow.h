#pragma once

#include "launcher/commands/LauncherAXMenu.h"
#include "launcher/commands/LauncherGlobalSidebarAction.h"
#include "launcher/commands/LauncherSidebarFileOpenWithItem.h"
#include "launcher/commands/LauncherSidebarItems.h"

#include <string>
#include <variant>
#include <vector>

namespace tarvello {

// Names a row apart from its display texts: a reload selects again the first row with the
// identity the selected row had.
struct LauncherSidebarRowIdentity {
    std::string kind;
    std::string value;

    bool operator==(const LauncherSidebarRowIdentity&) const = default;
};

// One row of the command sidebar, rebuilt from the selection at every reload.
class LauncherSidebarRow final {
public:
    struct SectionHeader {
        std::string title;
        bool operator==(const SectionHeader&) const = default;
    };
    // Opens the list of the application's recent documents.
    struct ApplicationRecentFiles {
        std::vector<LauncherSidebarApplicationRecentItem> items;
        bool operator==(const ApplicationRecentFiles&) const = default;
    };
    // Opens the overflow of the Open-with list.
    struct FileOpenWithMore {
        std::string title;
        std::string subtitle;
        bool operator==(const FileOpenWithMore&) const = default;
    };
    struct RecommendedCommand {
        LauncherAXMenuCommandItem command;
        bool operator==(const RecommendedCommand&) const = default;
    };
    // Leaves a sub-list: recent documents, the Open-with overflow or a submenu.
    struct Back {
        std::string title;
        std::string subtitle;
        bool operator==(const Back&) const = default;
    };
    struct MenuNode {
        LauncherAXMenuNode node;
        bool operator==(const MenuNode&) const = default;
    };
    // In the order of `Kind`.
    using Payload = std::variant<SectionHeader, LauncherGlobalSidebarAction,
                                 LauncherSidebarWindowItem, LauncherSidebarActionItem,
                                 ApplicationRecentFiles, LauncherSidebarApplicationRecentItem,
                                 LauncherSidebarFileActionItem, LauncherSidebarFileOpenWithItem,
                                 FileOpenWithMore, RecommendedCommand, Back, MenuNode>;
    enum class Kind {
        sectionHeader,
        globalAction,
        window,
        applicationAction,
        applicationRecentFiles,
        applicationRecentItem,
        fileAction,
        fileOpenWith,
        fileOpenWithMore,
        recommendedCommand,
        back,
        menuNode,
    };

    static LauncherSidebarRow sectionHeader(std::string title) {
        return {SectionHeader{std::move(title)}};
    }
    static LauncherSidebarRow globalAction(LauncherGlobalSidebarAction action) {
        return {std::move(action)};
    }
    static LauncherSidebarRow window(LauncherSidebarWindowItem item) { return {std::move(item)}; }
    static LauncherSidebarRow applicationAction(LauncherSidebarActionItem item) {
        return {std::move(item)};
    }
    static LauncherSidebarRow
    applicationRecentFiles(std::vector<LauncherSidebarApplicationRecentItem> items) {
        return {ApplicationRecentFiles{std::move(items)}};
    }
    static LauncherSidebarRow applicationRecentItem(LauncherSidebarApplicationRecentItem item) {
        return {std::move(item)};
    }
    static LauncherSidebarRow fileAction(LauncherSidebarFileActionItem item) {
        return {std::move(item)};
    }
    static LauncherSidebarRow fileOpenWith(LauncherSidebarFileOpenWithItem item) {
        return {std::move(item)};
    }
    static LauncherSidebarRow fileOpenWithMore(std::string title, std::string subtitle) {
        return {FileOpenWithMore{std::move(title), std::move(subtitle)}};
    }
    static LauncherSidebarRow recommendedCommand(LauncherAXMenuCommandItem command) {
        return {RecommendedCommand{std::move(command)}};
    }
    static LauncherSidebarRow back(std::string title, std::string subtitle) {
        return {Back{std::move(title), std::move(subtitle)}};
    }
    static LauncherSidebarRow menuNode(LauncherAXMenuNode node) {
        return {MenuNode{std::move(node)}};
    }

    Kind kind() const { return static_cast<Kind>(payload_.index()); }
    const Payload& payload() const { return payload_; }
    // The payload when the row is of that case, else null.
    template <class T>
    const T* as() const {
        return std::get_if<T>(&payload_);
    }
    const SectionHeader* sectionHeaderValue() const { return as<SectionHeader>(); }
    const LauncherGlobalSidebarAction* globalActionValue() const {
        return as<LauncherGlobalSidebarAction>();
    }

    LauncherSidebarRowIdentity identity() const;
    bool isSelectable() const;
    // Exactly the section headers are the table's group rows.
    bool isGroupRow() const { return kind() == Kind::sectionHeader; }

    bool operator==(const LauncherSidebarRow&) const = default;

private:
    LauncherSidebarRow(Payload payload) : payload_(std::move(payload)) {}

    Payload payload_;
};

} // namespace tarvello
