#pragma once

#include "platform/desktop/MetadataItem.h"

#include <cstdint>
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
    // Word starts (`wordStartBit`) of which an item's display or file name must hold one to
    // match; 0 when the query asks for none. Lets a scan pass over most items at once.
    std::uint64_t requiredNameWordStarts() const { return requiredNameWordStarts_; }

    struct Comparison;
    struct Junction;
    using Node = std::variant<std::shared_ptr<const Comparison>, std::shared_ptr<const Junction>>;

private:
    explicit MetadataPredicate(Node root);

    Node root_;
    std::uint64_t requiredNameWordStarts_ = 0;
};

} // namespace tarvello::platform
