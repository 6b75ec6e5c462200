#include "app/QtApplicationControl.h"

#include <QApplication>
#include <QWidget>

namespace tarvello {

bool QtApplicationControl::setActivationPolicy(platform::ActivationPolicy policy) {
    policy_ = policy;
    return true;
}

// Ends the program without asking its windows, as the desktop's own termination does: quit()
// would let a window that refuses to close (the first-run page) cancel it.
void QtApplicationControl::terminate() {
    QCoreApplication::exit(0);
}

// The toolkit's one automatic end is the close of the last window.
void QtApplicationControl::disableAutomaticTermination(const std::string&) {
    QApplication::setQuitOnLastWindowClosed(false);
}

void QtApplicationControl::beep() {
    QApplication::beep();
}

// The bars and panels never take the keyboard: only a window that does is brought forward.
void QtApplicationControl::activateIgnoringOtherApps() {
    auto* window = QApplication::activeWindow();
    for (auto* candidate : QApplication::topLevelWidgets()) {
        if (window == nullptr && candidate->isVisible() &&
            !candidate->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus)) {
            window = candidate;
        }
    }
    if (window != nullptr) {
        window->raise();
        window->activateWindow();
    }
}

} // namespace tarvello
