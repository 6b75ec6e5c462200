#pragma once

#include <set>
#include <string>
#include <string_view>

namespace tarvello {

// The role and action vocabulary of the hint scan and actions, each set built once.
using HintNameSet = std::set<std::string, std::less<>>;

const HintNameSet& hintStructuralRoles();
const HintNameSet& hintWindowButtonSubroles();
const HintNameSet& hintAlwaysHintRoles(); // rows and value controls
const HintNameSet& hintPressLikeActions();
const HintNameSet& hintWebControlRoles();
const HintNameSet& hintLimitedProfileRoles();
const HintNameSet& hintContainerRoles();
// Focused instead of pressed.
const HintNameSet& hintFocusRoles();
// Clicked instead of pressed through accessibility.
const HintNameSet& hintClickPreferredRoles();

inline bool contains(const HintNameSet& set, std::string_view name) {
    return set.find(name) != set.end();
}

} // namespace tarvello
