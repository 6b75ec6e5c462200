#include "shell/SimulatedSoftwareUpdater.h"

namespace tarvello {

SoftwareUpdaterFactory SimulatedSoftwareUpdater::factory() {
    return [](std::weak_ptr<SoftwareUpdaterDelegate> delegate) {
        return std::make_shared<SimulatedSoftwareUpdater>(std::move(delegate));
    };
}

void SimulatedSoftwareUpdater::checkForUpdates() {
    ++checks_;
    auto delegate = delegate_.lock();
    if (delegate && offered_) {
        delegate->standardUserDriverWillHandleShowingUpdate(true, *offered_,
                                                            SoftwareUpdateCheck::userInitiated);
    }
}

void SimulatedSoftwareUpdater::runScheduledCheck(bool immediateFocus) {
    auto delegate = delegate_.lock();
    if (!delegate || !offered_) {
        return;
    }
    bool gentle = delegate->supportsGentleScheduledUpdateReminders();
    bool handles = !gentle || delegate->standardUserDriverShouldHandleShowingScheduledUpdate(
                                  *offered_, immediateFocus);
    delegate->standardUserDriverWillHandleShowingUpdate(handles, *offered_,
                                                        SoftwareUpdateCheck::scheduled);
}

void SimulatedSoftwareUpdater::receiveUserAttention() {
    auto delegate = delegate_.lock();
    if (delegate && offered_) {
        delegate->standardUserDriverDidReceiveUserAttention(*offered_);
    }
}

void SimulatedSoftwareUpdater::finishUpdateSession() {
    if (auto delegate = delegate_.lock()) {
        delegate->standardUserDriverWillFinishUpdateSession();
    }
}

} // namespace tarvello
