#include "performance/sampling/linux/PersistentNettopReader.h"

#include "platform/linux/PseudoTerminal.h"

#include <csignal>

namespace tarvello {

namespace {

// Set while a reader's queue runs its work: a stop there must not wait for the clean-up that
// the same queue has yet to run.
thread_local bool onReaderQueue = false;

struct ReaderQueueMark {
    ReaderQueueMark() { onReaderQueue = true; }
    ~ReaderQueueMark() { onReaderQueue = false; }
};

constexpr int reapAttempts = 25;
constexpr std::uint32_t reapIntervalMicroseconds = 10000;

// SIGTERM, a quarter of a second of polite waiting, then SIGKILL and a wait that blocks.
void reap(std::int32_t child) {
    platform::signalProcess(child, SIGTERM);
    for (int attempt = 0; attempt < reapAttempts; ++attempt) {
        auto wait = platform::waitForChild(child, /*blocking=*/false);
        if (wait == platform::ChildWait::reaped || wait == platform::ChildWait::gone) {
            return;
        }
        platform::sleepMicroseconds(reapIntervalMicroseconds);
    }
    platform::signalProcess(child, SIGKILL);
    while (platform::waitForChild(child, /*blocking=*/true) == platform::ChildWait::interrupted) {
    }
}

} // namespace

struct PersistentNettopReader::Session {
    std::int32_t processIdentifier = 0;
    int fileDescriptor = -1;
    platform::DispatchGroup completion;
    bool stopRequested = false;
    bool terminationSignalSent = false;
    bool cleanupStarted = false;
};

PersistentNettopReader::PersistentNettopReader(Command command)
    : command_(std::move(command)), readerQueue_(queueLabel, platform::DispatchQueue::Kind::serial,
                                                 platform::QualityOfService::utility) {}

PersistentNettopReader::~PersistentNettopReader() {
    stop();
}

void PersistentNettopReader::setWantsRunning(bool wantsRunning) {
    std::lock_guard lock(lock_);
    wantsRunning_ = wantsRunning;
}

PerformanceProcessNetworkTable PersistentNettopReader::latestCountersByProcess() const {
    std::lock_guard lock(lock_);
    return parser_.latestCountersByProcess();
}

std::optional<std::int32_t> PersistentNettopReader::childProcessIdentifier() const {
    std::lock_guard lock(lock_);
    if (!currentSession_) {
        return std::nullopt;
    }
    return currentSession_->processIdentifier;
}

void PersistentNettopReader::startIfNeeded() {
    std::shared_ptr<Session> session;
    {
        std::lock_guard lock(lock_);
        if (!wantsRunning_ || currentSession_) {
            return;
        }
        auto child = platform::startInPseudoTerminal(command_.path, command_.arguments);
        if (!child) {
            return; // the next sample asks again
        }
        session = std::make_shared<Session>();
        session->processIdentifier = child->processIdentifier;
        session->fileDescriptor = child->fileDescriptor;
        session->completion.enter();
        currentSession_ = session;
        parser_.reset();
    }
    readerQueue_.async([self = shared_from_this(), session]() mutable {
        ReaderQueueMark mark;
        self->readLoop(session);
        self->cleanUp(session);
        session.reset();
        // The last hold on the reader may go here; its stop then does not wait.
        self.reset();
    });
}

void PersistentNettopReader::readLoop(const std::shared_ptr<Session>& session) {
    char buffer[readSize];
    while (true) {
        {
            std::lock_guard lock(lock_);
            if (currentSession_ != session || session->stopRequested) {
                return;
            }
        }
        auto read = platform::readDescriptor(session->fileDescriptor, buffer, sizeof buffer);
        using Outcome = platform::DescriptorRead::Outcome;
        if (read.outcome == Outcome::interrupted) {
            continue;
        }
        if (read.outcome != Outcome::data ||
            !assemble(session, std::string_view(buffer, read.count))) {
            return;
        }
    }
}

bool PersistentNettopReader::assemble(const std::shared_ptr<Session>& session,
                                      std::string_view bytes) {
    std::lock_guard lock(lock_);
    if (currentSession_ != session || session->stopRequested) {
        return false;
    }
    return parser_.consume(bytes);
}

void PersistentNettopReader::cleanUp(const std::shared_ptr<Session>& session) {
    {
        std::lock_guard lock(lock_);
        session->cleanupStarted = true;
    }
    platform::closeDescriptor(session->fileDescriptor);
    reap(session->processIdentifier);

    std::unique_lock lock(lock_);
    if (currentSession_ != session) {
        lock.unlock();
        session->completion.leave();
        return;
    }
    bool restart = session->stopRequested && wantsRunning_;
    currentSession_.reset();
    parser_.reset();
    lock.unlock();
    session->completion.leave();
    // Asked for again while it was stopping.
    if (restart) {
        startIfNeeded();
    }
}

void PersistentNettopReader::stop() {
    std::shared_ptr<Session> session;
    {
        std::lock_guard lock(lock_);
        wantsRunning_ = false;
        parser_.reset();
        session = currentSession_;
        if (!session) {
            return;
        }
        session->stopRequested = true;
        if (!session->cleanupStarted && !session->terminationSignalSent) {
            session->terminationSignalSent = true;
            platform::signalProcess(session->processIdentifier, SIGTERM);
        }
    }
    if (onReaderQueue) {
        return;
    }
    if (session->completion.wait(stopTimeout)) {
        return;
    }
    {
        std::lock_guard lock(lock_);
        if (currentSession_ == session && !session->cleanupStarted) {
            platform::signalProcess(session->processIdentifier, SIGKILL);
        }
    }
    session->completion.wait();
}

} // namespace tarvello
