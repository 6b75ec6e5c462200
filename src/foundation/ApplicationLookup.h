#pragma once

#include "platform/core/ServiceSlot.h"
#include "platform/fs/URL.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tarvello {

// What the settings store needs to know about installed applications but cannot know at its
// layer: bundle contents, display names, the workspace's installed applications and the folders
// the Launcher may read. The Launcher installs the real answers at start-up; until then (and in
// tests that install nothing) only file names are known.
class ApplicationLookup {
public:
    virtual ~ApplicationLookup() = default;

    // The identifier declared by the bundle at the URL, as written; none when no bundle can be
    // opened there or it declares none.
    virtual std::optional<std::string> bundleIdentifier(const platform::URL& bundleURL) const;
    // The name shown for the application, for the preferred languages; `fallback` when given
    // and nothing better is known.
    virtual std::string displayName(const platform::URL& bundleURL,
                                    const std::optional<std::string>& fallback) const;
    // Where the workspace finds the application with this identifier installed.
    virtual std::optional<platform::URL> applicationURL(std::string_view bundleIdentifier) const;
    // Whether the URL lies inside the folders the Launcher may read.
    virtual bool isInsideLauncherReadableFolders(const platform::URL& url) const;

    static const ApplicationLookup& current();
    // Replaces the lookup (null restores the file-name-only one); returns the previous.
    static platform::ServiceSlot<ApplicationLookup>& serviceSlot();
};

} // namespace tarvello
