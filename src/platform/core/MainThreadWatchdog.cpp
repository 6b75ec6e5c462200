#include "platform/core/MainThreadWatchdog.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cxxabi.h>
#include <fstream>
#include <optional>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace tarvello::platform {

namespace {

constexpr std::int64_t nanoseconds = 1'000'000'000;
// How closely the end of a stall under way is looked for.
constexpr std::int64_t stallEndPoll = nanoseconds / 100;

// Readable where the runtime can say it; the raw name otherwise. On the watcher thread.
std::string typeName(const std::type_info& type) {
    int status = 0;
    char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && readable != nullptr ? readable : type.name();
    std::free(readable);
    return name;
}

// How long the thread has waited for a processor while ready to run, from the scheduler's
// statistics (its second figure, in nanoseconds); none where the kernel keeps none.
std::optional<std::int64_t> processorWait(const std::string& statistics) {
    std::ifstream file(statistics);
    std::int64_t running = 0;
    std::int64_t waiting = 0;
    if (!(file >> running >> waiting)) {
        return std::nullopt;
    }
    return waiting;
}

} // namespace

bool isWaitingForTheDisk(const std::string& threadStatus) {
    // The state follows the command name's closing parenthesis; the name may hold any.
    auto close = threadStatus.rfind(')');
    return close != std::string::npos && close + 2 < threadStatus.size() &&
           threadStatus[close + 2] == 'D';
}

namespace {

bool mainThreadWaitsForTheDisk(const std::string& status) {
    std::ifstream file(status);
    std::string line;
    return std::getline(file, line) && isWaitingForTheDisk(line);
}

} // namespace

MainThreadWatchdog::MainThreadWatchdog(Options options, Report report)
    : options_(options), report_(std::move(report)), reports_(options.logInterval),
      thresholdNanoseconds_(
          std::max<std::int64_t>(1, static_cast<std::int64_t>(options.threshold * nanoseconds))),
      statistics_("/proc/self/task/" + std::to_string(gettid()) + "/schedstat"),
      status_("/proc/self/task/" + std::to_string(gettid()) + "/stat") {
    hasMainThreadClock_ = pthread_getcpuclockid(pthread_self(), &mainThreadClock_) == 0;
    if (!report_) {
        report_ = [](const std::string& line) { Log::component("Watchdog", line); };
    }
    timer_ = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    stop_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (timer_ < 0 || stop_ < 0) {
        Log::component("Watchdog", "no timer for the watcher: stalls go unseen");
        return;
    }
    watcher_ = std::thread([this] { watch(); });
}

MainThreadWatchdog::~MainThreadWatchdog() {
    if (watcher_.joinable()) {
        std::uint64_t one = 1;
        [[maybe_unused]] auto written = write(stop_, &one, sizeof one);
        watcher_.join();
    }
    for (int descriptor : {timer_, stop_}) {
        if (descriptor >= 0) {
            close(descriptor);
        }
    }
    if (auto held = reports_.heldBack()) {
        report_(*held);
    }
}

std::int64_t MainThreadWatchdog::now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The calling thread's processor time, in nanoseconds.
std::int64_t MainThreadWatchdog::ownProcessorTime() {
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return std::int64_t(time.tv_sec) * nanoseconds + time.tv_nsec;
}

std::optional<std::int64_t> MainThreadWatchdog::mainThreadProcessorTime() const {
    timespec time{};
    if (!hasMainThreadClock_ || clock_gettime(mainThreadClock_, &time) != 0) {
        return std::nullopt;
    }
    return std::int64_t(time.tv_sec) * nanoseconds + time.tv_nsec;
}

std::string MainThreadWatchdog::processorTimeSince(std::int64_t since) const {
    auto current = mainThreadProcessorTime();
    if (!current || *current < since) {
        return "";
    }
    return " (" + std::to_string((*current - since) / 1'000'000) + " ms of CPU)";
}

// Zero disarms.
void MainThreadWatchdog::armTimer(std::int64_t after) {
    if (timer_ < 0) {
        return;
    }
    itimerspec setting{};
    setting.it_value.tv_sec = static_cast<time_t>(after / nanoseconds);
    setting.it_value.tv_nsec = static_cast<long>(after % nanoseconds);
    timerfd_settime(timer_, 0, &setting, nullptr);
}

void MainThreadWatchdog::busy(const char* place, const char* detail) {
    if (place != nullptr) {
        place_.store(place, std::memory_order_relaxed);
        detail_.store(detail, std::memory_order_relaxed);
    }
    if (busySince_.load(std::memory_order_relaxed) != 0) {
        return;
    }
    busyCpuSince_.store(ownProcessorTime());
    busySince_.store(now());
    turn_.fetch_add(1);
    armTimer(thresholdNanoseconds_);
}

