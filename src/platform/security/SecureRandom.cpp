#include "platform/security/SecureRandom.h"

#include <openssl/rand.h>

#include <climits>

namespace tarvello::platform {

SecureRandom& SecureRandom::current() {
    return serviceSlot().get();
}

ServiceSlot<SecureRandom>& SecureRandom::serviceSlot() {
    static ServiceSlot<SecureRandom> instance(
        [] { return std::make_shared<SystemSecureRandom>(); });
    return instance;
}

std::int32_t SystemSecureRandom::copyBytes(std::span<std::uint8_t> buffer) {
    if (buffer.size() > static_cast<std::size_t>(INT_MAX)) {
        return -1;
    }
    return RAND_bytes(buffer.data(), static_cast<int>(buffer.size())) == 1 ? 0 : -1;
}

std::int32_t FakeSecureRandom::copyBytes(std::span<std::uint8_t> buffer) {
    std::lock_guard lock(mutex_);
    ++calls_;
    if (failing_) {
        return failureStatus;
    }
    for (auto& byte : buffer) {
        byte = next_++;
    }
    return 0;
}

void FakeSecureRandom::setFailing(bool failing) {
    std::lock_guard lock(mutex_);
    failing_ = failing;
}

int FakeSecureRandom::callCount() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

} // namespace tarvello::platform
