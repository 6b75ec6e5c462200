#pragma once

#include "platform/desktop/MetadataItem.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tarvello::platform {

// A query of the metadata index: comparisons `attribute = "pattern"flags` (also `==`) joined by
// `&&` and `||` (which binds weaker), with parentheses. In a pattern `*` stands for any run of
// characters and `?` for one; a backslash makes the next character literal. Flags: `c` ignores
// case, `d` diacritics, `w` lets the pattern match from the start of any word instead of the whole
// value. `attribute == "*"` holds when the item has the attribute at all. Array values match when
// one element does; dates match only "*".
class MetadataPredicate final {
public:
    // None for text that is not such a query, or that nests deeper than 64 levels.
    static std::optional<MetadataPredicate> parse(std::string_view text);

    bool matches(const MetadataItem& item) const;

    struct Comparison;
    struct Junction;
    using Node = std::variant<std::shared_ptr<const Comparison>, std::shared_ptr<const Junction>>;

private:
    explicit MetadataPredicate(Node root) : root_(std::move(root)) {}

    Node root_;
};

} // namespace tarvello::platform
