#pragma once

#include "platform/core/ServiceSlot.h"
#include "platform/fs/URL.h"

#include <optional>
#include <string>
#include <vector>

namespace tarvello::platform {

// An application that opens URLs: the file URL of its bundle (on Linux: of its desktop entry)
// and the name the system shows for it, when the system has one.
struct URLApplication {
    URL url;
    std::optional<std::string> name{};
};

// The applications the system would open a URL with. Main thread.
class URLApplications {
public:
    virtual ~URLApplications() = default;

    virtual std::optional<URLApplication> defaultApplicationToOpen(const URL& url) = 0;
    // Every application that can open the URL, in the system's order; may repeat one.
    virtual std::vector<URLApplication> applicationsToOpen(const URL& url) = 0;

    // Throws std::logic_error when none is installed.
    static URLApplications& current();
    static ServiceSlot<URLApplications>& serviceSlot();
};

} // namespace tarvello::platform
