// The Dock click registry driven by any sequence of tap and main-thread operations, with any
// event fields: a proof hands out its token at most once, a receipt never goes back to being
// available, and no wrap-to-one counter returns to 0.

#include "FuzzSupport.h"
#include "docklauncher/DockLauncherClickInterceptRegistry.h"

#include <cmath>
#include <limits>
#include <set>
#include <utility>

using namespace tarvello;
using tarvello::fuzz::require;

namespace {

using Registry = DockLauncherClickInterceptRegistry;

class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return offset_ >= size_; }
    std::uint8_t byte() { return offset_ < size_ ? data_[offset_++] : 0; }
    bool flag() { return byte() & 1; }
    // Mostly points on or near the tile, sometimes far off or not a number.
    double coordinate(double base) {
        switch (byte() % 8) {
        case 0:
            return std::numeric_limits<double>::quiet_NaN();
        case 1:
            return std::numeric_limits<double>::infinity();
        case 2:
            return -1e9;
        default:
            return base + static_cast<double>(static_cast<std::int8_t>(byte())) / 8;
        }
    }
    platform::DesktopPoint point() { return {coordinate(120), coordinate(920)}; }
    std::optional<platform::DesktopRect> rect() {
        switch (byte() % 4) {
        case 0:
            return std::nullopt;
        case 1:
            return platform::DesktopRect{0, 0, 0, 0};
        default:
            return platform::DesktopRect{coordinate(100), coordinate(900), coordinate(50),
                                         coordinate(50)};
        }
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t offset_ = 0;
};

constexpr std::int32_t dockProcess = 77;
constexpr std::int32_t ownProcess = 10;

DockMouseEvent mouseEvent(Reader& in, std::uint64_t now, bool isRelease) {
    DockMouseEvent event;
    if (in.flag()) {
        event.windowNumbers.insert(in.byte() % 8);
    }
    const auto target = in.byte() % 4;
    if (target == 0) {
        event.targetProcessIdentifier = dockProcess;
    } else if (target == 1) {
        event.targetProcessIdentifier = static_cast<std::int32_t>(in.byte()) - 128;
    }
    event.ownProcessIdentifier = ownProcess;
    event.modifiersHeld = in.byte() % 8 == 0;
    event.mouseEventNumber = static_cast<std::int64_t>(in.byte() % 6) - 1;
    event.timestamp = now;
    event.location = in.point();
    event.isRelease = isRelease;
    return event;
}

struct Invariants {
    std::set<std::pair<std::uint64_t, std::uint64_t>> emitted;
    std::set<std::pair<std::uint64_t, std::uint64_t>> handedOver;
    Registry::Generations last;

