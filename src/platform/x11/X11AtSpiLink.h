#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace tarvello::platform {

class AtSpiBus;
class DBusConnection;
class DBusSignalWatch;
class DBusWaitCancel;

// The program's connection to the accessibility bus and the bus's answer to "trusted".
// Connections are made on a thread of their own, whichever thread asks first, so the main
// thread never opens one: it waits only for the first attempt to end, and only when it asks
// before that attempt (started as the desktop opens) is over, at most a quarter second. Later
// attempts (a desktop that starts its bus after the program) run behind the callers, at most
// every 5 s. A bus that hangs up (its daemon ended or was restarted) is told in the log as its
// launcher leaves the session, and let go: the bus the session names next is connected as soon
// as the session says its name has a new owner, else looked for every second when asked, and
// trust has no answer meanwhile, for up to half a minute, rather than a refusal.
class X11AtSpiLink final {
public:
    struct Options {
        std::string sessionBusAddress; // empty: the user's session bus
        double timeout = 1.0;
    };
    // Runs on the connecting thread once a bus answers, before anyone is handed the bus: once
    // for the first bus, once more for each bus found after one hung up.
    using Connected = std::function<void(const std::shared_ptr<AtSpiBus>&)>;

    X11AtSpiLink(Options options, Connected connected);
    // Cuts short an attempt's wait for a bus that never speaks, then waits for its end.
    ~X11AtSpiLink();
    X11AtSpiLink(const X11AtSpiLink&) = delete;
    X11AtSpiLink& operator=(const X11AtSpiLink&) = delete;

    // Starts an attempt unless one is under way or the bus answers already.
    void connectInBackground();
    // The bus; null while none answers. It waits for an attempt under way up to the timeout;
    // the main thread only for the first attempt, only once and at most a quarter second.
    std::shared_ptr<AtSpiBus> bus();
    // The bus's last answer: it answers and toolkit accessibility is on. An answer older than
    // a second is still given while a fresh one is read on a background queue; a read the bus
    // was too slow to answer leaves the last answer as it was. Where the session tells when
    // toolkit accessibility is switched, its word counts at once and a yes that answered in
    // time stands for five minutes, so an idle program reads next to nothing. None while no
    // read was answered yet and the bus is there, still looked for the first time, or not found
    // only because the session was too slow to tell where it is; false once no bus answers.
    std::optional<bool> trust();
    bool isTrusted() { return trust().value_or(false); }
    // The last attempt found no bus at all (not merely a session too slow to say where it is).
    bool hasNoBus();
    // Switches toolkit accessibility on, as a desktop's accessibility switch does, and tells the
    // user what follows, on a background queue; the answer changes once it is read again.
    void prompt();

    // What the user is told by the prompt.
    struct Message {
        const char* summary;
        const char* body;
    };
    static const Message switchedOn;
    static const Message noBus;

private:
    struct Trust;
    void startAttempt(std::unique_lock<std::mutex>& lock);
    void attempt();
    // Lets go of a bus that hung up (still the one in use) and looks for the next one; never on
    // the main thread, which only reads what the others found.
    void letGo(std::unique_lock<std::mutex>& lock, const std::shared_ptr<AtSpiBus>& bus);
    void hungUp(const std::shared_ptr<AtSpiBus>& bus);
    static bool answers(const AtSpiBus& bus, double timeout);
    // Watches the session for the bus's name changing hands (on the attempt's thread).
    void watchBusName(const std::shared_ptr<DBusConnection>& session);
    struct Nudge;
    static void busNameChanged(const std::shared_ptr<Nudge>& nudge, bool taken);
    // The bus asked after its name changed hands, or its launcher left, did not answer.
    void busNameMoved(const std::shared_ptr<AtSpiBus>& asked, bool taken);
    // Watches the session for toolkit accessibility being switched (on the attempt's thread).
    void watchStatus(DBusConnection& session);
    // On the session's delivery thread.
    void statusChanged(std::optional<bool> enabled);
    // Reads the answer again on the trust queue.
    void readBehind(const std::shared_ptr<AtSpiBus>& bus, std::uint64_t generation) const;

    Options options_;
    Connected connected_;
    std::shared_ptr<Trust> trust_;
    std::shared_ptr<DBusWaitCancel> cancel_; // shared with the trust queue's connections
    std::mutex mutex_;
    std::condition_variable settled_;
    std::shared_ptr<AtSpiBus> bus_; // null while none answers
    bool attempting_ = false;
    bool attempted_ = false;
    bool late_ = false;       // the last attempt found no bus only for a session too slow to say
    bool mainWaited_ = false; // the main thread waited for the first attempt and gave up
    bool saidNoBus_ = false;  // attempts follow every 5 s: the log says it once
    std::optional<double> lostAt_;     // when the bus last in use hung up, until one answers again
    std::weak_ptr<AtSpiBus> toldLost_; // the bus in use, once the log said it hung up
    bool nudged_ = false;              // the bus's name changed hands during the attempt
    double lastAttempt_ = -1e9;
    std::thread thread_;
    // The session's word that the bus's name changed hands; set once, by the first attempt.
    std::shared_ptr<Nudge> nudge_;
    std::shared_ptr<DBusConnection> session_; // the first bus's session connection
    std::unique_ptr<DBusSignalWatch> nameWatch_;
    std::unique_ptr<DBusSignalWatch> statusWatch_;
};

} // namespace tarvello::platform
