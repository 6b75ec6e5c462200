#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarvello {

// The hover text of a sidebar row: the title only when the row cuts it short, then the detail
// on its own line; none when nothing is left to say.
std::optional<std::string> joinedDisplayLines(std::string_view title, std::string_view detail,
                                              bool isTitleTruncated);

} // namespace tarvello
