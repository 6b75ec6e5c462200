#pragma once

#include "storage/LocalDataKey.h"
#include "storage/ProtectedValues.h"

#include <optional>
#include <string>

namespace tarvello {

// The local data key for one pass over learning rows: read at most once, when the first row
// needs it, and never created.
class LearningRowKey final {
public:
    const LocalDataKey* get() {
        if (!loaded_) {
            loaded_ = true;
            key_ = loadLocalDataKey(false);
        }
        return key_ ? &*key_ : nullptr;
    }
    // A row needed the key and it could not be loaded.
    bool wasMissing() const { return loaded_ && !key_; }

private:
    bool loaded_ = false;
    std::optional<LocalDataKey> key_;
};

// The stored value opens under the context to a non-empty text whose token is the stored one.
inline bool opensToToken(const std::optional<std::string>& token,
                         const std::optional<std::string>& ciphertext, const char* context,
                         const LocalDataKey& key) {
    if (!token || !ciphertext) {
        return false;
    }
    auto value = openProtectedValue(*ciphertext, context, key);
    return value && !value->empty() && protectedToken(*value, context, key) == *token;
}

} // namespace tarvello
