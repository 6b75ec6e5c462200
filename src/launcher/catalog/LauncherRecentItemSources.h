#pragma once

#include "platform/core/Date.h"

#include <map>
#include <string>
#include <vector>

namespace tarvello {

// A document the metadata search found with a last-used date.
struct LauncherMetadataRecentDocument {
    std::string url; // absolute path
    platform::Date date;
    bool isDirectory = false;
    bool isPackage = false;
    bool isHidden = false;

    bool operator==(const LauncherMetadataRecentDocument&) const = default;
};

using LauncherMetadataDocumentsByPath = std::map<std::string, LauncherMetadataRecentDocument>;

// The candidates the recent items are made from.
struct LauncherRecentItemSources {
    std::vector<std::string> urls; // the quick URLs, then the documents', each path once
    LauncherMetadataDocumentsByPath documentsByPath;
    std::map<std::string, int> recentOrder; // path -> position of its first quick URL

    bool isEmpty() const { return urls.empty() && documentsByPath.empty(); }
    bool operator==(const LauncherRecentItemSources&) const = default;
};

// The desktop's recent-documents list: resolved items as standardized paths, each once, in list
// order; empty when the list cannot be read.
std::vector<std::string> sharedFileListRecentDocumentURLs();

// Standardized, every later repeat of a path removed.
std::vector<std::string> uniqueRecentDocumentURLs(const std::vector<std::string>& urls);
LauncherRecentItemSources recentItemSources(const std::vector<std::string>& quickURLs,
                                            LauncherMetadataDocumentsByPath documents);
// By standardized path; of two documents at one path the later date stays.
LauncherMetadataDocumentsByPath
metadataDocumentsByPath(const std::vector<LauncherMetadataRecentDocument>& documents);

} // namespace tarvello
