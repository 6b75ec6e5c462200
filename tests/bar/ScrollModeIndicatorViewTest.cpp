#include "bar/PanelButtons.h"
#include "bar/TarvelloScrollModeIndicatorView.h"
#include "bar/search/TarvelloElementSearchView.h"
#include "platform/desktop/OwnWindowRegistry.h"
#include "platform/ui/WidgetImage.h"

#include "BarLayersTestSupport.h"

#include <QAccessible>
#include <QLineEdit>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>

using namespace tarvello;
using platform::DesktopRect;
using P = ScrollModeIndicatorPresentation;

namespace {

class RecordingScrollMode final : public KeyboardLayerServices::ScrollMode {
public:
    void dismissFromIndicator() override { ++dismissals; }
    int dismissals = 0;
};

class ScrollModeIndicatorViewTest : public ::testing::Test,
                                    protected tarvello::testing::BarLayersTest {
protected:
    ScrollModeIndicatorViewTest() { layers->scrollMode = scrollMode; }

    static std::int64_t windowNumber(BarPanel& bar) {
        auto own = platform::OwnWindowRegistry::shared().window(
            reinterpret_cast<std::uintptr_t>(&bar.window()));
        return own ? own->windowNumber : 0;
    }
    // Where the tap finds an active indicator of a bar on the primary (0, 0, 1920, 1080).
    static DesktopRect expectedRect(BarPanel& bar) {
        auto slot = bar.contentLayout().indicatorSlot;
        auto frame = bar.managedFrame();
        double x = frame.minX() + slot.midX() - 11;
        double bottom = frame.minY() + 42 - (21 - 9) - 18; // 18 high, centred in 42, y up
        return {x, 1080 - (bottom + 18), 22, 18};
    }
    std::optional<DesktopRect> registered(BarPanel& bar) {
        return registry().rect(windowNumber(bar));
    }

    std::shared_ptr<KeyboardLayerServices> layers = std::make_shared<KeyboardLayerServices>();
    platform::ScopedServiceOverride<KeyboardLayerServices> installedLayers{layers};
    std::shared_ptr<RecordingScrollMode> scrollMode = std::make_shared<RecordingScrollMode>();
};

TEST_F(ScrollModeIndicatorViewTest, RegisteredOnlyWhileItCanBeClicked) {
    auto bar = make();
    bar->orderFrontRegardless();
    ASSERT_GT(windowNumber(*bar), 0);
    auto& indicator = bar->scrollModeIndicatorView();
    EXPECT_TRUE(indicator.isHidden());
    EXPECT_EQ(bar->contentLayout().indicatorSlot.width, 0);
    EXPECT_FALSE(registered(*bar));

    bar->setScrollModeIndicatorPresentation(P::scroll);
    EXPECT_EQ(bar->contentLayout().indicatorSlot.width, 24);
    EXPECT_FALSE(indicator.isHidden());
    EXPECT_EQ(indicator.accessibleName(), "Scroll layer");
    EXPECT_EQ(indicator.toolTip(), "Exit Scroll mode for this window");
    EXPECT_EQ(registered(*bar), expectedRect(*bar));
    bar->setScrollModeIndicatorPresentation(P::window);
    EXPECT_EQ(indicator.accessibleName(), "Window command layer");
    EXPECT_EQ(registered(*bar), expectedRect(*bar));

    // The legend or the search field over the bar takes the entry away while they show.
    bar->presentScrollLegendActions(false);
    EXPECT_FALSE(registered(*bar));
    bar->hideScrollLegend();
    EXPECT_EQ(registered(*bar), expectedRect(*bar));
    bar->presentElementSearch({}, nullptr, nullptr);
    EXPECT_FALSE(registered(*bar));
    EXPECT_EQ(indicator.presentation(), P::window) << "still active";
    bar->endElementSearch();
    EXPECT_EQ(registered(*bar), expectedRect(*bar));

    // Hidden bars and bars without the permission have none.
    bar->orderOut();
    EXPECT_FALSE(registered(*bar));
    bar->orderFrontRegardless();
    bar->setAccessibilityPermissionGranted(false);
    EXPECT_TRUE(indicator.isHidden());
    EXPECT_EQ(bar->contentLayout().indicatorSlot.width, 0);
    EXPECT_FALSE(registered(*bar));
    bar->setAccessibilityPermissionGranted(true);
    EXPECT_EQ(registered(*bar), expectedRect(*bar));

    // A bar moved to another display registers under the same number; a closed one leaves none.
    sim->addDisplay({.id = 2, .bounds = {1920, 0, 1440, 900}});
    auto number = windowNumber(*bar);
    bar->attachToScreen(display({1920, 180, 1440, 900}, 2));
    EXPECT_EQ(windowNumber(*bar), number);
    EXPECT_EQ(registered(*bar), expectedRect(*bar));
    EXPECT_EQ(registered(*bar)->x, 1920 + bar->contentLayout().indicatorSlot.midX() - 11);
    bar->close();
    EXPECT_FALSE(registry().rect(number));
}

TEST_F(ScrollModeIndicatorViewTest, APressLeavesScrollModeForTheWindowOnlyWhileActive) {
    auto bar = make();
    bar->orderFrontRegardless();
    auto& indicator = bar->scrollModeIndicatorView();
    EXPECT_FALSE(indicator.performPress());
    bar->setScrollModeIndicatorPresentation(P::scroll);
    indicator.click();
    EXPECT_TRUE(indicator.performPress());
    EXPECT_EQ(scrollMode->dismissals, 2);
    EXPECT_EQ(indicator.cursor().shape(), Qt::PointingHandCursor);
    for (auto [style, name] : {std::pair{TarvelloSettings::InterfaceStyle::light, "light"},
                               std::pair{TarvelloSettings::InterfaceStyle::dark, "dark"}}) {
        useStyle(style);
        ASSERT_TRUE(platform::writeWidgetPng(
            bar->window(), outputFile(std::string("scroll-mode-indicator-") + name + ".png"), 2));
    }
}

TEST_F(ScrollModeIndicatorViewTest, ElementSearchOnTheBarTakesTheKeyboardAndGivesItBack) {
    auto bar = make();
    bar->orderFrontRegardless();
    std::vector<bool> cancels;
    bar->presentElementSearch(
        {{"Save", "Button", "AXButton", {}, {}, {}}},
        [&](bool byUser) { cancels.push_back(byUser); }, nullptr);
    EXPECT_TRUE(bar->isElementSearchShowing());
    EXPECT_TRUE(monitor->elementHintState().snapshot().isElementSearchActiveFlag);
    EXPECT_FALSE(bar->window().windowHandle()->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_EQ(bar->window().focusWidget(), &bar->elementSearchView().searchField());
    EXPECT_EQ(bar->elementSearchView().chips().size(), 1u);

    // Losing the keyboard cancels the search, not by the user, and ends badge mode.
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(&bar->window(), &deactivate);
    EXPECT_EQ(cancels, std::vector<bool>{false});
    EXPECT_EQ(badgeModeEnds, 1);

    bar->endElementSearch();
    EXPECT_FALSE(bar->isElementSearchShowing());
    EXPECT_TRUE(bar->elementSearchView().items().empty());
    EXPECT_FALSE(bar->elementSearchView().onCancel);
    EXPECT_TRUE(bar->window().windowHandle()->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
    QApplication::sendEvent(&bar->window(), &deactivate);
    EXPECT_EQ(cancels.size(), 1u);
}

// What a screen reader reaches from a window: each shown control as "role name".
std::vector<std::string> readableControls(QWidget& window) {
    std::vector<std::string> read;
    std::function<void(QAccessibleInterface&)> walk = [&](QAccessibleInterface& node) {
        for (int index = 0; index < node.childCount(); ++index) {
            auto* child = node.child(index);
            if (!child || child->state().invisible) {
                continue;
            }
            if (child->role() == QAccessible::Button) {
                read.push_back("button " + child->text(QAccessible::Name).toStdString());
            } else if (child->role() == QAccessible::EditableText) {
                read.push_back("field " + child->text(QAccessible::Name).toStdString());
            }
            walk(*child);
        }
    };
    walk(*QAccessible::queryAccessibleInterface(&window));
    return read;
}

// The search covers the bar's items: a screen reader reads the field and the chips alone, and
// finds the items again once the search ends.
TEST_F(ScrollModeIndicatorViewTest, ElementSearchLeavesOnlyItselfToScreenReaders) {
    auto bar = make();
    bar->applyItems(8001, {}, {}, {item(900001, "Clock", true)});
    bar->orderFrontRegardless();
    auto items = readableControls(bar->window());
    ASSERT_GE(items.size(), 3u);
    for (auto shown : {"button Launcher", "button Clock", "button Show Desktop"}) {
        EXPECT_NE(std::find(items.begin(), items.end(), shown), items.end()) << shown;
    }

    bar->presentElementSearch({{"Save", "Button", "AXButton", {}, {}, {}},
                               {"Subject", "Text field", "AXTextField", {}, {}, {}}},
                              nullptr, nullptr);
    EXPECT_EQ(readableControls(bar->window()),
              (std::vector<std::string>{"field Search elements", "button Save", "button Subject"}));
    auto& window = *QAccessible::queryAccessibleInterface(&bar->window());
    auto* launcher = QAccessible::queryAccessibleInterface(&bar->launcherButton());
    EXPECT_EQ(window.indexOfChild(launcher), -1);
    auto centre = bar->launcherButton().mapToGlobal(bar->launcherButton().rect().center());
    auto* hit = window.childAt(centre.x(), centre.y());
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object(), &bar->elementSearchView());
    bar->endElementSearch();
    EXPECT_EQ(readableControls(bar->window()), items);
    EXPECT_GE(window.indexOfChild(launcher), 0);
}

// The tap's thread reads the registry while the main thread shows, moves, hides and closes
// bars: in every settled state it finds exactly that state's rectangle, never a hidden or
// closed bar's.
TEST_F(ScrollModeIndicatorViewTest, TheTapThreadNeverSeesAHiddenOrClosedBarsRectangle) {
    enum Phase { shownLeft, shownRight, hidden, closed };
    std::atomic<std::uint64_t> generation{0}; // odd while the main thread changes things
    std::atomic<int> phase{closed};
    std::atomic<std::int64_t> number{0};
    std::atomic<bool> done{false};
    std::atomic<std::uint64_t> lastChecked{1}; // the generation the tap last checked
    std::atomic<int> checked{0};
    std::atomic<int> failures{0};
    sim->addDisplay({.id = 2, .bounds = {1920, 0, 1920, 1080}});
    // Every bar of the run stands where the first one did, on either display.
    auto first = make();
    first->setScrollModeIndicatorPresentation(P::scroll);
    first->orderFrontRegardless();
    const auto left = expectedRect(*first);
    first->attachToScreen(display({1920, 0, 1920, 1080}, 2));
    const auto right = expectedRect(*first);
    ASSERT_EQ(registered(*first), right);
    first->close();

    std::thread tap([&] {
        while (!done.load()) {
            auto before = generation.load();
            if (before % 2) {
                continue;
            }
            auto state = phase.load();
            auto rect = registry().rect(number.load());
            if (generation.load() != before) {
                continue;
            }
            bool fine = state == shownLeft    ? rect == left
                        : state == shownRight ? rect == right
                                              : !rect;
            failures += fine ? 0 : 1;
            ++checked;
            lastChecked = before;
        }
    });
    // Each state stays until the tap has read it (or a long while has passed).
    auto change = [&](auto&& work, Phase next) {
        generation.fetch_add(1);
        work();
        phase.store(next);
        auto settled = generation.fetch_add(1) + 1;
        for (int spin = 0; lastChecked.load() != settled && spin < 1'000'000; ++spin) {
            std::this_thread::yield();
        }
    };

    std::shared_ptr<BarPanel> bar;
    for (int round = 0; round < 1000; ++round) {
        if (round % 100 == 0) {
            change(
                [&] {
                    if (bar) {
                        bar->close();
                    }
                    bar = make();
                    bar->setScrollModeIndicatorPresentation(P::scroll);
                    bar->orderFrontRegardless();
                    number = windowNumber(*bar);
                },
                shownLeft);
        }
        change([&] { bar->attachToScreen(display({1920, 0, 1920, 1080}, 2)); }, shownRight);
        change([&] { bar->orderOut(); }, hidden);
        change([&] { bar->orderFrontRegardless(); }, shownRight);
        change([&] { bar->attachToScreen(display({0, 0, 1920, 1080}, 1)); }, shownLeft);
        if (round % 100 == 99) {
            change([&] { bar->close(); }, closed);
        }
    }
    done = true;
    tap.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_GE(checked.load(), 4020) << "every state read at least once";
}

} // namespace
