#pragma once

#include "launcher/catalog/LauncherApplicationItem.h"

#include <functional>
#include <string>
#include <vector>

namespace tarvello {

// Where the application index finds installed applications: a search that gathers results over
// folders, and the check that turns results into items. The index reuses one source for every
// rebuild.
class LauncherApplicationSource {
public:
    virtual ~LauncherApplicationSource() = default;

    // Main thread. Gathers in `scopes` and every folder below them; `didFinishGathering` runs on
    // the main queue when the first gathering has ended.
    virtual void start(const std::vector<std::string>& scopes,
                       std::function<void()> didFinishGathering) = 0;
    virtual bool isStarted() const = 0;
    virtual bool isGathering() const = 0;
    virtual void stopLiveUpdates() = 0;
    virtual void stop() = 0;
    // Main thread: each result's URL, else its path; results with neither are left out.
    virtual std::vector<std::string> resultURLs() const = 0;

    // Any thread: the URLs that stand for installed applications, as items, in their order.
    virtual std::vector<LauncherApplicationItem>
    validatedApplicationItems(const std::vector<std::string>& urls) = 0;
};

} // namespace tarvello
