#pragma once

// A benchmark program's own X display and the toolkit on it, made once per program.

#include "support/XvfbServer.h"

#include <QApplication>

#include <cstdlib>
#include <memory>

namespace tarvello::bench {

struct ToolkitDisplay {
    tarvello::testing::XvfbServer server{{"640x480x24"}};
    std::unique_ptr<QApplication> application;

    explicit ToolkitDisplay(char* programName) {
        if (!server.display()) {
            return;
        }
        setenv("DISPLAY", server.display()->c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        static int argc = 1;
        static char* argv[] = {programName, nullptr};
        application = std::make_unique<QApplication>(argc, argv);
    }
    // The toolkit's own statics are gone by the time a static display ends: its application is
    // left to the process's end, while the server is still stopped.
    ~ToolkitDisplay() { (void)application.release(); }
    static ToolkitDisplay& shared(char* programName) {
        static ToolkitDisplay display(programName);
        return display;
    }
};

} // namespace tarvello::bench
