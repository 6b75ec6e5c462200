#pragma once

#include <QObject>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class QWidget;

namespace tarvello::platform {

class OwnWindowMirror;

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

    // From now on every shown window is also shown through the mirror (the simulated desktop's
    // window server) and numbered by it.
    void mirrorInto(std::shared_ptr<OwnWindowMirror> mirror);
    // From now on windows are numbered as the real window server numbers them (on X11 their
    // window's id), which lists them on its own.
    void useNativeWindowNumbers();
    // The toolkit names a hidden window focused until a while after the window system took its
    // focus (X11, where this is on by itself): a window shown again before that has the focus
    // only once the window system's FocusIn gives it anew.
    void followLateFocusReports();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshKeyWindow();
    std::int64_t mirroredWindowNumber(QWidget* window);
    void forgetMirroredWindow(std::int64_t number);

    std::shared_ptr<OwnWindowMirror> mirror_;
    bool nativeNumbers_ = false;
};

// How the registry names `window`: its handle there.
std::uint64_t ownWindowHandle(const QWidget& window);

// Installs a tracker on the running application that fills the shared registry, and names the
// program's bundle identifier there. Lives until the application ends.
OwnWindowTracker& installOwnWindowTracker();

} // namespace tarvello::platform
