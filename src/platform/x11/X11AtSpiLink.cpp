#include "platform/x11/X11AtSpiLink.h"

#include "platform/atspi/AtSpiBus.h"
#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/core/Scheduler.h"
#include "platform/dbus/DBusBusProbe.h"
#include "platform/dbus/DBusConnection.h"
#include "platform/dbus/DesktopNotifications.h"

#include <algorithm>
#include <utility>

namespace tarvello::platform {

namespace {

// A desktop may start its bus after the program: look again now and then, never often.
constexpr double retryInterval = 5.0;
// A bus that hung up is most often being restarted: the next one is looked for sooner, and
// trust has no answer rather than a refusal for this long.
constexpr double lostRetryInterval = 1.0;
constexpr double lostGrace = 30.0;
// How long the answer to "trusted" stands before it is read again.
constexpr double trustLifetime = 1.0;
// As long, for a yes, once the session tells when toolkit accessibility is switched: only a
// registry gone for good is left to notice, and each read costs an idle program a few hundred
// microseconds on two buses. A read that came late is repeated each second until answered.
constexpr double watchedTrustLifetime = 300.0;
// The main thread's one wait for the first attempt: a healthy bus answers within it, and a
// registry held still by a busy session must not hold back the first bar for the whole
// timeout (the trust is then asked again later).
constexpr double mainThreadWait = 0.25;

constexpr const char* hungUpLine =
    "the accessibility bus hung up; looking for the one the session names next";

const DispatchQueue& trustQueue() {
    static const DispatchQueue queue("tarvello.atspi.trust", DispatchQueue::Kind::serial,
                                     QualityOfService::utility);
    return queue;
}

// Where the bus in use is asked whether it still answers once its name changed hands: the
// question may wait the whole timeout, and neither the session's other words nor the link's end
// may wait behind it.
const DispatchQueue& busNameQueue() {
    static const DispatchQueue queue("tarvello.atspi.bus-name", DispatchQueue::Kind::serial,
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
    double lifetime = trustLifetime;
    bool reading = false;
    bool watched = false;         // the session tells when toolkit accessibility is switched
    std::uint64_t generation = 0; // the bus the answer is about
    std::uint64_t switches = 0;   // the session's words so far

    bool isFresh() const { return answer && uptime() - readAt < lifetime; }

    // A bus too slow to answer (`value` none) leaves the last answer standing: on a busy machine
    // a late registry would otherwise take trust away, hide what needs it and bring it back.
    // Its word, or its going away, still counts at once. A late answer about a bus let go since
    // counts no more, nor one read before the session's last word (`seen`).
    void keep(std::optional<bool> value, std::uint64_t about, std::uint64_t seen) {
        std::lock_guard lock(mutex);
        if (about != generation) {
            return;
        }
        reading = false;
        if (seen != switches) {
            return;
        }
        if (value) {
            answer = value;
        }
        readAt = uptime();
        lifetime = watched && value == true ? watchedTrustLifetime : trustLifetime;
    }

    // The session's word: "off" is the answer until it says "on"; "on" is read again, as the
    // registry must answer too.
    void switched(std::optional<bool> enabled) {
        std::lock_guard lock(mutex);
        ++switches;
        if (enabled == false) {
            answer = false;
            readAt = uptime();
            lifetime = watchedTrustLifetime;
        } else {
            readAt = -1e9;
        }
    }

    std::uint64_t seen() {
        std::lock_guard lock(mutex);
        return switches;
    }

    // A new bus: nothing is known of it yet.
    std::uint64_t renew() {
        std::lock_guard lock(mutex);
        answer.reset();
        reading = false;
        return ++generation;
    }

    std::uint64_t current() {
        std::lock_guard lock(mutex);
        return generation;
    }
};

namespace {

// Read on the trust queue; a bus that hung up meanwhile says nothing about the next one.
std::optional<bool> readTrust(const AtSpiBus& bus, double timeout) {
    auto answer = bus.answersWithToolkitsOn(timeout);
    return bus.connection().isConnected() ? answer : std::nullopt;
}

} // namespace

// Hands the session's signal to the link while it lives.
struct X11AtSpiLink::Nudge {
    std::mutex mutex;
    X11AtSpiLink* link = nullptr;
};

X11AtSpiLink::X11AtSpiLink(Options options, Connected connected)
    : options_(std::move(options)), connected_(std::move(connected)),
      trust_(std::make_shared<Trust>()), cancel_(std::make_shared<DBusWaitCancel>()),
      nudge_(std::make_shared<Nudge>()) {
    nudge_->link = this;
}

X11AtSpiLink::~X11AtSpiLink() {
    {
        std::lock_guard lock(nudge_->mutex);
        nudge_->link = nullptr;
    }
    cancel_->cancel();
    if (thread_.joinable()) {
        thread_.join();
    }
    nameWatch_.reset();
    statusWatch_.reset();
}

void X11AtSpiLink::connectInBackground() {
    std::unique_lock lock(mutex_);
    startAttempt(lock);
}

void X11AtSpiLink::startAttempt(std::unique_lock<std::mutex>&) {
    auto now = uptime();
    auto interval = lostAt_ && now - *lostAt_ < lostGrace ? lostRetryInterval : retryInterval;
    if (bus_ || attempting_ || now - lastAttempt_ < interval) {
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

void X11AtSpiLink::watchBusName(const std::shared_ptr<DBusConnection>& session) {
    if (session_ || !session) {
        return;
    }
    // (name, old owner, new owner)
    auto watch = session->watchSignal(
        {"org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
         "NameOwnerChanged"},
        [nudge = nudge_](const DBusSignal& signal) {
            if (signal.arguments.size() >= 3 && signal.arguments[0].text() == "org.a11y.Bus") {
                busNameChanged(nudge, !signal.arguments[2].text().value_or("").empty());
            }
        });
    std::lock_guard lock(mutex_);
    session_ = session;
    nameWatch_ = std::move(watch);
}

void X11AtSpiLink::watchStatus(DBusConnection& session) {
    auto watch = AtSpiBus::watchEnabled(session, [nudge = nudge_](std::optional<bool> enabled) {
        std::lock_guard lock(nudge->mutex);
        if (nudge->link) {
            nudge->link->statusChanged(enabled);
        }
    });
    if (!watch) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        statusWatch_ = std::move(watch);
    }
    std::lock_guard lock(trust_->mutex);
    trust_->watched = true;
}

void X11AtSpiLink::statusChanged(std::optional<bool> enabled) {
    trust_->switched(enabled);
    if (enabled == false) {
        return;
    }
    std::shared_ptr<AtSpiBus> current;
    {
        std::lock_guard lock(mutex_);
        current = bus_;
    }
    // Read now, so the answer is there when next asked; a read under way may predate the word.
    if (current) {
        std::lock_guard lock(trust_->mutex);
        trust_->reading = true;
        readBehind(current, trust_->generation);
    }
}

// On the session's delivery thread: a launcher took the bus's name (`taken`) or left it. Only
// what the question needs is copied here; the bus is asked behind, without the link's locks.
void X11AtSpiLink::busNameChanged(const std::shared_ptr<Nudge>& nudge, bool taken) {
    std::shared_ptr<AtSpiBus> current;
    double timeout = 0;
    {
        std::lock_guard lock(nudge->mutex);
        if (!nudge->link) {
            return;
        }
        std::lock_guard state(nudge->link->mutex_);
        current = nudge->link->bus_;
        timeout = nudge->link->options_.timeout;
    }
    // A launcher leaving while no bus is in use changes nothing.
    if (!current && !taken) {
        return;
    }
    busNameQueue().async([nudge, current, timeout, taken] {
        // The daemon of the bus in use may be a moment late to hang up after its launcher left.
        bool stillAnswers = current && answers(*current, timeout);
        std::lock_guard lock(nudge->mutex);
        if (nudge->link && !stillAnswers) {
            nudge->link->busNameMoved(current, taken);
        }
    });
}

void X11AtSpiLink::busNameMoved(const std::shared_ptr<AtSpiBus>& asked, bool taken) {
    std::unique_lock lock(mutex_);
    // Another bus was found while the old one was asked: it stands.
    if (bus_ && bus_ != asked) {
        return;
    }
    // The launcher left and its bus no longer answers: said now, though the bus is let go only
    // once the next launcher takes the name (asked meanwhile, the session would start one of
    // its own beside the one coming).
    if (!taken) {
        if (bus_ && toldLost_.lock() != bus_) {
            toldLost_ = bus_;
            Log::component("AtSpi", hungUpLine);
        }
        return;
    }
    letGo(lock, asked);
    // An attempt under way may have asked before the name changed hands: it asks once more.
    nudged_ = attempting_;
    lastAttempt_ = -1e9;
    startAttempt(lock);
}

bool X11AtSpiLink::answers(const AtSpiBus& bus, double timeout) {
    return bus.connection().isConnected() && bus.connection()
                                                 .call({"org.freedesktop.DBus",
                                                        "/org/freedesktop/DBus",
                                                        "org.freedesktop.DBus.Peer",
                                                        "Ping",
                                                        {}},
                                                       timeout)
                                                 .succeeded();
}

void X11AtSpiLink::hungUp(const std::shared_ptr<AtSpiBus>& bus) {
    std::unique_lock lock(mutex_);
    if (bus_ == bus) {
        letGo(lock, bus);
        startAttempt(lock);
    }
}

void X11AtSpiLink::attempt() {
    bool late = false;
    std::shared_ptr<AtSpiBus> connected;
    for (bool again = true; again;) {
        connected =
            AtSpiBus::connect(options_.sessionBusAddress, options_.timeout, cancel_.get(), &late);
        std::lock_guard lock(mutex_);
        again = !connected && std::exchange(nudged_, false);
    }
    if (connected) {
        bool first = !session_ && connected->session();
        watchBusName(connected->session());
        if (first) {
            watchStatus(*connected->session());
        }
        connected_(connected);
        auto generation = trust_->renew();
        auto seen = trust_->seen();
        trust_->keep(readTrust(*connected, options_.timeout), generation, seen);
    }
    std::lock_guard lock(mutex_);
    if (connected && lostAt_) {
        Log::component("AtSpi", "the accessibility bus answers again");
        lostAt_.reset();
    } else if (!connected && !lostAt_ && !std::exchange(saidNoBus_, true)) {
        Log::component("AtSpi", "no accessibility bus answers: other applications' controls are "
                                "out of reach");
    }
    bus_ = std::move(connected);
    attempting_ = false;
    attempted_ = true;
    late_ = late;
    settled_.notify_all();
}

void X11AtSpiLink::letGo(std::unique_lock<std::mutex>&, const std::shared_ptr<AtSpiBus>& bus) {
    if (!bus_ || bus_ != bus) {
        return;
    }
    if (toldLost_.lock() != bus_) {
        Log::component("AtSpi", hungUpLine);
    }
    toldLost_.reset();
    bus_.reset();
    lostAt_ = uptime();
    lastAttempt_ = -1e9;
}

std::shared_ptr<AtSpiBus> X11AtSpiLink::bus() {
    std::unique_lock lock(mutex_);
    if (bus_) {
        return bus_;
    }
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
        // still find the bus; one may have found it just now; a bus restarting takes a moment.
        if (bus_ || !attempted_ || late_ || (lostAt_ && uptime() - *lostAt_ < lostGrace)) {
            return std::nullopt;
        }
        return false;
    }
    // A bus that hung up is seen at once, however fresh its answer. The main thread only reads what
    // calls and reads behind it saw: asking the connection itself waits for its busy thread.
    bool hungUp = MainQueue::isMainThread() ? !connected->connection().wasLastSeenConnected()
                                            : !connected->connection().isConnected();
    std::lock_guard lock(trust_->mutex);
    if (trust_->isFresh() && !hungUp) {
        return *trust_->answer;
    }
    if (!std::exchange(trust_->reading, true)) {
        readBehind(connected, trust_->generation);
    }
    return trust_->answer;
}

void X11AtSpiLink::readBehind(const std::shared_ptr<AtSpiBus>& bus,
                              std::uint64_t generation) const {
    trustQueue().async(
        [trust = trust_, bus, timeout = options_.timeout, generation, nudge = nudge_] {
            auto seen = trust->seen();
            auto answer = readTrust(*bus, timeout);
            // Seen here, behind the callers: a bus that hung up is let go and looked for again.
            if (!bus->connection().isConnected()) {
                std::lock_guard lock(nudge->mutex);
                if (nudge->link) {
                    nudge->link->hungUp(bus);
                }
            }
            trust->keep(answer, generation, seen);
        });
}

void X11AtSpiLink::prompt() {
    // Never waits here: a bus still being looked for is looked for again behind the caller.
    std::shared_ptr<AtSpiBus> connected;
    {
        std::lock_guard lock(mutex_);
        connected = bus_;
    }
    auto generation = trust_->current();
    {
        std::lock_guard lock(trust_->mutex);
        trust_->reading = true;
    }
    trustQueue().async([trust = trust_, connected, options = options_, cancel = cancel_,
                        generation]() mutable {
        auto seen = trust->seen();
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
        trust->keep(readTrust(*connected, options.timeout), generation, seen);
    });
}

} // namespace tarvello::platform
