#pragma once

#include "platform/core/PropertyValue.h"
#include "platform/core/ServiceSlot.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tarvello {

// What ships with the build: the information dictionary and the resource files. On Linux the
// bundle is the program's folder, with "Info.plist" in it and the resources in "Resources".
class MainBundle final {
public:
    MainBundle(platform::PropertyDictionary infoDictionary,
               std::optional<std::string> resourceFolder,
               std::optional<std::string> bundlePath = std::nullopt);

    // A folder without a readable "Info.plist" gives an empty dictionary.
    static std::shared_ptr<MainBundle> load(const std::string& folder);
    // The running program's own file; none when the system cannot say.
    static std::optional<std::string> executablePath();
    // The running program's bundle; tests put another in place.
    static MainBundle& main();
    static platform::ServiceSlot<MainBundle>& serviceSlot();

    const platform::PropertyDictionary& infoDictionary() const { return infoDictionary_; }
    // The bundle's folder: the program's folder on Linux; none for a bundle made in memory.
    const std::optional<std::string>& bundlePath() const { return bundlePath_; }
    // CFBundleIdentifier when it is a non-empty text.
    const std::optional<std::string>& bundleIdentifier() const { return bundleIdentifier_; }
    // An existing file "<name>.<extension>" among the resources.
    std::optional<std::string> pathForResource(std::string_view name,
                                               std::string_view extension) const;

private:
    platform::PropertyDictionary infoDictionary_;
    std::optional<std::string> resourceFolder_;
    std::optional<std::string> bundlePath_;
    std::optional<std::string> bundleIdentifier_;
};

// A text value of the main bundle's information dictionary, trimmed of white space and line
// breaks. Absent when empty, or when it is still an unexpanded build placeholder "$(...)".
std::optional<std::string> infoPlistString(std::string_view key);

} // namespace tarvello
