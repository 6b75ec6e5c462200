#pragma once

#include "platform/core/PropertyValue.h"
#include "storage/FileManager.h"

#include <optional>
#include <string>
#include <vector>

namespace tarvello {

// Which bundles the application index offers, and the build products of the user's projects.
// Stateless; any thread. Every failure to read gives a refusal or an empty list.

// "/System/Library/CoreServices" and "/Library": added to the index's search scopes.
const std::vector<std::string>& extraApplicationSearchFolderURLs();

// False for bundles that run only on another platform (phones, watches, headsets, TVs).
bool supportsMacPlatform(const std::optional<platform::PropertyDictionary>& information);
// Whether "Contents/MacOS/<CFBundleExecutable>" exists and is not a folder.
bool hasBundleExecutable(const std::string& bundleURL,
                         const std::optional<platform::PropertyDictionary>& information,
                         const FileManager& fileManager);

// The texts of an array, trimmed and lower-cased, blank ones left out; empty for anything else.
std::vector<std::string> supportedPlatformNames(const platform::PropertyValue* value);
// A text trimmed and lower-cased; none for anything else or a blank.
std::optional<std::string> bundlePlatformName(const platform::PropertyValue* value);

// Applications built in the project folders directly inside `folders`, each path once.
std::vector<std::string> developerBuildApplicationURLs(const std::vector<std::string>& folders,
                                                       const FileManager& fileManager);
std::vector<std::string> buildProductApplicationURLs(const std::string& folder,
                                                     const FileManager& fileManager);
std::vector<std::string> buildProductsFolderURLs(const std::string& folder,
                                                 const FileManager& fileManager);
std::vector<std::string> visibleSubfolderURLs(const std::string& folder,
                                              const FileManager& fileManager);
std::optional<std::string> existingDirectoryURL(const std::string& url,
                                                const FileManager& fileManager);

} // namespace tarvello
