#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/core/ProcessInfo.h"
#include "platform/core/RealScheduler.h"
#include "platform/core/UserDefaults.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/StandardFolders.h"
#include "platform/ui/MainQueueBridge.h"

#include <QApplication>
#include <QSocketNotifier>

#include <algorithm>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void forwardSignal(int) {
    char byte = 1;
    [[maybe_unused]] auto written = write(signalPipe[1], &byte, 1);
}

// SIGINT and SIGTERM end the event loop cleanly instead of killing the process mid-write.
void quitOnTerminationSignals(QApplication& application) {
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) {
        return;
    }
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &application);
    QObject::connect(notifier, &QSocketNotifier::activated, &application, [&application] {
        char byte;
        [[maybe_unused]] auto readBytes = read(signalPipe[0], &byte, 1);
        application.quit();
    });
    std::signal(SIGINT, forwardSignal);
    std::signal(SIGTERM, forwardSignal);
}

} // namespace

int main(int argc, char** argv) {
    using namespace tarvello::platform;
    ProcessInfo::recordArguments(argc, argv);

    auto scheduler = std::make_shared<RealScheduler>();
    Scheduler::install(scheduler);
    UserDefaults::installStandard(
        UserDefaults::makePersistent(StandardFolders::userDefaultsFile(), writeFileAtomically));

    QApplication application(argc, argv);
    QApplication::setApplicationName("Tarvello");
    QApplication::setOrganizationDomain("morvane.co");
    QApplication::setQuitOnLastWindowClosed(false);
    MainQueueBridge bridge(scheduler);
    quitOnTerminationSignals(application);

    auto arguments = ProcessInfo::current().arguments();
    if (std::find(arguments.begin(), arguments.end(), "--version") != arguments.end()) {
        MainQueue::async([] {
            Log::line("Tarvello " TARVELLO_VERSION);
            QApplication::quit();
        });
    }
    int status = QApplication::exec();
    UserDefaults::standard().synchronize();
    return status;
}
