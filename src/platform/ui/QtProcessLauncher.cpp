#include "platform/ui/QtProcessLauncher.h"

#include "platform/core/SessionBusAddress.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

namespace tarvello::platform {

ProcessLauncher::Result
QtProcessLauncher::launchDetached(const std::string& executable,
                                  const std::vector<std::string>& arguments) {
    QProcess process;
    process.setProgram(QString::fromStdString(executable));
    QStringList list;
    for (const auto& argument : arguments) {
        list.append(QString::fromStdString(argument));
    }
    process.setArguments(list);
    process.setStandardInputFile(QProcess::nullDevice());
    // A program gets the session bus variable as the program found it.
    auto environment = QProcessEnvironment::systemEnvironment();
    if (environment.value("DBUS_SESSION_BUS_ADDRESS").toStdString() == noSessionBusAddress) {
        environment.remove("DBUS_SESSION_BUS_ADDRESS");
        process.setProcessEnvironment(environment);
    }
    if (!process.startDetached()) {
        auto text = process.errorString().toStdString();
        return {false, text.empty() ? "the program could not be started" : text};
    }
    return {true, {}};
}

} // namespace tarvello::platform
