#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace tarvello::platform {

// A handle to one user-interface element of a process. Two handles are equal when they name the
// same element, however they were obtained. A handle also carries its own messaging timeout,
// shared by its copies but not by equal handles obtained separately.
class AXElement {
public:
    AXElement() = default;
    AXElement(int processIdentifier, std::uint64_t token)
        : instance_(std::make_shared<Instance>(processIdentifier, token)) {}

    bool isNull() const { return !instance_; }
    explicit operator bool() const { return !isNull(); }

    int processIdentifier() const { return instance_ ? instance_->processIdentifier : 0; }
    // Identity of the element within the desktop that made it.
    std::uint64_t token() const { return instance_ ? instance_->token : 0; }

    // Seconds; 0 means the desktop's default.
    double messagingTimeout() const {
        return instance_ ? instance_->messagingTimeout.load(std::memory_order_relaxed) : 0;
    }

    bool operator==(const AXElement& other) const {
        return processIdentifier() == other.processIdentifier() && token() == other.token() &&
               isNull() == other.isNull();
    }

private:
    friend class Accessibility;

    struct Instance {
        Instance(int pid, std::uint64_t elementToken)
            : processIdentifier(pid), token(elementToken) {}
        const int processIdentifier;
        const std::uint64_t token;
        std::atomic<double> messagingTimeout{0};
    };

    std::shared_ptr<Instance> instance_;
};

struct AXElementHash {
    std::size_t operator()(const AXElement& element) const {
        return std::hash<std::uint64_t>()(element.token()) ^
               (std::hash<int>()(element.processIdentifier()) << 1);
    }
};

} // namespace tarvello::platform
