#pragma once

#include "platform/desktop/Pasteboard.h"

#include <cstdint>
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

// The MIME types pasteboardItemsFromMime reads, a list for each kind of content (URLs, text,
// rich text, image), each in the order it prefers them: of each kind only the first offered
// type is read.
const std::vector<std::vector<std::string>>& pasteboardMimeTypeChoices();

// The most bytes read of an offer under this MIME type: what its readers keep of it, with a
// margin. A larger offer is dropped, not read.
std::int64_t maximumMimeOfferBytes(const std::string& mimeType);

} // namespace tarvello::platform
