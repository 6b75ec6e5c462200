#pragma once

#include "platform/desktop/RecentDocumentList.h"

namespace tarvello::platform {

// The desktop's `recently-used.xbel` as the recent-documents list: its local files, most
// recently used first. A missing or damaged list reads as empty.
class LinuxRecentDocumentList final : public RecentDocumentList {
public:
    std::optional<std::vector<std::optional<std::string>>> items() override;
};

} // namespace tarvello::platform
