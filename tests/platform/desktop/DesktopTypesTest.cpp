#include "platform/desktop/Accessibility.h"
#include "platform/desktop/Desktop.h"
#include "platform/desktop/OwnWindowRegistry.h"
#include "platform/desktop/WindowServer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <type_traits>

using namespace tarvello::platform;

namespace {

TEST(DesktopTypesTest, ElementsCompareByIdentityAndKeepTheirOwnTimeout) {
    AXElement first(300, 7);
    AXElement again(300, 7);
    AXElement copy = first;
    EXPECT_EQ(first, again);
    EXPECT_NE(first, AXElement(301, 7));
    EXPECT_NE(first, AXElement());
    EXPECT_EQ(AXElementHash()(first), AXElementHash()(again));

    // Accessibility's timeout setter needs no desktop: it only touches the handle.
    struct Client : Accessibility {
        bool isProcessTrusted() override { return true; }
        bool isProcessTrustedWithPrompt(bool) override { return true; }
        AXElement applicationElement(int) override { return {}; }
        AXElement systemWideElement() override { return {}; }
        AXActionNamesResult copyActionNames(const AXElement&) override { return {}; }
        AXAttributeResult copyAttributeValue(const AXElement&, std::string_view) override {
            return {};
        }
        AXMultipleAttributeResult
        copyMultipleAttributeValues(const AXElement&, const std::vector<std::string_view>&) override {
            return {};
        }
        AXSettableResult isAttributeSettable(const AXElement&, std::string_view) override {
            return {};
        }
        AXError setAttributeValue(const AXElement&, std::string_view, const AXValue&) override {
            return AXError::success;
        }
        AXError performAction(const AXElement&, std::string_view) override {
            return AXError::success;
        }
        AXElementResult elementAtPosition(const AXElement&, float, float) override { return {}; }
        AXWindowNumberResult windowNumber(const AXElement&) override { return {}; }
        AXObserverCreation createObserver(int, AXObserverCallback) override { return {}; }
    } client;
    EXPECT_EQ(client.setMessagingTimeout(first, 1.0), AXError::success);
    EXPECT_EQ(copy.messagingTimeout(), 1.0);
    EXPECT_EQ(again.messagingTimeout(), 0.0);
    EXPECT_EQ(client.setMessagingTimeout(first, -1), AXError::illegalArgument);
    EXPECT_EQ(client.setMessagingTimeout(AXElement(), 1.0), AXError::illegalArgument);
}

TEST(DesktopTypesTest, BoundsDictionariesNeedFourNumbers) {
    DesktopRect rect{-10, 20.5, 300, 0};
    EXPECT_EQ(rectFromBoundsDictionary(boundsDictionary(rect)), rect);
    EXPECT_EQ(rectFromBoundsDictionary(PropertyDictionary{{"X", 1}, {"Y", 2}, {"Width", 3}}),
              std::nullopt);
    EXPECT_EQ(rectFromBoundsDictionary(
                  PropertyDictionary{{"X", 1}, {"Y", 2}, {"Width", "3"}, {"Height", 4}}),
              std::nullopt);
    EXPECT_EQ(rectFromBoundsDictionary(PropertyValue(5)), std::nullopt);
}

// A frame of one space is never taken for the other without the conversion.
static_assert(!std::is_convertible_v<ScreenRect, DesktopRect>);
static_assert(!std::is_convertible_v<DesktopRect, ScreenRect>);
static_assert(!std::is_constructible_v<DesktopRect, ScreenRect>);
static_assert(!std::is_invocable_v<decltype(&DesktopRect::contains), DesktopRect, ScreenPoint>);

TEST(DesktopTypesTest, SpacesConvertByFlippingAboutThePrimaryDisplayHeight) {
    // A second display above and to the right of a 1512 x 982 primary display.
    const ScreenRect above{1512, 982, 2560, 1440};
    const DesktopRect converted = toDesktopSpace(above, 982);
    EXPECT_EQ(converted, (DesktopRect{1512, -1440, 2560, 1440}));
    EXPECT_EQ(toScreenSpace(converted, 982), above);
    // The primary display maps onto itself; its top-left corner is y = 0 in desktop space.
    EXPECT_EQ(toDesktopSpace(ScreenRect{0, 0, 1512, 982}, 982), (DesktopRect{0, 0, 1512, 982}));
    EXPECT_EQ(toDesktopSpace(ScreenPoint{10, 982}, 982), (DesktopPoint{10, 0}));
    EXPECT_EQ(toScreenSpace(DesktopPoint{10, 900}, 982), (ScreenPoint{10, 82}));
}

TEST(DesktopTypesTest, RectanglesContainHalfOpenAndMeasureTheirOverlap) {
    const DesktopRect left{0, 0, 100, 100};
    const DesktopRect right{100, 0, 100, 100};
    EXPECT_TRUE(left.contains({99.5, 0}));
    EXPECT_FALSE(left.contains({100, 50}));
    EXPECT_TRUE(right.contains({100, 50}));
    EXPECT_EQ(left.intersectionArea(right), 0);
    EXPECT_EQ(left.intersectionArea(DesktopRect{50, 50, 100, 100}), 2500);
    EXPECT_EQ(left.center(), (DesktopPoint{50, 50}));
}

TEST(DesktopTypesTest, WithoutAnInstalledDesktopReadsFailClearly) {
    ScopedDesktop none(nullptr);
    EXPECT_THROW(Desktop::current(), std::logic_error);
}

TEST(DesktopTypesTest, OwnWindowRegistryKeepsOrderAndForgetsTheKeyWindowItRemoves) {
    OwnWindowRegistry registry;
    registry.setWindow(OwnWindow{.handle = 1, .windowNumber = 10});
    registry.setWindow(OwnWindow{.handle = 2, .windowNumber = 20});
    registry.setWindow(OwnWindow{.handle = 1, .windowNumber = 11});
    ASSERT_EQ(registry.windows().size(), 2u);
    EXPECT_EQ(registry.windows()[0].windowNumber, 11);
    registry.setKeyWindow(2);
    EXPECT_EQ(registry.keyWindow()->windowNumber, 20);
    registry.removeWindow(2);
    EXPECT_FALSE(registry.keyWindow());
    EXPECT_EQ(registry.mainBundleIdentifier(), "co.morvane.Tarvello");
}

} // namespace
