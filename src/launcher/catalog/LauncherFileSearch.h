#pragma once

#include "platform/core/Date.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace tarvello::LauncherFileSearch {

// One hit as a source delivers it, before it becomes a Launcher recent item.
struct RawCandidate {
    std::string url; // file URL, as an absolute path
    std::string displayName;
    std::optional<platform::Date> lastUsedAt;
    std::optional<platform::Date> modifiedAt;
    std::set<std::string> typeIdentifiers;
    // Found by the scan of hidden entries in the home folder: dot components are allowed.
    bool allowsHiddenPath = false;

    bool operator==(const RawCandidate&) const = default;
};

// The Spotlight queries of one search; an absent predicate runs no query of that kind.
struct SpotlightPredicates {
    std::optional<std::string> namePredicate;
    std::optional<std::string> contentPredicate;

    bool operator==(const SpotlightPredicates&) const = default;
};

using NameSet = std::unordered_set<std::string>;

// Fixed name lists, built once on first use and read-only afterwards. Exact comparison.
const NameSet& developerFolderNames();
const NameSet& hiddenHomeFolderNames();
const NameSet& hiddenHomeFolderStems();
const NameSet& buildProductsFolderNames();
const NameSet& buildFolderNames();
const NameSet& executableTypeIdentifiers();
const std::vector<std::string>& protectedSystemRoots();
// The user's Library folder, treated like a system root.
const std::string& userLibraryPath();
// Nothing inside the program's own bundle is offered.
const std::string& ownBundlePath();

// The typed words, case and accents kept.
std::vector<std::string> queryWords(std::string_view query);
// Folded for search, lower-cased, split at white space.
std::vector<std::string> normalizedQueryTerms(std::string_view query);
std::string escapedPredicateValue(std::string_view word);
std::string nameClause(std::string_view word);
// None when the query has no words at all.
std::optional<SpotlightPredicates> spotlightPredicates(std::string_view query);

// The added folders that lie in protected locations: hits inside them are offered after all.
std::vector<std::string> protectedScopePaths(const std::vector<std::string>& scopes);
bool isProtectedSystemPath(std::string_view path);
bool isBuildProductsPath(const std::vector<std::string>& components);
bool isDerivedDataProductsPath(std::string_view folderName,
                               const std::vector<std::string>& childNames);
// `excludedNames`: the user's exclusion names, plus the developer folder names while those
// are excluded. Both per-search inputs are built once by the caller.
bool isEligibleResultURL(std::string_view url, bool isPackage, bool hasHiddenName,
                         const std::vector<std::string>& protectedScopePaths, bool allowsHiddenPath,
                         const NameSet& excludedNames);

} // namespace tarvello::LauncherFileSearch
