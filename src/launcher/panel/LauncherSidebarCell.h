#pragma once

#include "launcher/commands/LauncherSidebarRow.h"
#include "platform/core/Appearance.h"

#include <optional>
#include <string>

namespace tarvello {

enum class LauncherSidebarTitleWeight { regular, medium, semibold };

// What one row of the command sidebar shows, decided per row kind without any widget: texts,
// the leading symbol or icon with its tint, the title's weight, the enabled state, the badge,
// the tool tip and the row's height.
struct LauncherSidebarCell {
    std::string title;
    std::string subtitle;
    std::string shortcutText;
    std::optional<std::string> leadingSymbol{};
    // The file or application whose icon leads the row.
    std::optional<std::string> leadingIconPath{};
    // An empty 14-point slot, so the title lines up with its neighbours'.
    bool hasBlankLeadingImage = false;
    LauncherSidebarTitleWeight titleWeight = LauncherSidebarTitleWeight::semibold;
    bool isEnabled = true;
    // Shown on a symbol only.
    std::optional<platform::DynamicColor> leadingTint{};
    std::optional<std::string> badgeText{};
    // The text fields' tool tip; none when the row suppresses tool tips.
    std::optional<std::string> toolTip{};
    double height = 34;
    // A section header: never selected, never badged.
    bool isGroupHeader = false;

    bool hasLeadingImage() const {
        return leadingSymbol || leadingIconPath || hasBlankLeadingImage;
    }
    bool operator==(const LauncherSidebarCell&) const = default;
};

inline constexpr double launcherSidebarInvalidRowHeight = 42;

// The cell of a row; a section header never carries a badge.
LauncherSidebarCell makeLauncherSidebarCell(const LauncherSidebarRow& row,
                                            std::optional<std::string> badgeText);
double launcherSidebarRowHeight(const LauncherSidebarRow& row);
// The subtitle, else the shortcut text, then " > " and the title; the title alone without
// either.
std::string launcherSidebarCellToolTip(const std::string& title, const std::string& subtitle,
                                       const std::string& shortcutText);

} // namespace tarvello
