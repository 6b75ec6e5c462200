#include "platform/fs/AtomicFile.h"
#include "platform/sim/SimulatedProcessTable.h"
#include "platform/x11/X11Applications.h"
#include "support/ChildProcesses.h"
#include "support/RealWaits.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace tarvello::platform {
namespace {

// Another user's process hides its executable from this one; its windows are listed all the same,
// under what the process was started as, else under what their class names.
TEST(X11ApplicationDescriberTest, AProcessWhoseExecutableCannotBeReadIsStillItsOwnProgram) {
    testing::TemporaryFolder folder;
    auto sleeper = testing::spawnChild("/bin/sleep", {"600"}, -1, {}, folder / "log");
    ASSERT_TRUE(sleeper);
    // As a window of it appears: once it runs its program.
    ASSERT_TRUE(testing::eventually(
        [&] {
            return readFile("/proc/" + std::to_string(*sleeper) + "/comm") ==
                   std::optional<std::string>("sleep\n");
        },
        "the child running its program"));
    // The table reads start times, but no executable, as for another user's process.
    auto table = std::make_shared<SimulatedProcessTable>();
    table->add({*sleeper, ProcessStartTime{1'700'000'000, 0}, std::nullopt});
    ScopedServiceOverride<ProcessTable> installed{table};
    auto describe = standardX11ApplicationDescriber();

    struct Case {
        std::optional<int> process;
        std::string expected;
    };
    const Case cases[] = {
        {*sleeper, "/bin/sleep"},
        // A number no process has: the window's class stands in.
        {0x3FFFFFF0, std::string(x11StandInProgramFolder) + "no-such-program-here"},
    };
    for (const auto& c : cases) {
        auto description = describe({c.process, "no-such-program-here", "NoSuchProgram"});
        EXPECT_EQ(description.executablePath, c.expected);
        EXPECT_EQ(description.bundlePath, description.executablePath) << c.expected;
        EXPECT_EQ(description.localizedName, "NoSuchProgram");
    }
    testing::stopProcess(*sleeper);
}

} // namespace
} // namespace tarvello::platform
