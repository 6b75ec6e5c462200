#include "platform/x11/X11AtSpiLink.h"

#include "platform/atspi/AtSpiBus.h"
#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/core/Scheduler.h"
#include "platform/dbus/DBusBusProbe.h"
#include "platform/dbus/DesktopNotifications.h"

#include <algorithm>
#include <utility>

namespace tarvello::platform {

namespace {

// A desktop may start its bus after the program: look again now and then, never often.
constexpr double retryInterval = 5.0;
// How long the answer to "trusted" stands before it is read again.
constexpr double trustLifetime = 1.0;
// The main thread's one wait for the first attempt: a healthy bus answers within it, and a
// registry held still by a busy session must not hold back the first bar for the whole
// timeout (the trust is then asked again later).
constexpr double mainThreadWait = 0.25;

const DispatchQueue& trustQueue() {
    static const DispatchQueue queue("tarvello.atspi.trust", DispatchQueue::Kind::serial,
                                     QualityOfService::utility);
    return queue;
}

double uptime() {
    return Clock::current().uptime();
}

// Shows the message, and logs it for a session without a notification service.
void tell(const std::string& sessionAddress, const X11AtSpiLink::Message& message, double timeout,
          const DBusWaitCancel& cancel) {
    Log::component("AtSpi", std::string(message.summary) + ". " + message.body);
    auto session = DBusConnection::openAnswering(sessionAddress, cancel);
    if (session) {
        showDesktopNotification(*session, message.summary, message.body, timeout);
    }
}

} // namespace

const X11AtSpiLink::Message X11AtSpiLink::switchedOn{
    "Accessibility is on",
    "Tarvello now reaches the controls of GTK applications. Applications built with Qt publish "
    "their controls only when accessibility is on as they start: quit and reopen the Qt "
    "applications that are open now."};

const X11AtSpiLink::Message X11AtSpiLink::noBus{
    "Other applications' controls are out of reach",
    "No accessibility bus answers in this session. Install the desktop's accessibility bus "
    "(at-spi2-core) and start Tarvello within a desktop session that runs it."};

struct X11AtSpiLink::Trust {
    std::mutex mutex;
    std::optional<bool> answer;
    double readAt = 0;
    bool reading = false;

    // A bus too slow to answer (`value` none) leaves the last answer standing: on a busy machine
    // a late registry would otherwise take trust away, hide what needs it and bring it back.
    // Its word, or its going away, still counts at once.
    void keep(std::optional<bool> value) {
        std::lock_guard lock(mutex);
        if (value) {
            answer = value;
        }
        readAt = uptime();
        reading = false;
    }
};

X11AtSpiLink::X11AtSpiLink(Options options, Connected connected)
    : options_(std::move(options)), connected_(std::move(connected)),
      trust_(std::make_shared<Trust>()), cancel_(std::make_shared<DBusWaitCancel>()) {}

X11AtSpiLink::~X11AtSpiLink() {
    cancel_->cancel();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void X11AtSpiLink::connectInBackground() {
    std::unique_lock lock(mutex_);
    startAttempt(lock);
}

void X11AtSpiLink::startAttempt(std::unique_lock<std::mutex>&) {
    auto now = uptime();
    if (bus_ || attempting_ || now - lastAttempt_ < retryInterval) {
        return;
    }
    attempting_ = true;
    lastAttempt_ = now;
    // The previous attempt has ended: only its thread's return is left.
    if (thread_.joinable()) {
        thread_.join();
    }
    thread_ = std::thread([this] { attempt(); });
}

void X11AtSpiLink::attempt() {
    bool late = false;
    auto connected =
        AtSpiBus::connect(options_.sessionBusAddress, options_.timeout, cancel_.get(), &late);
    if (connected) {
        connected_(connected);
        trust_->keep(connected->answersWithToolkitsOn(options_.timeout));
    }
    std::lock_guard lock(mutex_);
    if (!connected && !std::exchange(saidNoBus_, true)) {
        Log::component("AtSpi", "no accessibility bus answers: other applications' controls are "
                                "out of reach");
    }
    bus_ = std::move(connected);
    attempting_ = false;
    attempted_ = true;
    late_ = late;
    if (bus_) {
        ready_.store(true, std::memory_order_release);
    }
    settled_.notify_all();
}

std::shared_ptr<AtSpiBus> X11AtSpiLink::bus() {
    if (ready_.load(std::memory_order_acquire)) {
        return bus_;
    }
    std::unique_lock lock(mutex_);
    startAttempt(lock);
    bool main = MainQueue::isMainThread();
    if (main && (attempted_ || mainWaited_)) {
        return bus_;
    }
    // A session bus that takes connections and never answers holds an attempt for the D-Bus
    // library's own timeout: a bus silent that long counts as none. The main thread waits once,
    // and briefly.
    Scheduler::current().waitUntil(
        lock, settled_, [&] { return !attempting_; },
        main ? std::min(options_.timeout, mainThreadWait) : options_.timeout);
    mainWaited_ = mainWaited_ || main;
    return bus_;
}

bool X11AtSpiLink::hasNoBus() {
    std::lock_guard lock(mutex_);
    return attempted_ && !bus_ && !late_;
}

std::optional<bool> X11AtSpiLink::trust() {
    auto connected = bus();
    if (!connected) {
        std::lock_guard lock(mutex_);
        // An attempt past the main thread's wait, or one the session was too slow for, may
        // still find the bus; one may have found it just now.
        if (bus_ || !attempted_ || late_) {
            return std::nullopt;
        }
        return false;
    }
    std::lock_guard lock(trust_->mutex);
    if (trust_->answer && uptime() - trust_->readAt < trustLifetime) {
        return *trust_->answer;
    }
    if (!std::exchange(trust_->reading, true)) {
        trustQueue().async([trust = trust_, connected, timeout = options_.timeout] {
            trust->keep(connected->answersWithToolkitsOn(timeout));
        });
    }
    return trust_->answer;
}

void X11AtSpiLink::prompt() {
    // Never waits here: a bus still being looked for is looked for again behind the caller.
    auto connected = ready_.load(std::memory_order_acquire) ? bus_ : nullptr;
    {
        std::lock_guard lock(trust_->mutex);
        trust_->reading = true;
    }
    trustQueue().async([trust = trust_, connected, options = options_, cancel = cancel_]() mutable {
        // A first attempt slower than the main thread's wait may still find the bus.
        if (!connected) {
            connected = AtSpiBus::connect(options.sessionBusAddress, options.timeout, cancel.get());
        }
        if (!connected) {
            tell(options.sessionBusAddress, noBus, options.timeout, *cancel);
            std::lock_guard lock(trust->mutex);
            trust->reading = false;
            return;
        }
        if (connected->isEnabled(options.timeout) != true && connected->enable(options.timeout)) {
            tell(options.sessionBusAddress, switchedOn, options.timeout, *cancel);
        }
        trust->keep(connected->answersWithToolkitsOn(options.timeout));
    });
}

} // namespace tarvello::platform
