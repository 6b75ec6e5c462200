#pragma once

#include <QObject>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class QWidget;

namespace tarvello::platform {

class SimulatedDesktop;

// Keeps the shared registry of this program's windows current from the window toolkit: every
// top-level widget once it is first shown, with its visibility, minimised state, key state, its
// sheet parent (a window-modal child of another window) and its object name as identifier; the
// application's active state and key window. A destroyed window leaves the registry.
class OwnWindowTracker final : public QObject {
public:
    OwnWindowTracker();
    ~OwnWindowTracker() override;

    // Reads every known window again; the event filter calls it, tests may too.
    void refresh(QWidget* window);

    // From now on every shown window is also a window of this process in the simulated window
    // server, numbered by it, so its numbers never meet a simulated window's; frame, title and
    // minimised state follow, and hiding the window takes it out until it shows again.
    void mirrorInto(std::shared_ptr<SimulatedDesktop> desktop, int processIdentifier);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshKeyWindow();
    std::int64_t mirroredWindowNumber(QWidget* window);
    void forgetMirroredWindow(std::int64_t number);

    std::shared_ptr<SimulatedDesktop> desktop_;
    int processIdentifier_ = 0;
    std::map<std::uint32_t, std::string> mirrored_; // open in the window server now, with titles
};

// How the registry names `window`: its handle there.
std::uint64_t ownWindowHandle(const QWidget& window);

// Installs a tracker on the running application that fills the shared registry, and names the
// program's bundle identifier there. Lives until the application ends.
OwnWindowTracker& installOwnWindowTracker();

} // namespace tarvello::platform
