#include "platform/atspi/AtSpiBus.h"

#include "X11SessionProgram.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tarvello::testing {
namespace {

// A start on a machine too busy for the accessibility registry to answer in time: the program
// waits for the answer instead of taking the silence for a refusal, which prompted and, once the
// answer came, started the program a second time. The toolkit's own accessibility bridge holds
// the start meanwhile: it registers the program with the registry and waits for the answer (two
// calls of 25 s each), so the program's line comes about 50 s in.
TEST(X11AccessibilityStartRun, ARegistryTooSlowAtTheStartLeavesOneProgramRunningTrusted) {
    auto* desktop = TestDesktop::shared();
    ASSERT_TRUE(desktop);
    TemporaryFolder folder;
    // The registry starts on the first question asked of it.
    auto bus = platform::AtSpiBus::connect(desktop->busAddress(), 10);
    ASSERT_TRUE(bus);
    ASSERT_EQ(bus->answersWithToolkitsOn(10), true);
    auto registry = registryProcess(*bus);
    ASSERT_TRUE(registry);
    std::optional<X11SessionProgram> program;
    {
        StoppedProcess stopped(*registry);
        program.emplace(folder, *desktop, "");
        ASSERT_TRUE(program->waitForOutput("no answer yet whether accessibility is trusted"))
            << stopped.whatBecameOfIt() << program->outputs();
    }
    ASSERT_TRUE(program->waitUntilReady()) << program->outputs();
    auto outputs = program->outputs();
    EXPECT_EQ(outputs.find("relaunching"), std::string::npos) << outputs;
    EXPECT_EQ(outputs.find("is taken by another program"), std::string::npos) << outputs;
}

} // namespace
} // namespace tarvello::testing
