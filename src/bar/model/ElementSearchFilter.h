#pragma once

#include "keyboard/ElementSearchItem.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tarvello {

// The positions of the items a query finds, in item order, unranked. A blank query finds every
// item; otherwise an item is found when its title, subtitle and tags, joined by single spaces,
// contain the trimmed query whatever the case, under the current locale. Roles are not
// searched.
std::vector<std::size_t> filterElementSearchItems(const std::vector<ElementSearchItem>& items,
                                                  std::string_view query);

// What an item's chip says: its title, else its subtitle.
const std::string& elementSearchChipText(const ElementSearchItem& item);

} // namespace tarvello
