#pragma once

#include "launcher/catalog/LauncherRecentItemSources.h"

#include <string>
#include <unordered_set>
#include <vector>

namespace tarvello {

// Documents the metadata index knows a last-used date of, for the recent items. Catalog queue.

inline constexpr std::size_t metadataRecentDocumentQueryLimit = 720;
inline constexpr std::size_t metadataRecentDocumentLimit = 240;

// The most recently used documents in `scopes`, unfiltered; no query without a scope. Of two
// results at one path (the data volume's and the plain one) the more recently used stays.
std::vector<LauncherMetadataRecentDocument>
queryMetadataRecentDocuments(const std::vector<std::string>& scopes);

// Without hidden names, build folders, excluded names, excluded extensions and packages other
// than projects; newest first (ties by path), at most 240.
std::vector<LauncherMetadataRecentDocument>
filterMetadataRecentDocuments(const std::vector<LauncherMetadataRecentDocument>& documents,
                              const std::unordered_set<std::string>& exclusionNames);

// The filtered documents of the folders the Launcher may read; empty when it may read none.
std::vector<LauncherMetadataRecentDocument> fetchMetadataRecentDocuments();

// Whether a path component of `path`, its own name included, is one of `names`.
bool hasExcludedPathComponent(const std::string& path,
                              const std::unordered_set<std::string>& names);

} // namespace tarvello
