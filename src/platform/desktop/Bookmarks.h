#pragma once

#include "platform/core/PropertyValue.h"
#include "platform/core/ServiceSlot.h"

#include <optional>
#include <string>

namespace tarvello::platform {

// Persistent references to folders the user chose, and the access started through them.
// Failures carry a text fit for a log line. Safe on any thread. Nothing is installed by default:
// the program installs the Linux one, tests the simulated one.
class Bookmarks {
public:
    struct Creation {
        std::optional<PropertyData> data;
        std::string errorDescription; // when there is no data
    };
    struct Resolution {
        std::optional<std::string> path; // absolute, as the reference now finds the folder
        bool isStale = false;            // found, but the reference should be made anew
        std::string errorDescription;    // when there is no path
    };

    virtual ~Bookmarks() = default;

    virtual Creation create(const std::string& folderPath) = 0;
    virtual Resolution resolve(const PropertyData& data) = 0;
    // Every start that answered true is balanced by one stop.
    virtual bool startAccessing(const std::string& path) = 0;
    virtual void stopAccessing(const std::string& path) = 0;

    // Throws std::logic_error when none is installed.
    static Bookmarks& current();
    static ServiceSlot<Bookmarks>& serviceSlot();
};

} // namespace tarvello::platform
