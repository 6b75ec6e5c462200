#include "launcher/files/LauncherFileSearchExclusions.h"

#include "foundation/TarvelloSettingsFeatures.h"
#include "foundation/TarvelloSettingsKeys.h"
#include "launcher/files/LauncherFolderSettings.h"
#include "platform/fs/FileSystemAccess.h"
#include "platform/fs/Paths.h"
#include "platform/fs/StandardFolders.h"

#include <algorithm>
#include <cctype>

namespace tarvello {

namespace {

using LauncherFileSearch::RawCandidate;
constexpr std::size_t maximumWalkLevel = 5; // level 1 lies directly inside the hidden folder

std::string lowercasedASCII(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

bool isTransientName(std::string_view name) {
    auto stem = name.starts_with('.') ? name.substr(1) : name;
    return LauncherFileSearch::hiddenHomeFolderStems().contains(lowercasedASCII(stem));
}

// Skipped alone: what lies below is still walked.
bool isScratchOrBookkeepingName(const std::string& name) {
    const auto lower = lowercasedASCII(name);
    return lower.ends_with(".tmp") || lower.find(".tmp-") != std::string::npos ||
           lower.ends_with(".swp") || lower.ends_with('~') || name == ".DS_Store" ||
           name == ".localized" || name == "Icon\r" || name.starts_with("._");
}

// Skipped with everything below.
bool isSkippedSubtreeName(const std::string& name, const LauncherFileSearch::NameSet& excluded) {
    return LauncherFileSearch::hiddenHomeFolderNames().contains(name) || isTransientName(name) ||
           excluded.contains(name);
}

bool isPackageFolder(const std::string& path) {
    // Directory packages the Launcher treats as documents.
    static const LauncherFileSearch::NameSet extensions = {
        "app",         "bundle",     "framework",     "plugin",     "kext",  "xcodeproj",
        "xcworkspace", "playground", "photoslibrary", "rtfd",       "pages", "numbers",
        "key",         "prefpane",   "appex",         "qlgenerator"};
    return extensions.contains(lowercasedASCII(platform::pathExtension(path)));
}

void walkHiddenFolder(const std::string& folder, std::size_t level,
                      const LauncherFileSearch::NameSet& excluded,
                      std::vector<RawCandidate>& pool) {
    auto listing = platform::FileSystemAccess::current().listFolder(folder);
    for (const auto& entry : listing.entries) {
        if (pool.size() >= launcherDotfilePoolLimit) {
            return;
        }
        if (level >= maximumWalkLevel || isSkippedSubtreeName(entry.name, excluded) ||
            entry.name.ends_with(".build")) {
            continue;
        }
        LauncherDotfilePoolAppend appended;
        if (!isScratchOrBookkeepingName(entry.name)) {
            appended = appendDotfilePoolCandidate(entry.path, pool);
        } else if (auto status = platform::FileSystemAccess::current().linkStatus(entry.path)) {
            appended.isDirectory = status->isDirectory();
            appended.isPackage = appended.isDirectory && isPackageFolder(entry.path);
        }
        if (appended.isDirectory && !appended.isPackage) {
            walkHiddenFolder(entry.path, level + 1, excluded, pool);
        }
    }
}

} // namespace

LauncherFileSearch::NameSet launcherExclusionNameSet() {
    LauncherFileSearch::NameSet names;
    for (auto& name : readLauncherStringArray(LauncherFolderKeys::userExclusionNames)) {
        names.insert(std::move(name));
    }
    if (TarvelloSettings::boolForKey(TarvelloSettingsKeys::launcherExcludesDeveloperFolders,
                                     true)) {
        const auto& developer = LauncherFileSearch::developerFolderNames();
        names.insert(developer.begin(), developer.end());
    }
    return names;
}

bool isInsideDeveloperBuildFolder(std::string_view url, LauncherBuildFolderVerdicts& verdicts) {
    const auto components = platform::pathComponents(platform::standardizedPath(url));
    if (LauncherFileSearch::isBuildProductsPath(components)) {
        return true;
    }
    if (components.size() < 2) {
        return false;
    }
    std::string prefix = "/";
    for (std::size_t index = 1; index < components.size(); ++index) {
        const auto& component = components[index];
        prefix = platform::appendingPathComponent(prefix, component);
        if (!LauncherFileSearch::buildFolderNames().contains(component)) {
            continue;
        }
        if (auto cached = verdicts.find(prefix); cached != verdicts.end()) {
            if (cached->second) {
                return true;
            }
            continue;
        }
        auto listing = platform::FileSystemAccess::current().listFolder(prefix);
        std::vector<std::string> names;
        for (const auto& entry : listing.entries) {
            names.push_back(entry.name);
        }
        const bool verdict =
            listing.succeeded() && LauncherFileSearch::isDerivedDataProductsPath(component, names);
        verdicts[prefix] = verdict;
        if (verdict) {
            return true;
        }
    }
    return false;
}

std::vector<RawCandidate>
dropMissingAndBuildFolderCandidates(const std::vector<RawCandidate>& candidates) {
    LauncherBuildFolderVerdicts verdicts;
    std::vector<RawCandidate> kept;
    for (const auto& candidate : candidates) {
        if (platform::fileExists(platform::standardizedPath(candidate.url)) &&
            !isInsideDeveloperBuildFolder(candidate.url, verdicts)) {
            kept.push_back(candidate);
        }
    }
    return kept;
}

LauncherDotfilePoolAppend appendDotfilePoolCandidate(const std::string& path,
                                                     std::vector<RawCandidate>& pool) {
    LauncherDotfilePoolAppend result;
    auto status = platform::FileSystemAccess::current().linkStatus(path);
    if (status && status->isSymbolicLink()) {
        return result;
    }
    result.isDirectory = status && status->isDirectory();
    result.isPackage = result.isDirectory && isPackageFolder(path);
    const bool isExecutable = status && (status->permissions & 0111) != 0;
    if (isExecutable && !result.isDirectory) {
        return result;
    }
    RawCandidate candidate;
    candidate.url = path;
    candidate.displayName = platform::lastPathComponent(path);
    if (status) {
        candidate.modifiedAt = status->modificationDate;
    }
    if (result.isDirectory) {
        candidate.typeIdentifiers.insert("public.folder");
    }
    candidate.allowsHiddenPath = true;
    pool.push_back(std::move(candidate));
    result.wasAppended = true;
    return result;
}

std::vector<RawCandidate> makeLauncherDotfilePool() {
    const auto excluded = launcherExclusionNameSet();
    const auto home = platform::standardizedPath(platform::StandardFolders::home());
    auto listing = platform::FileSystemAccess::current().listFolder(home);
    std::vector<RawCandidate> pool;
    for (const auto& entry : listing.entries) { // listed in path order
        if (!entry.name.starts_with('.') || isSkippedSubtreeName(entry.name, excluded) ||
            isScratchOrBookkeepingName(entry.name)) {
            continue;
        }
        if (pool.size() >= launcherDotfilePoolLimit) {
            break;
        }
        auto appended = appendDotfilePoolCandidate(entry.path, pool);
        if (appended.isDirectory && !appended.isPackage) {
            walkHiddenFolder(entry.path, 1, excluded, pool);
        }
    }
    return pool;
}

} // namespace tarvello
