#pragma once

#include "platform/core/ProcessTable.h"

#include <map>
#include <mutex>
#include <set>
#include <utility>

namespace tarvello::platform {

// A scripted process table: processes with their start times and executables, processes that
// end right after they were listed, and the signals sent. Any thread.
class SimulatedProcessTable final : public ProcessTable {
public:
    struct Process {
        std::int32_t processIdentifier = 0;
        std::optional<ProcessStartTime> startTime;
        std::optional<std::string> executablePath;
    };

    void add(Process process);
    void remove(std::int32_t processIdentifier);
    // Who runs the process (none: it cannot be read); one without an owner set runs as user 0 in
    // session "".
    void setOwner(std::int32_t processIdentifier, std::optional<ProcessOwner> owner);
    // The process is listed once more and then gone, as if it ended between the listing and the
    // reading of its details.
    void endAfterNextListing(std::int32_t processIdentifier);
    std::vector<std::pair<std::int32_t, int>> sentSignals() const;
    // After `reads` more start-time reads of the identifier it names `replacement`, as when the
    // process ended and its identifier was reused between two reads.
    void replaceAfterStartTimeReads(std::int32_t processIdentifier, int reads, Process replacement);

    std::optional<std::vector<std::int32_t>> processIdentifiers() override;
    std::optional<ProcessStartTime> startTime(std::int32_t processIdentifier) override;
    std::optional<std::string> executablePath(std::int32_t processIdentifier) override;
    std::optional<ProcessOwner> owner(std::int32_t processIdentifier) override;
    // Records the signal; SIGKILL and SIGTERM end the process.
    bool sendSignal(std::int32_t processIdentifier, int signal) override;

private:
    mutable std::mutex mutex_;
    std::map<std::int32_t, Process> processes_;
    std::map<std::int32_t, std::optional<ProcessOwner>> owners_;
    std::set<std::int32_t> endingAfterListing_;
    std::map<std::int32_t, std::pair<int, Process>> replacements_;
    std::vector<std::pair<std::int32_t, int>> signals_;
};

} // namespace tarvello::platform
