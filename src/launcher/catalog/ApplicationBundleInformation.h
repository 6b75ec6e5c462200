#pragma once

#include "platform/core/PropertyValue.h"

#include <optional>
#include <string>

namespace tarvello {

// The information dictionary of the bundle at a path: "Contents/Info.plist", else a flat
// bundle's "Info.plist". None when no bundle can be opened there (not a folder) or neither file
// holds a dictionary.
std::optional<platform::PropertyDictionary> bundleInformationDictionary(const std::string& path);

// Whether a bundle can be opened at the path at all (it names a folder).
bool canOpenBundle(const std::string& path);

// The bundle's "CFBundleIdentifier" when it is text, as written (not trimmed).
std::optional<std::string> bundleIdentifierOfBundle(const std::string& path);

} // namespace tarvello
