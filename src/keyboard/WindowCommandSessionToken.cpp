#include "keyboard/WindowCommandSessionToken.h"

#include "keyboard/SequenceCounter.h"

namespace tarvello {

namespace {

bool isCurrentLocked(const WindowCommandSessionToken::Fields& fields, std::uint64_t generation) {
    return !fields.isCancelled && fields.activeWindowLayerGeneration == generation;
}

} // namespace

void WindowCommandSessionToken::cancel() {
    withLock([](Fields& fields) { fields.isCancelled = true; });
}

bool WindowCommandSessionToken::isCancelled() {
    return withLock([](Fields& fields) { return fields.isCancelled; });
}

std::optional<std::uint64_t> WindowCommandSessionToken::openWindowLayerGeneration() {
    return withLock([](Fields& fields) -> std::optional<std::uint64_t> {
        if (fields.isCancelled) {
            return std::nullopt;
        }
        fields.nextWindowLayerGeneration = nextSequence(fields.nextWindowLayerGeneration);
        fields.activeWindowLayerGeneration = fields.nextWindowLayerGeneration;
        return fields.nextWindowLayerGeneration;
    });
}

void WindowCommandSessionToken::closeWindowLayerGeneration(std::uint64_t generation) {
    withLock([generation](Fields& fields) {
        if (fields.activeWindowLayerGeneration == generation) {
            fields.activeWindowLayerGeneration.reset();
        }
    });
}

bool WindowCommandSessionToken::isCurrent(std::uint64_t generation) {
    return withLock([generation](Fields& fields) { return isCurrentLocked(fields, generation); });
}

bool WindowCommandSessionToken::markPrepared(const WindowCommandEnhancedAccessibilityLease& lease,
                                             std::uint64_t generation) {
    return withLock([&](Fields& fields) {
        if (!isCurrentLocked(fields, generation)) {
            return false;
        }
        fields.enhancedAccessibilityLeases[generation] = lease;
        fields.preparedWindowLayerGenerations.insert(generation);
        fields.failedWindowLayerGenerations.erase(generation);
        return true;
    });
}

void WindowCommandSessionToken::markFailed(std::uint64_t generation) {
    withLock([generation](Fields& fields) {
        if (isCurrentLocked(fields, generation)) {
            fields.failedWindowLayerGenerations.insert(generation);
        }
    });
}

bool WindowCommandSessionToken::isPrepared(std::uint64_t generation) {
    return withLock([generation](Fields& fields) {
        return isCurrentLocked(fields, generation) &&
               fields.preparedWindowLayerGenerations.count(generation) &&
               !fields.failedWindowLayerGenerations.count(generation);
    });
}

} // namespace tarvello
