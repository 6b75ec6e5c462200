#pragma once

#include <string>

namespace tarvello {

// What the application filters read of a bundle's information dictionary.
struct BundleInformationFlags {
    bool isAgent = false;          // "LSUIElement" is a Boolean true
    bool isBackgroundOnly = false; // "LSBackgroundOnly" is a Boolean true
};

// The flags of the dictionary at the bundle's "Contents/Info.plist", else its "Info.plist"; both
// false when the path is no folder or neither file holds a dictionary. A file is parsed again
// only when its identity, size, permissions or change time differ from the last reading, so that
// checking every running process stays a few status calls. Any thread.
BundleInformationFlags bundleInformationFlags(const std::string& bundlePath);

} // namespace tarvello
