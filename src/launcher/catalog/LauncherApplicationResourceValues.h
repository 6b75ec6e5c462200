#pragma once

#include "platform/core/Date.h"

#include <optional>
#include <string>

namespace tarvello {

// What the catalog reads of an application bundle's file. Linux keeps no date of when an item
// was added to its folder, so `addedToDirectoryDate` stays empty there.
struct LauncherApplicationResourceValues {
    std::optional<platform::Date> addedToDirectoryDate{};
    std::optional<platform::Date> creationDate{};
    std::optional<platform::Date> contentModificationDate{};
    bool isApplication = false;
    bool isDirectory = false;
    bool isHidden = false;
    bool isPackage = false;

    bool operator==(const LauncherApplicationResourceValues&) const = default;
};

// The values of the item at `url`, links followed; none when nothing can be read there.
std::optional<LauncherApplicationResourceValues>
readApplicationResourceValues(const std::string& url);

// The added-to-folder date, else the creation date, else the last content change.
std::optional<platform::Date> preferredAddedDate(const LauncherApplicationResourceValues& values);

} // namespace tarvello
