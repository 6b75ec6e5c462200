#pragma once

#include "platform/core/Date.h"
#include "platform/desktop/MetadataItem.h"

#include <cstddef>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

namespace tarvello::platform {

// What a walk of a real folder leaves out: whatever the Launcher refuses for every query.
struct LinuxFileWalkRules {
    std::size_t maximumDepth = 12; // levels below the walked folder
    std::size_t maximumItems = 200000;
    std::unordered_set<std::string> excludedNames{};      // whole names, exact
    std::unordered_set<std::string> excludedExtensions{}; // lower-case
    // Folders entered only when the walked folder lies inside them.
    std::vector<std::string> protectedRoots{};

    bool operator==(const LinuxFileWalkRules&) const = default;
};

// The items below `folder` (not the folder itself), in path order. Links are neither followed
// nor listed, other file systems are not entered, hidden names and "*.build" are skipped with
// what they hold, and only folders are ever opened: a file's type comes from its name and a
// last-used date only from `lastUsedDates`. Nothing is written.
std::vector<MetadataItem> walkFolderForMetadata(const std::string& folder,
                                                const LinuxFileWalkRules& rules,
                                                const std::map<std::string, Date>& lastUsedDates);

} // namespace tarvello::platform
