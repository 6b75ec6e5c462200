#pragma once

#include "launcher/catalog/CanonicalPathResolver.h"
#include "launcher/catalog/LauncherApplicationItem.h"
#include "launcher/catalog/LauncherApplicationUsageRecord.h"
#include "launcher/catalog/StringViewHash.h"
#include "platform/core/ServiceSlot.h"

#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace tarvello {

// Learned usage by key: a canonical path where ranking hands it around, a stored key where the
// settings store answers it. Looked up by views too.
using LauncherApplicationUsageTable =
    std::unordered_map<std::string, LauncherApplicationUsageRecord, StringViewHash,
                       std::equal_to<>>;

// What ranking reads from the settings store: learned usage and the Dock's pinned applications.
// The settings store installs its implementation; until then nothing is learned or pinned.
// Ranking asks for keys and pins once per catalog snapshot and for the learned usage on every
// search, so that a keystroke reads nothing from the disk.
class LauncherApplicationUsageProvider {
public:
    virtual ~LauncherApplicationUsageProvider() = default;

    // Every learned usage record by its stored key. Answers from memory once read; the store
    // reads again after its usage changed, and a changed answer is a new table (callers compare
    // the pointers to see a change). Any thread.
    virtual std::shared_ptr<const LauncherApplicationUsageTable> learnedUsage() = 0;

    // The stored keys that count as usage of an installed application: by default its canonical
    // path alone. May read the bundle, through `paths`, which resolved the canonical path (one
    // resolver per thread); asked once per catalog snapshot, never while typing, from several
    // threads at once for a long list.
    virtual std::set<std::string> usageKeys(const LauncherApplicationItem& item,
                                            const std::string& canonicalPath,
                                            CanonicalPathResolver& paths);

    // Canonical paths of the applications pinned in the Dock. Safe to call from any thread; the
    // implementation guards and keeps its own cached set.
    virtual std::unordered_set<std::string> dockPinnedApplicationSelectionKeys() = 0;

    static LauncherApplicationUsageProvider& current();
    static std::shared_ptr<LauncherApplicationUsageProvider> currentPointer();
    static platform::ServiceSlot<LauncherApplicationUsageProvider>& serviceSlot();
};

} // namespace tarvello
