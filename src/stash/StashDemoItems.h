#pragma once

#include "stash/StashItem.h"

#include <optional>
#include <string>
#include <vector>

namespace tarvello {

// The Stash items shown in demo mode, each with a fresh identifier: a picture from the run's
// demo content folder (only when there is one), a link to the program's site and two notes.
std::vector<StashItem> makeDemoStashItems(const std::optional<std::string>& contentFolder);

} // namespace tarvello
