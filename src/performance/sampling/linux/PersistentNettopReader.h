#pragma once

#include "performance/sampling/NettopOutputParser.h"
#include "platform/core/DispatchGroup.h"
#include "platform/core/DispatchQueue.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tarvello {

// Keeps one long-running per-process network tool under a pseudo-terminal while a client wants
// it, reads its output on a queue of its own and keeps the last complete block of per-process
// byte totals. A running read holds the reader; `stop` ends the child, and the reader's
// destruction stops it too, so the child never outlives the reader.
struct PersistentNettopCommand {
    std::string path = "/usr/bin/nettop";
    std::vector<std::string> arguments = {
        "nettop", "-P", "-c", "-s", "3", "-L", "0", "-x", "-n", "-J", "bytes_in,bytes_out"};
};

class PersistentNettopReader final : public std::enable_shared_from_this<PersistentNettopReader> {
public:
    using Command = PersistentNettopCommand;

    static constexpr const char* queueLabel = "co.morvane.Tarvello.persistent-nettop";
    static constexpr std::size_t readSize = 4096;
    // How long `stop` waits for the child to go before killing it.
    static constexpr double stopTimeout = 0.25;

    explicit PersistentNettopReader(Command command = Command());
    ~PersistentNettopReader();
    PersistentNettopReader(const PersistentNettopReader&) = delete;
    PersistentNettopReader& operator=(const PersistentNettopReader&) = delete;

    void setWantsRunning(bool wantsRunning);
    // Starts a child when one is wanted and none runs; returns at once.
    void startIfNeeded();
    // A copy of the last complete block.
    PerformanceProcessNetworkTable latestCountersByProcess() const;
    // Clears the wish and ends the child. Returns once the child has been reaped, except on the
    // reader's own queue, where it returns at once after signalling.
    void stop();

    // The running child, if any.
    std::optional<std::int32_t> childProcessIdentifier() const;

private:
    struct Session;

    void readLoop(const std::shared_ptr<Session>& session);
    bool assemble(const std::shared_ptr<Session>& session, std::string_view bytes);
    void cleanUp(const std::shared_ptr<Session>& session);

    const Command command_;
    platform::DispatchQueue readerQueue_;
    mutable std::mutex lock_;
    std::shared_ptr<Session> currentSession_;
    bool wantsRunning_ = false;
    NettopOutputParser parser_;
};

} // namespace tarvello
