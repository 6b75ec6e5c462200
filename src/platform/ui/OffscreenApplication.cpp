#include "platform/ui/OffscreenApplication.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/TranslucentWindowClearing.h"

#include <QApplication>

#include <cstdlib>

namespace tarvello::platform {

QApplication& ensureApplication() {
    if (auto* running = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        return *running;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "tarvello";
    static char* argv[] = {name, nullptr};
    // Never destroyed: widgets held by statics may outlive any scope that could own it.
    static auto* application = new QApplication(argc, argv);
    installTranslucentWindowClearing(*application);
    useSystemFontByDefault();
    return *application;
}

} // namespace tarvello::platform
