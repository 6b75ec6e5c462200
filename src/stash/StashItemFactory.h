#pragma once

#include "platform/desktop/Pasteboard.h"
#include "stash/StashItem.h"

#include <optional>
#include <string_view>
#include <vector>

namespace tarvello {

namespace StashItemLimits {
inline constexpr std::size_t maximumItems = 24;
inline constexpr std::int64_t maximumBytes = 67'108'864;
inline constexpr std::int64_t maximumImageBytes = 20'971'520;
inline constexpr std::int64_t maximumRichTextBytes = 4'194'304;
inline constexpr std::size_t maximumTextCharacters = 8'192;
inline constexpr int maximumTitleCharacters = 160;
inline constexpr std::size_t codeFontSearchBytes = 2'048;
inline constexpr int thumbnailPixelSize = 128;
} // namespace StashItemLimits

// The items of whatever is on a pasteboard, in its order: files, web links, images, code, rich
// and plain text, at most 24 and 64 MiB of content. Nothing usable gives an empty list. With
// `usesGenericFileIcons`, files show a plain document symbol instead of their own icons.
// Main thread.
std::vector<StashItem> makeStashItemsFromPasteboard(const platform::Pasteboard& pasteboard,
                                                    bool resolvesSourceApplication,
                                                    bool usesGenericFileIcons);

// The applications whose text is always code, by bundle identifier in any letter case.
bool isCodeEditorBundleIdentifier(const std::optional<std::string>& bundleIdentifier);

} // namespace tarvello