    void token(const std::optional<DockLauncherPassThroughCloseValidationToken>& token) {
        if (token) {
            require(
                emitted.insert({token->eventTapLifecycleGeneration, token->cycleIdentifier}).second,
                "a proof hands out its token once");
        }
    }
    void check(const Registry& registry) {
        const auto now = registry.generations();
        auto stays = [](std::uint64_t before, std::uint64_t after) {
            return before == 0 || after != 0;
        };
        require(stays(last.physicalMouseDownSequence, now.physicalMouseDownSequence) &&
                    stays(last.snapshotLifecycleGeneration, now.snapshotLifecycleGeneration) &&
                    stays(last.eventTapLifecycleGeneration, now.eventTapLifecycleGeneration) &&
                    stays(last.frontmostGeneration, now.frontmostGeneration) &&
                    stays(last.visibleLauncherDockToggleGeneration,
                          now.visibleLauncherDockToggleGeneration) &&
                    stays(last.focusedSettingsGeneration, now.focusedSettingsGeneration),
                "no counter goes back to 0");
        last = now;
        if (auto receipt = registry.validatedReceipt()) {
            const std::pair identity{receipt->token.eventTapLifecycleGeneration,
                                     receipt->token.cycleIdentifier};
            if (receipt->nativeReopenOwnership != DockLauncherNativeReopenOwnership::available) {
                handedOver.insert(identity);
            } else {
                require(!handedOver.count(identity), "a handed-over receipt stays handed over");
            }
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Reader in(data, size);
    Registry registry;
    if (in.flag()) {
        // Every counter next to its largest value, so the run crosses the wrap.
        const auto nearEnd = std::numeric_limits<std::uint64_t>::max() - 2;
        registry.setGenerationsForTesting(
            {nearEnd, nearEnd, nearEnd, nearEnd, nearEnd, nearEnd, nearEnd});
    }
    Invariants invariants;
    invariants.last = registry.generations();
    std::uint64_t now = 1'000'000'000;
    std::optional<DockLauncherPassThroughCloseValidationRequest> request;
    std::optional<DockLauncherPassThroughOutsideDismissalDeferralToken> deferral;
    std::optional<DockLauncherPassThroughCloseValidationToken> token;
    for (int step = 0; step < 512 && !in.empty(); ++step) {
        now += static_cast<std::uint64_t>(in.byte()) * 4'000'000;
        switch (in.byte() % 22) {
        case 0: {
            auto claim = registry.claimMouseDown(mouseEvent(in, now, false));
            if (claim.request) {
                request = claim.request;
                registry.validatePassThroughVisibleClose(*request);
            }
            break;
        }
        case 1:
        case 2: {
            auto step = registry.advancePassThroughCycle(mouseEvent(in, now, in.flag()));
            invariants.token(step.token);
            token = step.token ? step.token : token;
            break;
        }
        case 3:
            registry.advanceOwnedCycle(mouseEvent(in, now, in.flag()));
            break;
        case 4:
            if (request) {
                auto proven =
                    registry.completePassThroughVisibleCloseValidation(*request, in.rect(), now);
                invariants.token(proven);
                token = proven ? proven : token;
            }
            break;
        case 5:
            registry.hitTestDock(in.point());
            break;
        case 6:
            registry.markMotionRefreshNeeded(in.flag() ? std::optional(dockProcess) : std::nullopt);
            break;
        case 7:
            registry.requestMotionRefresh(in.flag(), now);
            break;
        case 8:
            registry.updateVisibleLauncherDockToggle(in.flag(), in.rect());
            break;
        case 9:
            registry.updateFrontmostProcessIdentifier(
                in.flag() ? std::optional<std::int32_t>(in.byte() % 3 + 9) : std::nullopt);
            break;
        case 10: {
            const bool followsPointer = in.flag();
            const auto generations = registry.generations();
            registry.withLock([&](Registry::Locked& locked) {
                if (locked.canPublishSnapshot(generations.snapshotLifecycleGeneration, false)) {
                    locked.publishSnapshot({generations.physicalMouseDownSequence,
                                            {100, 900, 50, 50},
                                            {80, 880, 90, 90},
                                            dockProcess,
                                            {5},
                                            0,
                                            followsPointer});
                }
            });
            break;
        }
        case 11:
            registry.withLock([](Registry::Locked& locked) { locked.invalidateSnapshot(); });
            break;
        case 12:
            registry.resetForEventTapLifecycle();
            break;
        case 13:
            registry.invalidateForEventTapInterruption();
            break;
        case 14:
            registry.revalidatePassThroughVisibleClose(in.flag(), now);
            break;
        case 15: {
            auto resolution = registry.resolveGlobalMouseEvent(
                static_cast<std::int64_t>(in.byte() % 6) - 1, now, in.point());
            deferral = resolution.deferral ? resolution.deferral : deferral;
            break;
        }
        case 16:
            if (deferral) {
                registry.resolveValidatedCloseReceipt(*deferral, now);
            }
            break;
        case 17:
            if (token) {
                registry.transferReceiptToMainActor(*token, now);
            }
            break;
        case 18:
            registry.consumeReceiptForNativeReopen(now);
            break;
        case 19:
            registry.finishMotionRefresh(in.byte());
            break;
        case 20:
            registry.updateFocusedSettingsWindowID(
                in.flag() ? std::optional<std::uint32_t>(in.byte()) : std::nullopt);
            break;
        default:
            registry.withLock(
                [&](Registry::Locked& locked) { locked.recordDockProcessIdentifier(dockProcess); });
            break;
        }
        invariants.check(registry);
    }
    return 0;
}
