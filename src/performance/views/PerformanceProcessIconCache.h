#pragma once

#include "performance/sampling/PerformanceSnapshot.h"
#include "platform/desktop/RunningApplication.h"

#include <QCache>
#include <QIcon>
#include <QString>

#include <functional>
#include <vector>

namespace tarvello {

// The icons of the process rows, at most 48, keyed by the process's identity and the size.
// Entries are not refreshed when an application changes its icon; the detail view empties the
// cache when it resets. Main thread.
class PerformanceProcessIconCache final {
public:
    static constexpr int countLimit = 48;
    using RunningApplications = std::function<std::vector<platform::RunningApplicationPtr>()>;

    static PerformanceProcessIconCache& shared();

    // Without a reader no running application is consulted.
    void setRunningApplicationsReader(RunningApplications reader);

    QIcon icon(const PerformanceProcessSnapshot& process, double size);
    void removeAllObjects() { cache_.clear(); }
    int count() const { return static_cast<int>(cache_.count()); }
    bool contains(const QString& key) const { return cache_.contains(key); }

private:
    PerformanceProcessIconCache();

    QIcon resolveProcessIcon(const PerformanceProcessSnapshot& process) const;

    QCache<QString, QIcon> cache_;
    RunningApplications runningApplications_;
};

} // namespace tarvello
