#pragma once

#include "keyboard/SequenceCounter.h"

#include <cstdint>

namespace tarvello {

// The Dock launcher's generations share the keyboard's rule: an advanced counter is never 0, so
// 0 keeps meaning "never advanced".
inline void advanceGeneration(std::uint64_t& generation) {
    generation = nextSequence(generation);
}

} // namespace tarvello
