#include "stash/StashDetailTab.h"

#include "keyboard/KeyShortcuts.h"

namespace tarvello {

std::string stashDetailCountText(StashDetailTab tab, std::size_t count) {
    bool characters = tab == StashDetailTab::notes;
    if (count == 1) {
        return characters ? "1 character" : "1 item";
    }
    return std::to_string(count) + (characters ? " characters" : " items");
}

std::optional<StashDetailTab> stashDetailTabForKey(std::uint16_t keyCode, std::uint64_t flags,
                                                   std::optional<std::string_view> characters,
                                                   StashDetailTab activeTab) {
    auto index = tabIndexForKeyEquivalent(keyCode, flags, characters, static_cast<int>(activeTab),
                                          stashDetailTabCount);
    if (!index) {
        return std::nullopt;
    }
    return static_cast<StashDetailTab>(*index);
}

} // namespace tarvello
