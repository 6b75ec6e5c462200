#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace tarvello::platform {

class Accessibility;
class DockService;
class InputSources;
class UserDefaults;
class WindowServer;
class Workspace;

// The desktop the program runs on: its accessibility client, window server, workspace and
// Dock. The program and the tests install one before anything reads the desktop.
class Desktop {
public:
    virtual ~Desktop() = default;

    virtual Accessibility& accessibility() = 0;
    virtual WindowServer& windowServer() = 0;
    virtual Workspace& workspace() = 0;
    virtual DockService& dock() = 0;
    virtual InputSources& inputSources() = 0;
    // Another program's preferences as they are now, read-only; empty when it has none.
    virtual std::shared_ptr<UserDefaults> systemPreferenceDomain(const std::string& name) = 0;

    // Throws std::logic_error when no desktop is installed.
    static Desktop& current();
    // Installs a desktop for the whole process and returns the one it replaces.
    static std::shared_ptr<Desktop> install(std::shared_ptr<Desktop> desktop);
    // Raised by every install: what was read once from one desktop is read again from the next.
    static std::uint64_t installCount();
};

// Installs a desktop for a scope and puts the previous one back.
class ScopedDesktop final {
public:
    explicit ScopedDesktop(std::shared_ptr<Desktop> desktop)
        : previous_(Desktop::install(std::move(desktop))) {}
    ~ScopedDesktop() { Desktop::install(std::move(previous_)); }
    ScopedDesktop(const ScopedDesktop&) = delete;
    ScopedDesktop& operator=(const ScopedDesktop&) = delete;

private:
    std::shared_ptr<Desktop> previous_;
};

} // namespace tarvello::platform
