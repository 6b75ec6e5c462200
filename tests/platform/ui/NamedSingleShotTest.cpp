#include "platform/ui/NamedSingleShot.h"

#include "platform/ui/OffscreenApplication.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace tarvello::platform;

namespace {

std::string readable(const std::type_info& type) {
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string text = status == 0 && name ? name : type.name();
    std::free(name);
    return text;
}

// The watchdog hears the functor while it runs, by a name that says where it was posted, and
// nothing once it ended.
TEST(NamedSingleShotTest, TheObserverHearsWhatTheTimerRunsAndItsEnd) {
    ensureApplication();
    std::vector<const std::type_info*> heard;
    setSingleShotObserver([&](const std::type_info* functor) { heard.push_back(functor); });
    QObject context;
    std::size_t heardWhileRunning = 0;
    bool ran = false;
    singleShot(0, &context, [&] {
        heardWhileRunning = heard.size();
        ran = true;
    });
    while (!ran) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    setSingleShotObserver(nullptr);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heardWhileRunning, 1u);
    ASSERT_NE(heard[0], nullptr);
    EXPECT_NE(readable(*heard[0]).find("TheObserverHearsWhatTheTimerRunsAndItsEnd"),
              std::string::npos)
        << readable(*heard[0]);
    EXPECT_EQ(heard[1], nullptr);
}

// A repeating timer's work is heard at each timeout, its end each time.
TEST(NamedSingleShotTest, ARepeatingTimersWorkIsHeardAtEachTimeout) {
    ensureApplication();
    std::vector<const std::type_info*> heard;
    setSingleShotObserver([&](const std::type_info* functor) { heard.push_back(functor); });
    QObject context;
    QTimer timer;
    int runs = 0;
    onTimeout(timer, &context, [&] {
        if (++runs == 2) {
            timer.stop();
        }
    });
    timer.start(0);
    while (runs < 2) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    setSingleShotObserver(nullptr);
    ASSERT_EQ(heard.size(), 4u);
    ASSERT_NE(heard[0], nullptr);
    EXPECT_NE(readable(*heard[0]).find("ARepeatingTimersWorkIsHeardAtEachTimeout"),
              std::string::npos)
        << readable(*heard[0]);
    EXPECT_EQ(heard[1], nullptr);
    EXPECT_EQ(heard[2], heard[0]);
    EXPECT_EQ(heard[3], nullptr);
}

} // namespace
