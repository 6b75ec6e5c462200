#pragma once

#include "platform/fs/URL.h"
#include "platform/text/UUID.h"

#include <optional>
#include <string>

namespace tarvello {

// What the Quick Look panel shows for one item: a file (its own, or a preview copy) or a link.
struct StashQuickLookPreviewContent {
    enum class Kind { quickLook, web };

    Kind kind = Kind::quickLook;
    platform::URL url;

    bool operator==(const StashQuickLookPreviewContent&) const = default;
};

struct StashQuickLookPreview {
    platform::UUID itemID;
    std::string title; // the panel's title
    StashQuickLookPreviewContent content;
    // What the panel shows in place of a file the toolkit cannot read (rich text shows its plain
    // text; the file stays as it is for opening).
    std::optional<std::string> shownText;

    bool operator==(const StashQuickLookPreview&) const = default;
};

} // namespace tarvello
