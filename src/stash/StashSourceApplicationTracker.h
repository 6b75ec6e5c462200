#pragma once

#include "platform/core/NotificationCenter.h"
#include "platform/core/ServiceSlot.h"
#include "platform/desktop/Pasteboard.h"
#include "stash/StashItem.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

namespace tarvello {

// Remembers which application put which contents on the general pasteboard, and the last
// application in front that was not this program. Main thread.
class StashSourceApplicationTracker final
    : public std::enable_shared_from_this<StashSourceApplicationTracker> {
    struct Passkey {};

public:
    static constexpr std::size_t maximumCreditsBeforePruning = 8;

    // Reads the frontmost application and starts following activations of the desktop's
    // workspace.
    static std::shared_ptr<StashSourceApplicationTracker> make();
    explicit StashSourceApplicationTracker(Passkey) {}

    static StashSourceApplicationTracker& shared();
    static platform::ServiceSlot<StashSourceApplicationTracker>& serviceSlot();

    // The application to credit for what is on the pasteboard now: the one whose window holds
    // the general pasteboard's contents where the pasteboard tells, else (and for drag
    // pasteboards) the current outside application.
    std::optional<StashSourceApplication>
    sourceApplicationForPasteboard(const platform::Pasteboard& pasteboard);
    // Credits the general pasteboard's current contents to `source` (a paste of a Stash item
    // keeps the item's origin).
    void recordSourceApplication(const std::optional<StashSourceApplication>& source,
                                 const platform::Pasteboard& pasteboard);

    const std::map<std::int64_t, StashSourceApplication>&
    sourceByGeneralPasteboardChangeCount() const {
        return sourceByGeneralPasteboardChangeCount_;
    }
    const std::optional<StashSourceApplication>& lastExternalApplication() const {
        return lastExternalApplication_;
    }

private:
    std::optional<StashSourceApplication> currentExternalApplication();
    void store(std::int64_t changeCount, const StashSourceApplication& source);

    std::map<std::int64_t, StashSourceApplication> sourceByGeneralPasteboardChangeCount_;
    std::optional<StashSourceApplication> lastExternalApplication_;
    platform::ObserverToken activationObserver_;
};

} // namespace tarvello
