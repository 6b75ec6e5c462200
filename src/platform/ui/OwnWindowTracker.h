#pragma once

#include <QObject>

class QWidget;

namespace tarvello::platform {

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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshKeyWindow();
};

// Installs a tracker on the running application that fills the shared registry, and names the
// program's bundle identifier there. Lives until the application ends.
OwnWindowTracker& installOwnWindowTracker();

} // namespace tarvello::platform
