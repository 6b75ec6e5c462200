#include "launcher/panel/LauncherSidebarCell.h"

#include "foundation/TarvelloPalette.h"
#include "launcher/files/LauncherFolderConfiguration.h"
#include "platform/desktop/KeyNames.h"
#include "platform/fs/Paths.h"

namespace tarvello {

namespace {

namespace P = TarvelloPalette;
using Row = LauncherSidebarRow;
using Weight = LauncherSidebarTitleWeight;

LauncherSidebarCell globalActionCell(const LauncherGlobalSidebarAction& action) {
    LauncherSidebarCell cell;
    cell.title = action.title();
    if (const auto* demo = action.demoFolderValue()) {
        cell.subtitle = demo->subtitle;
    } else if (const auto* folder = action.userFolderValue()) {
        cell.subtitle = launcherFolderDisplayPath(folder->url);
    }
    cell.leadingSymbol = action.systemImageName();
    cell.titleWeight = Weight::medium;
    if (action.isAddFolder()) {
        cell.leadingTint = P::systemBlueTintColor();
    }
    cell.toolTip = action.folderPath();
    return cell;
}

LauncherSidebarCell menuNodeCell(const LauncherAXMenuNode& node) {
    LauncherSidebarCell cell;
    cell.title = node.title;
    cell.isEnabled = !node.command || node.command->isEnabled;
    if (!node.children.empty()) {
        cell.leadingSymbol = "square.grid.2x2";
        cell.leadingTint = P::sharedSecondaryLabelColor();
    } else {
        cell.titleWeight = Weight::regular;
        cell.leadingTint = P::sharedTertiaryLabelColor();
    }
    return cell;
}

// The cell before its badge, tool tip rule and height.
LauncherSidebarCell baseCell(const Row& row, bool& suppressesToolTips) {
    suppressesToolTips = false;
    LauncherSidebarCell cell;
    if (const auto* header = row.as<Row::SectionHeader>()) {
        cell.title = header->title;
        cell.isGroupHeader = true;
        cell.titleWeight = Weight::medium;
        cell.isEnabled = false;
        cell.leadingTint = P::sharedTertiaryLabelColor();
    } else if (const auto* action = row.as<LauncherGlobalSidebarAction>()) {
        cell = globalActionCell(*action);
    } else if (const auto* window = row.as<LauncherSidebarWindowItem>()) {
        cell.title = window->title;
        cell.subtitle = window->subtitle;
        cell.leadingSymbol = window->systemImageName;
        cell.leadingTint = window->accentColor;
    } else if (const auto* item = row.as<LauncherSidebarActionItem>()) {
        cell.title = item->title;
        cell.shortcutText = platform::keyText(item->shortcutText);
        cell.leadingSymbol = item->systemImageName;
        cell.isEnabled = item->isEnabled;
    } else if (const auto* fileAction = row.as<LauncherSidebarFileActionItem>()) {
        cell.title = fileAction->title;
        cell.shortcutText = platform::keyText(fileAction->shortcutText);
        cell.leadingSymbol = fileAction->systemImageName;
        cell.isEnabled = fileAction->isEnabled;
    } else if (row.as<Row::ApplicationRecentFiles>()) {
        cell.title = "Recent Files";
        cell.leadingSymbol = "clock.arrow.circlepath";
        cell.leadingTint = P::sharedSecondaryLabelColor();
    } else if (const auto* recent = row.as<LauncherSidebarApplicationRecentItem>()) {
        cell.title = recent->title;
        cell.subtitle = recent->subtitle;
        cell.leadingIconPath = recent->item.url;
        cell.titleWeight = Weight::regular;
        cell.isEnabled = recent->isEnabled;
        cell.toolTip = platform::standardizedPath(recent->item.url);
    } else if (const auto* openWith = row.as<LauncherSidebarFileOpenWithItem>()) {
        cell.title = openWith->title;
        cell.subtitle = openWith->subtitle;
        cell.leadingIconPath = openWith->applicationURL;
        cell.titleWeight = Weight::regular;
        cell.isEnabled = openWith->isEnabled;
    } else if (const auto* more = row.as<Row::FileOpenWithMore>()) {
        cell.title = more->title;
        cell.subtitle = more->subtitle;
        cell.hasBlankLeadingImage = true;
        cell.titleWeight = Weight::regular;
        cell.leadingTint = P::sharedSecondaryLabelColor();
    } else if (const auto* recommended = row.as<Row::RecommendedCommand>()) {
        cell.title = recommended->command.title;
        cell.leadingSymbol = "star.fill";
        cell.isEnabled = recommended->command.isEnabled;
        cell.leadingTint = P::systemYellowTintColor();
        suppressesToolTips = true;
    } else if (const auto* back = row.as<Row::Back>()) {
        cell.title = back->title;
        cell.subtitle = back->subtitle;
        cell.leadingSymbol = "chevron.left";
    } else if (const auto* node = row.as<Row::MenuNode>()) {
        cell = menuNodeCell(node->node);
        suppressesToolTips = true;
    }
    return cell;
}

} // namespace

std::string launcherSidebarCellToolTip(const std::string& title, const std::string& subtitle,
                                       const std::string& shortcutText) {
    const auto& detail = subtitle.empty() ? shortcutText : subtitle;
    return detail.empty() ? title : detail + " > " + title;
}

double launcherSidebarRowHeight(const LauncherSidebarRow& row) {
    using Kind = Row::Kind;
    switch (row.kind()) {
    case Kind::sectionHeader:
        return 24;
    case Kind::back:
        return 40;
    case Kind::globalAction:
    case Kind::window:
    case Kind::applicationRecentItem:
    case Kind::fileOpenWith:
    case Kind::fileOpenWithMore: {
        bool ignored = false;
        return baseCell(row, ignored).subtitle.empty() ? 34 : 44;
    }
    default:
        return 34;
    }
}

LauncherSidebarCell makeLauncherSidebarCell(const LauncherSidebarRow& row,
                                            std::optional<std::string> badgeText) {
    bool suppressesToolTips = false;
    auto cell = baseCell(row, suppressesToolTips);
    if (!row.isGroupRow() && badgeText && !badgeText->empty()) {
        cell.badgeText = std::move(badgeText);
    }
    if (suppressesToolTips) {
        cell.toolTip.reset();
    } else if (!cell.toolTip) {
        cell.toolTip = launcherSidebarCellToolTip(cell.title, cell.subtitle, cell.shortcutText);
    }
    cell.height = launcherSidebarRowHeight(row);
    return cell;
}

} // namespace tarvello