void MainThreadWatchdog::idle() {
    task_.store(nullptr, std::memory_order_relaxed);
    place_.store(nullptr, std::memory_order_relaxed);
    detail_.store(nullptr, std::memory_order_relaxed);
    // Only a turn the watcher measures pays for reading the processor time at its end.
    if (auto since = busySince_.load(); since != 0 && now() - since >= thresholdNanoseconds_) {
        endedCpu_.store(ownProcessorTime());
        endedTurn_.store(turn_.load());
    }
    if (busySince_.exchange(0) != 0) {
        armTimer(0);
    }
}

// Until `time`, or until the watchdog stops (false); a time of -1 waits for the turn's timer.
bool MainThreadWatchdog::sleepUntil(std::int64_t time) {
    while (true) {
        int timeout = -1;
        if (time >= 0) {
            auto left = time - now();
            if (left <= 0) {
                return true;
            }
            timeout = static_cast<int>((left + 999'999) / 1'000'000);
        }
        pollfd waits[] = {{stop_, POLLIN, 0}, {timer_, time < 0 ? short(POLLIN) : short(0), 0}};
        if (poll(waits, 2, timeout) < 0 && errno != EINTR) {
            return false;
        }
        if (waits[0].revents != 0) {
            return false;
        }
        if (waits[1].revents != 0) {
            std::uint64_t expirations = 0;
            [[maybe_unused]] auto read = ::read(timer_, &expirations, sizeof expirations);
            return true;
        }
    }
}

void MainThreadWatchdog::watch() {
    auto threshold = static_cast<std::int64_t>(options_.threshold * nanoseconds);
    while (sleepUntil(-1)) {
        // The timer may have been re-armed for a newer turn just as it fired: that turn is
        // timed here to its own threshold.
        auto turn = turn_.load();
        auto since = busySince_.load();
        if (since == 0 || !sleepUntil(since + threshold)) {
            continue;
        }
        if (turn_.load() == turn && busySince_.load() == since) {
            measure(turn, since);
        }
    }
}

// The turn that began at `since` outlasted the threshold: waits for its end and reports it.
void MainThreadWatchdog::measure(std::uint64_t turn, std::int64_t since) {
    const char* place = place_.load(std::memory_order_relaxed);
    const char* detail = detail_.load(std::memory_order_relaxed);
    std::string running = place != nullptr ? place : "the event loop";
    if (place != nullptr && detail != nullptr) {
        running += std::string(" (") + detail + ")";
    }
    if (const auto* task = task_.load(std::memory_order_relaxed)) {
        running = "the main-queue task " + typeName(*task) + " in " + running;
    }
    // A busy machine lengthens a turn without the program's doing: the wait for a processor
    // from here on is said beside the stall.
    auto waitedBefore = processorWait(statistics_);
    const auto cpuSince = busyCpuSince_.load();
    auto hangMark = since + static_cast<std::int64_t>(options_.hangMark * nanoseconds);
    bool saidHang = false;
    // So does a disk too busy to page the program in or to answer its reads: the main thread's
    // state, looked at each poll, says how much of the stall it spent so.
    std::int64_t diskWait = 0;
    while (turn_.load() == turn && busySince_.load() == since) {
        auto polled = now();
        if (!sleepUntil(polled + stallEndPoll)) {
            return; // the program ends: its last turn is no stall
        }
        if (mainThreadWaitsForTheDisk(status_)) {
            diskWait += now() - polled;
        }
        // A hang would never end to be said: it is said while it lasts, once.
        if (!saidHang && now() >= hangMark && turn_.load() == turn && busySince_.load() == since) {
            saidHang = true;
            report_("main thread stalled for " +
                    std::to_string(std::llround(options_.hangMark * 1000)) + " ms so far" +
                    processorTimeSince(cpuSince) + ", running " + running);
        }
    }
    auto end = now();
    std::optional<std::int64_t> cpuEnd;
    if (endedTurn_.load() == turn) {
        cpuEnd = endedCpu_.load();
    } else {
        cpuEnd = mainThreadProcessorTime();
    }
    std::optional<double> cpuSeconds;
    if (cpuEnd && *cpuEnd >= cpuSince) {
        cpuSeconds = double(*cpuEnd - cpuSince) / nanoseconds;
    }
    auto waitedAfter = processorWait(statistics_);
    if (waitedBefore && waitedAfter) {
        auto waited = (*waitedAfter - *waitedBefore) / 1'000'000;
        if (waited >= 10) {
            running += ", " + std::to_string(waited) + " ms of it waiting for a processor";
        }
    }
    if (diskWait >= 10'000'000) {
        running += ", " + std::to_string(diskWait / 1'000'000) + " ms of it waiting for the disk";
    }
    ++stalls_;
    auto seconds = double(end - since) / nanoseconds;
    if (auto line = reports_.stalled(double(end) / nanoseconds, seconds, running, cpuSeconds)) {
        report_(*line);
    }
}

} // namespace tarvello::platform
