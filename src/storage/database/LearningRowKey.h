#pragma once

#include "storage/LocalDataKey.h"

#include <optional>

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

} // namespace tarvello
