#include "platform/ui/OwnWindowTracker.h"
#include "platform/desktop/OwnWindowRegistry.h"
#include "platform/ui/OffscreenApplication.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace tarvello::platform;

namespace {

class OwnWindowTrackerTest : public ::testing::Test {
protected:
    QApplication& application = ensureApplication();
    std::shared_ptr<OwnWindowRegistry> registry = std::make_shared<OwnWindowRegistry>();
    std::shared_ptr<OwnWindowRegistry> previous = OwnWindowRegistry::install(registry);
    OwnWindowTracker tracker;

    ~OwnWindowTrackerTest() override { OwnWindowRegistry::install(previous); }

    static std::uint64_t handleOf(const QWidget& widget) {
        return reinterpret_cast<std::uintptr_t>(&widget);
    }
};

TEST_F(OwnWindowTrackerTest, AWindowIsKnownFromItsFirstShowingUntilItIsDestroyed) {
    auto window = std::make_unique<QWidget>();
    window->setObjectName("TarvelloSettingsWindow");
    EXPECT_TRUE(registry->windows().empty()); // never shown yet

    window->show();
    auto shown = registry->window(handleOf(*window));
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->isVisible);
    EXPECT_EQ(shown->identifier, "TarvelloSettingsWindow");
    EXPECT_GT(shown->windowNumber, 0);

    window->showMinimized();
    EXPECT_TRUE(registry->window(handleOf(*window))->isMiniaturized);
    window->hide();
    auto hidden = registry->window(handleOf(*window));
    ASSERT_TRUE(hidden);
    EXPECT_FALSE(hidden->isVisible);
    EXPECT_EQ(hidden->windowNumber, shown->windowNumber);

    auto handle = handleOf(*window);
    window.reset();
    EXPECT_FALSE(registry->window(handle));
}

TEST_F(OwnWindowTrackerTest, AWindowModalDialogIsASheetOfItsWindow) {
    QWidget window;
    window.show();
    auto* sheet = new QDialog(&window);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->show();
    auto entry = registry->window(handleOf(*sheet));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->sheetParent, handleOf(window));

    QDialog free;
    free.show();
    EXPECT_EQ(registry->window(handleOf(free))->sheetParent, std::nullopt);
}

TEST_F(OwnWindowTrackerTest, TheActiveWindowIsTheKeyWindow) {
    QWidget window;
    window.show();
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
    tracker.refresh(&window);
    ASSERT_TRUE(registry->keyWindow());
    EXPECT_EQ(registry->keyWindow()->handle, handleOf(window));
    EXPECT_TRUE(registry->window(handleOf(window))->isKeyWindow);
}

} // namespace
