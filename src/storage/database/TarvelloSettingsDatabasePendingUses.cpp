#include "storage/database/TarvelloSettingsDatabase.h"

namespace tarvello {

std::optional<TarvelloSettingsDatabase::WriteProblem>
TarvelloSettingsDatabase::writeProblem() const {
    std::lock_guard lock(writeProblemMutex_);
    return writeProblem_;
}

void TarvelloSettingsDatabase::setWriteProblem(std::optional<WriteProblem> problem) {
    std::lock_guard lock(writeProblemMutex_);
    writeProblem_ = std::move(problem);
}

// A use is learned whether or not the disk takes it now; memory holds a bounded number.
void TarvelloSettingsDatabase::keepUse(PendingUse use) {
    if (use.key.empty()) {
        return;
    }
    if (pendingUses_.size() >= maximumPendingUses) {
        pendingUses_.pop_front();
        if (!didLogDroppedUses_) {
            didLogDroppedUses_ = true;
            SettingsDatabaseConnection::log(
                "keeping only the last " + std::to_string(maximumPendingUses) +
                " uses in memory until " + databaseURL_.path() + " can be written");
        }
    }
    pendingUses_.push_back(std::move(use));
}

bool TarvelloSettingsDatabase::writeUse(const PendingUse& use) {
    switch (use.kind) {
    case PendingUse::Kind::launch:
        return applicationUsage_.record(use.key, use.date, true);
    case PendingUse::Kind::activation:
        return applicationUsage_.record(use.key, use.date, false);
    case PendingUse::Kind::menuCommand:
        return menuCommandUsage_.record(use.key, use.commandKey);
    }
    return false;
}

// In order, until the disk refuses one: that one and the rest wait for the next try. A use
// refused for any other reason is dropped, as it always was.
void TarvelloSettingsDatabase::writePendingUses() {
    if (pendingUses_.empty()) {
        return;
    }
    if (!prepareIfNeeded()) {
        if (!writeProblem()) {
            setWriteProblem(WriteProblem{
                databaseURL_.path(),
                connection_.diskFailureReason().value_or("the file cannot be opened")});
        }
        scheduleRetryOfPendingUses();
        return;
    }
    if (!canWriteProtectedLearningData()) {
        pendingUses_.clear();
        return;
    }
    std::size_t written = 0;
    while (!pendingUses_.empty()) {
        if (!writeUse(pendingUses_.front())) {
            if (auto reason = connection_.diskFailureReason()) {
                setWriteProblem(WriteProblem{databaseURL_.path(), *reason});
                scheduleRetryOfPendingUses();
                return;
            }
        } else {
            ++written;
        }
        pendingUses_.pop_front();
    }
    if (writeProblem()) {
        setWriteProblem(std::nullopt);
        connection_.forgetLoggedCauses();
        didLogDroppedUses_ = false;
        SettingsDatabaseConnection::log(
            databaseURL_.path() + " can be written again: " + std::to_string(written) +
            (written == 1 ? " use" : " uses") + " kept meanwhile saved");
    }
}

void TarvelloSettingsDatabase::scheduleRetryOfPendingUses() {
    if (isPendingUseRetryScheduled_) {
        return;
    }
    isPendingUseRetryScheduled_ = true;
    std::weak_ptr<TarvelloSettingsDatabase> weak = weak_from_this();
    queue_.asyncAfter(pendingUseRetryInterval, [weak] {
        if (auto database = weak.lock()) {
            database->isPendingUseRetryScheduled_ = false;
            database->writePendingUses();
        }
    });
}

} // namespace tarvello
