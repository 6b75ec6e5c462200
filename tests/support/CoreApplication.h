#pragma once

#include <QCoreApplication>

namespace tarvello::testing {

// The program always runs a Qt application. Without one, the first Qt D-Bus call on the main
// thread makes Qt adopt that thread with records it never frees, and the leak check fails.
inline QCoreApplication& ensureQtApplication() {
    if (auto* existing = QCoreApplication::instance()) {
        return *existing;
    }
    static int argc = 1;
    static char name[] = "tarvello-tests";
    static char* argv[] = {name, nullptr};
    static auto* application = new QCoreApplication(argc, argv);
    return *application;
}

} // namespace tarvello::testing
