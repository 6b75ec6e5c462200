#pragma once

#include "platform/core/ServiceSlot.h"

#include <optional>
#include <string>
#include <vector>

namespace tarvello::platform {

// The desktop's shared list of recently used documents. Safe on any thread. Until the program
// installs one the list is empty.
class RecentDocumentList {
public:
    virtual ~RecentDocumentList() = default;

    // The items in list order, most recent first: each item's file path, none for an item that
    // names no reachable file; none when the list cannot be read at all.
    virtual std::optional<std::vector<std::optional<std::string>>> items() = 0;

    static RecentDocumentList& current();
    static ServiceSlot<RecentDocumentList>& serviceSlot();
};

} // namespace tarvello::platform
