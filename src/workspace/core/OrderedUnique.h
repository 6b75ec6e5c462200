#pragma once

#include <algorithm>
#include <vector>

namespace tarvello {

// The values without repeats, each at its first place.
template <class T>
std::vector<T> orderedUnique(const std::vector<T>& values) {
    std::vector<T> unique;
    for (const auto& value : values) {
        if (std::find(unique.begin(), unique.end(), value) == unique.end()) {
            unique.push_back(value);
        }
    }
    return unique;
}

} // namespace tarvello
