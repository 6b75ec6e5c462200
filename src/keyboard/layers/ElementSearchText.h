#pragma once

#include "keyboard/layers/HintElement.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvello {

// The word a search result shows for an element's role ("Button", "Text", "Widget").
std::string elementRoleWord(std::string_view role);
// The result's tags: "No label" when it has none, its source, and what choosing it does.
std::vector<std::string> elementSearchMetadata(const HintElement& element, bool hasLabel);

// Blocking (ax-query queue). The first non-blank of the element's title, description, help,
// placeholder and value, trimmed and cut to 160 characters.
std::optional<std::string> elementLabelText(const platform::AXElement& element);
// Up to three texts of its descendants joined by spaces; at most 24 descendants read, three
// levels deep.
std::optional<std::string> descendantLabelText(const platform::AXElement& element, int depth,
                                               int& visited);

// Trimmed of white space and new lines.
std::string_view trimmedText(std::string_view text);
// Trimmed, then cut to its first 160 characters.
std::string trimmedLabelText(std::string_view text);

} // namespace tarvello
