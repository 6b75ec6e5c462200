#include "platform/desktop/Accessibility.h"
#include "platform/desktop/Desktop.h"
#include "platform/desktop/OwnWindowRegistry.h"
#include "platform/desktop/WindowServer.h"

#include <gtest/gtest.h>

#include <stdexcept>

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
        AXAttributeResult copyAttributeValue(const AXElement&, std::string_view) override {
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
    Rect rect{-10, 20.5, 300, 0};
    EXPECT_EQ(rectFromBoundsDictionary(boundsDictionary(rect)), rect);
    EXPECT_EQ(rectFromBoundsDictionary(PropertyDictionary{{"X", 1}, {"Y", 2}, {"Width", 3}}),
              std::nullopt);
    EXPECT_EQ(rectFromBoundsDictionary(
                  PropertyDictionary{{"X", 1}, {"Y", 2}, {"Width", "3"}, {"Height", 4}}),
              std::nullopt);
    EXPECT_EQ(rectFromBoundsDictionary(PropertyValue(5)), std::nullopt);
}

TEST(DesktopTypesTest, WithoutAnInstalledDesktopReadsFailClearly) {
    auto previous = Desktop::install(nullptr);
    EXPECT_THROW(Desktop::current(), std::logic_error);
    Desktop::install(previous);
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
