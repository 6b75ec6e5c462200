#pragma once

#include "platform/core/ServiceSlot.h"

#include "platform/core/WorkItem.h"
#include "workspace/core/Space.h"
#include "workspace/core/SpaceWindow.h"
#include "workspace/core/SpaceWindowOrderMemory.h"
#include "workspace/core/SpacesSnapshot.h"
#include "workspace/core/WindowOrderRecovery.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace tarvello {

// The table of Mission Control Spaces and what each remembers of its windows. Main thread only.
class Spaces final : public std::enable_shared_from_this<Spaces> {
public:
    // A focused window counts as its Space's last-accessed window once it stays focused this long.
    static constexpr double focusRecencyValidationDelay = 0.12;

    std::map<std::uint64_t, SpacePtr> storage;
    std::optional<std::uint64_t> currentSpaceID;
    // Raised before every refresh; results of older generations are dropped.
    std::int64_t refreshGeneration = 0;
    std::int64_t focusRecencyValidationGeneration = 0;
    platform::WorkItemPtr pendingFocusRecencyValidationWorkItem;
    SpaceWindowOrderMemory rememberedWindowOrderMemory;
    // Set once a display's Space snapshot has bound a stable identifier; from then on every
    // snapshot's current Space must have one.
    bool hasObservedStableSpaceIdentifiers = false;

    // The stored Space with this identifier, made (not current, nothing recorded) when missing.
    SpacePtr spaceForID(std::uint64_t spaceID);

    // Reads every Space off the main thread and applies the reading unless a later refresh (or
    // a display change) overtook it. Does nothing while displays settle.
    void refresh();
    void deliverSnapshot(const std::optional<WindowOrderRecoveryActivityToken>& token,
                         std::int64_t generation, const SpacesSnapshot& snapshot);
    // Posts one model change when the table or the current Space changed.
    void applySnapshot(const SpacesSnapshot& snapshot);

    // The bar's window order of a Space; not kept while displays settle.
    void recordRememberedWindowOrder(const std::vector<std::uint32_t>& order,
                                     std::uint64_t spaceID);

    // Records the window as its Space's last-accessed window after it stayed focused on one
    // current Space for a moment; replaces a validation still pending.
    void scheduleFocusRecencyValidation(const std::shared_ptr<SpaceWindow>& window);
    void cancelFocusRecencyValidation();
    void recordLastAccessedWindow(const SpaceWindow& window,
                                  const std::vector<std::uint64_t>& spaceIDs);
    // Every Space forgets these windows.
    void clearLastAccessedWindows(const std::set<std::uint32_t>& windowIDs);

    static Spaces& shared();
    static platform::ServiceSlot<Spaces>& serviceSlot();

private:
    struct FocusRecencyReading {
        std::optional<std::uint64_t> currentSpaceID; // none when the two readings disagree
        std::vector<std::uint64_t> windowSpaceIDs;
    };

    void validateFocusRecency(std::int64_t generation, std::weak_ptr<SpaceWindow> window,
                              std::uint32_t windowID, std::uint32_t displayID);
    void finishFocusRecencyValidation(std::int64_t generation,
                                      const std::weak_ptr<SpaceWindow>& window,
                                      std::uint32_t displayID, const FocusRecencyReading& reading);
    static FocusRecencyReading readFocusRecencySpaces(std::uint32_t windowID,
                                                      std::uint32_t displayID);
};

} // namespace tarvello
