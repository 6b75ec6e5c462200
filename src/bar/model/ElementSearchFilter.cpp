#include "bar/model/ElementSearchFilter.h"

#include "platform/text/CharacterSequence.h"
#include "platform/text/Folding.h"
#include "platform/text/Trimming.h"

namespace tarvello {

namespace {

std::string searchableText(const ElementSearchItem& item) {
    std::string joined = item.title + ' ' + item.subtitle;
    for (const auto& tag : item.metadata) {
        joined += ' ';
        joined += tag;
    }
    return joined;
}

} // namespace

std::vector<std::size_t> filterElementSearchItems(const std::vector<ElementSearchItem>& items,
                                                  std::string_view query) {
    using platform::FoldingOptions;
    auto trimmed = platform::trimmingWhitespaceAndNewlines(query);
    std::vector<std::size_t> found;
    if (trimmed.empty()) {
        for (std::size_t index = 0; index < items.size(); ++index) {
            found.push_back(index);
        }
        return found;
    }
    platform::CharacterSequence wanted(platform::folding(trimmed, FoldingOptions::caseInsensitive));
    for (std::size_t index = 0; index < items.size(); ++index) {
        auto text =
            platform::folding(searchableText(items[index]), FoldingOptions::caseInsensitive);
        if (platform::CharacterSequence(text).contains(wanted)) {
            found.push_back(index);
        }
    }
    return found;
}

const std::string& elementSearchChipText(const ElementSearchItem& item) {
    return item.title.empty() ? item.subtitle : item.title;
}

} // namespace tarvello
