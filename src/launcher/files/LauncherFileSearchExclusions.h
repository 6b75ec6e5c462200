#pragma once

#include "launcher/catalog/LauncherFileSearch.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tarvello {

// What the Launcher's file search leaves out, and the pool of hidden items of the home folder
// that the metadata index does not hold. Safe on any thread; the pool is built on the caller's.

inline constexpr std::size_t launcherDotfilePoolLimit = 4000;

// The user's exclusion names, with the developer folder names while those are excluded.
LauncherFileSearch::NameSet launcherExclusionNameSet();

// Verdicts per folder path, owned by the caller for one filtering pass.
using LauncherBuildFolderVerdicts = std::map<std::string, bool, std::less<>>;
bool isInsideDeveloperBuildFolder(std::string_view url, LauncherBuildFolderVerdicts& verdicts);

// Keeps the candidates that still exist and lie in no build output folder.
std::vector<LauncherFileSearch::RawCandidate> dropMissingAndBuildFolderCandidates(
    const std::vector<LauncherFileSearch::RawCandidate>& candidates);

std::vector<LauncherFileSearch::RawCandidate> makeLauncherDotfilePool();

struct LauncherDotfilePoolAppend {
    bool isDirectory = false;
    bool isPackage = false;
    bool wasAppended = false;
};
// Links and executable files are never appended.
LauncherDotfilePoolAppend
appendDotfilePoolCandidate(const std::string& path,
                           std::vector<LauncherFileSearch::RawCandidate>& pool);

} // namespace tarvello
