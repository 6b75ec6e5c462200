#pragma once

#include "platform/core/ServiceSlot.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>

namespace tarvello::platform {

// The system's secure random source, replaceable for tests.
class SecureRandom {
public:
    virtual ~SecureRandom() = default;

    // Fills the whole buffer; 0 on success, else a non-zero status and the buffer is not to be
    // used.
    virtual std::int32_t copyBytes(std::span<std::uint8_t> buffer) = 0;

    static SecureRandom& current();
    static ServiceSlot<SecureRandom>& serviceSlot();
};

class SystemSecureRandom final : public SecureRandom {
public:
    std::int32_t copyBytes(std::span<std::uint8_t> buffer) override;
};

// Predictable bytes for tests: a running counter (0, 1, 2, ... 255, 0, ...), or a failure.
class FakeSecureRandom final : public SecureRandom {
public:
    static constexpr std::int32_t failureStatus = -1;

    std::int32_t copyBytes(std::span<std::uint8_t> buffer) override;

    void setFailing(bool failing);
    int callCount() const;

private:
    mutable std::mutex mutex_;
    std::uint8_t next_ = 0;
    bool failing_ = false;
    int calls_ = 0;
};

} // namespace tarvello::platform
