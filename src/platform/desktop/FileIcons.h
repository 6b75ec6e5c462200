#pragma once

#include "platform/core/ServiceSlot.h"

#include <memory>
#include <string>

namespace tarvello::platform {

// A picture of an icon or a thumbnail as the icon source made it; only the source's own views
// know how to draw it. Shared and compared by identity.
class IconImage {
public:
    virtual ~IconImage() = default;
    // The square side it is meant to show at, in points.
    virtual double side() const = 0;
};

using IconImageRef = std::shared_ptr<const IconImage>;

// Icons of files and pictures of their content. Installed by the program (the window toolkit's
// icons) and by tests (the simulated source); nothing is installed by default.
class FileIconSource {
public:
    virtual ~FileIconSource() = default;

    // The desktop's icon for the item at the path, `side` points square; never null. Safe on any
    // thread: a source bound to the main thread hops there and waits.
    virtual IconImageRef iconForFile(const std::string& path, double side) = 0;
    // A picture of the file's content that fits `side` points at `scale` pixels per point; null
    // when none can be made. Blocks while it reads the file: never call it on the main thread.
    virtual IconImageRef thumbnail(const std::string& path, double side, double scale) = 0;

    // Throws std::logic_error when none is installed.
    static FileIconSource& current();
    static ServiceSlot<FileIconSource>& serviceSlot();
};

} // namespace tarvello::platform
