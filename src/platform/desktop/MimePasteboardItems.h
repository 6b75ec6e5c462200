#pragma once

#include "platform/desktop/Pasteboard.h"

#include <optional>
#include <string>
#include <vector>

namespace tarvello::platform {

// One representation of clipboard or drop data as the toolkit offers it.
struct MimeRepresentation {
    std::string mimeType;
    std::string bytes;
};

// The pasteboard items of MIME data: each entry of "text/uri-list" is one item (a file URL, or
// a link with its text); plain text, RTF and a TIFF or else PNG image go with the first item,
// or make one item when there is no URL. Other types are ignored.
std::vector<PasteboardItem> pasteboardItemsFromMime(const std::vector<MimeRepresentation>& offered);

// The MIME type under which a write of this pasteboard type goes to the toolkit; none for a
// type it has none for.
std::optional<std::string> mimeTypeForPasteboardType(const std::string& type);

// The MIME types pasteboardItemsFromMime reads, in the order it prefers them.
const std::vector<std::string>& pasteboardMimeTypes();

} // namespace tarvello::platform
