#pragma once

#include <algorithm>
#include <cstddef>
#include <map>
#include <optional>
#include <vector>

namespace tarvello {

// A map that keeps at most `maximumCount` values and forgets the least recently touched keys.
// A key is touched when it is written and when a read finds it. Every operation costs time in
// proportion to the number of keys, which stays small.
template <class Key, class Value>
class BoundedRecencyMap {
public:
    explicit BoundedRecencyMap(std::size_t maximumCount) : maximumCount_(maximumCount) {}

    std::size_t maximumCount() const { return maximumCount_; }
    const std::map<Key, Value>& valuesByKey() const { return valuesByKey_; }
    // Least recently touched first.
    const std::vector<Key>& keysByRecency() const { return keysByRecency_; }

    std::optional<Value> value(const Key& key) {
        auto found = valuesByKey_.find(key);
        if (found == valuesByKey_.end()) {
            return std::nullopt;
        }
        touch(key);
        return found->second;
    }

    void setValue(Value value, const Key& key) {
        valuesByKey_.insert_or_assign(key, std::move(value));
        touch(key);
        while (valuesByKey_.size() > maximumCount_ && !keysByRecency_.empty()) {
            auto oldest = keysByRecency_.front();
            keysByRecency_.erase(keysByRecency_.begin());
            valuesByKey_.erase(oldest);
        }
    }

    // Whether there was a value to remove.
    bool removeValue(const Key& key) {
        if (valuesByKey_.erase(key) == 0) {
            return false;
        }
        std::erase(keysByRecency_, key);
        return true;
    }

    void touch(const Key& key) {
        std::erase(keysByRecency_, key);
        keysByRecency_.push_back(key);
    }

private:
    std::size_t maximumCount_;
    std::map<Key, Value> valuesByKey_;
    std::vector<Key> keysByRecency_;
};

} // namespace tarvello
