#include "bar/search/ElementSearchChip.h"
#include "bar/search/TarvelloElementSearchView.h"
#include "foundation/TarvelloPalette.h"
#include "foundation/TarvelloSettingsKeyboard.h"
#include "platform/sim/SimulatedDesktop.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/SyntheticInput.h"
#include "platform/ui/WidgetImage.h"

#include "BarViewTestSupport.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>

#include <gtest/gtest.h>

using namespace tarvello;
using platform::SimulatedInputSources;

namespace {

// A search view 900 × 42 on its own, shown, over a simulated desktop's input sources.
class ElementSearchViewTest : public ::testing::Test, protected tarvello::testing::BarViewTest {
protected:
    ElementSearchViewTest() {
        view.resize(900, 42);
        view.beep = [this] { ++beeps; };
        view.show();
    }

    std::vector<ElementSearchItem> items() {
        auto made = [this](std::string title, std::string subtitle, std::string role) {
            ElementSearchItem item{
                std::move(title), std::move(subtitle), std::move(role), {}, {}, {}};
            item.activate = [this, shown = elementSearchTitle(item)] {
                activations.push_back(shown);
            };
            return item;
        };
        return {made("Save", "Button", "AXButton"), made("", "Subject", "AXTextField"),
                made("Zoom", "Button", "AXNoSuchRole")};
    }
    void present() {
        view.present(
            items(), [this](bool byUser) { cancels.push_back(byUser); },
            [this](const std::optional<ElementSearchItem>& item) {
                notices.push_back(item ? elementSearchTitle(*item) : "none");
            });
    }
    static std::string elementSearchTitle(const ElementSearchItem& item) {
        return item.title.empty() ? item.subtitle : item.title;
    }
    bool press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(&view.searchField(), &event);
        return event.isAccepted();
    }
    std::string selectedChipText() {
        for (auto* chip : view.chips()) {
            if (chip->isSelected()) {
                return chip->text();
            }
        }
        return "none";
    }

    std::shared_ptr<platform::SimulatedDesktop> sim = platform::SimulatedDesktop::make();
    platform::ScopedDesktop installed{sim};
    TarvelloElementSearchView view;
    std::vector<std::string> notices;
    std::vector<std::string> activations;
    std::vector<bool> cancels;
    int beeps = 0;
};

TEST_F(ElementSearchViewTest, ArrowsWrapReturnActivatesAndEscapeCancels) {
    present();
    EXPECT_EQ(view.chips().size(), 3u);
    EXPECT_TRUE(view.emptyLabel().isHidden());
    EXPECT_EQ(notices, std::vector<std::string>{"Save"});

    press(Qt::Key_Left);
    EXPECT_EQ(selectedChipText(), "Zoom") << "left from the first selects the last";
    press(Qt::Key_Down);
    EXPECT_EQ(selectedChipText(), "Save") << "right from the last selects the first";
    press(Qt::Key_Right);
    press(Qt::Key_Return);
    EXPECT_EQ(activations, std::vector<std::string>{"Subject"});
    EXPECT_EQ(notices, (std::vector<std::string>{"Save", "Zoom", "Save", "Subject"}));

    // Shifted arrows are the field's own: they select text.
    view.searchField().setText("abc");
    view.searchField().setCursorPosition(3);
    press(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(view.searchField().selectedText(), "c");
    EXPECT_EQ(selectedChipText(), "Subject");

    press(Qt::Key_Escape);
    EXPECT_EQ(cancels, std::vector<bool>{true});
}

TEST_F(ElementSearchViewTest, WithoutMatchesArrowsAreSwallowedAndReturnBeeps) {
    present();
    view.searchField().setText("nothing");
    view.searchField().setCursorPosition(3);
    view.applyFilter("nothing");
    EXPECT_TRUE(view.chips().empty());
    EXPECT_FALSE(view.emptyLabel().isHidden());
    EXPECT_EQ(view.emptyLabel().text(), "No matching elements");
    EXPECT_EQ(notices.back(), "none");
    for (int key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down}) {
        EXPECT_TRUE(view.handleCommand(key == Qt::Key_Left    ? ElementSearchCommand::moveLeft
                                       : key == Qt::Key_Right ? ElementSearchCommand::moveRight
                                       : key == Qt::Key_Up    ? ElementSearchCommand::moveUp
                                                              : ElementSearchCommand::moveDown));
        press(key);
    }
    EXPECT_EQ(view.searchField().cursorPosition(), 3) << "the caret did not move";
    press(Qt::Key_Enter);
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(activations.empty());
    EXPECT_EQ(notices.size(), 2u);
}

TEST_F(ElementSearchViewTest, TypingFiltersAndNotifiesOnlyWhenTheSelectedItemChanges) {
    present();
    platform::SyntheticInput input(view);
    view.searchField().setFocus();
    input.type("s");
    EXPECT_EQ(view.filteredIndices(), (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(notices, std::vector<std::string>{"Save"}) << "the same first item: no notice";
    input.type("u");
    EXPECT_EQ(notices, (std::vector<std::string>{"Save", "Subject"}));
    EXPECT_EQ(view.selectedIndex(), 0u);
    view.applyFilter("");
    EXPECT_EQ(view.filteredIndices().size(), 3u) << "a blank query lists all";
}

TEST_F(ElementSearchViewTest, AChipClicksOnlyWhenReleasedOnItself) {
    present();
    auto* chip = view.chips()[2];
    platform::SyntheticInput input(*chip);
    input.press({5, 5});
    input.release({5, chip->height() + 20.0});
    EXPECT_TRUE(activations.empty());
    EXPECT_EQ(selectedChipText(), "Save");
    input.click({5, 5});
    EXPECT_EQ(activations, std::vector<std::string>{"Zoom"});
    EXPECT_EQ(selectedChipText(), "Zoom");
}

TEST_F(ElementSearchViewTest, AChipShowsTheSubtitleAndNoGapWithoutASymbol) {
    present();
    const auto& chips = view.chips();
    EXPECT_EQ(chips[1]->text(), "Subject");
    EXPECT_EQ(chips[1]->toolTip(), "Subject");
    EXPECT_EQ(chips[1]->accessibleName(), "Subject");
    EXPECT_TRUE(chips[0]->hasGlyph());
    EXPECT_EQ(chips[0]->labelX(), 8 + 14 + 5);
    EXPECT_FALSE(chips[2]->hasGlyph()) << "a role the table does not know";
    EXPECT_EQ(chips[2]->labelX(), 8 + 0 + 1);
    EXPECT_LE(chips[0]->sizeHint().width(), 220);

    auto dark = platform::Appearance::dark;
    EXPECT_EQ(chips[0]->fillColor(dark),
              platform::resolvedQColor(TarvelloPalette::invertedBadgeFillColor(), dark));
    EXPECT_EQ(chips[1]->glyphTint(dark), QColor(15, 110, 86)) << "text fields' accent";
    EXPECT_EQ(chips[1]->labelColor(dark),
              platform::resolvedQColor(TarvelloPalette::primaryTextColor(), dark));
}

TEST_F(ElementSearchViewTest, TheSearchInputSourceComesBackAndAForgottenOneIsDropped) {
    auto& sources = sim->simulatedInputSources();
    present();
    TarvelloSettings::setLauncherSearchInputSourceIdentifier(
        SimulatedInputSources::frenchIdentifier);
    view.focusSearchField();
    EXPECT_EQ(sources.currentInputSourceIdentifier(), SimulatedInputSources::frenchIdentifier);
    // Something switches back before the next turn: the second selection wins.
    sources.selectInputSource(SimulatedInputSources::usIdentifier);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(sources.currentInputSourceIdentifier(), SimulatedInputSources::frenchIdentifier);

    // The source in use while searching is what the next search starts with.
    sources.selectInputSource(SimulatedInputSources::inputMethodIdentifier);
    view.saveSelectedInputSource();
    EXPECT_EQ(TarvelloSettings::launcherSearchInputSourceIdentifier(),
              SimulatedInputSources::inputMethodIdentifier);

    sources.removeInputSource(SimulatedInputSources::inputMethodIdentifier);
    sources.selectInputSource(SimulatedInputSources::usIdentifier);
    view.focusSearchField();
    env.scheduler().runUntilIdle();
    EXPECT_EQ(TarvelloSettings::launcherSearchInputSourceIdentifier(), std::nullopt);
    EXPECT_EQ(sources.currentInputSourceIdentifier(), SimulatedInputSources::usIdentifier);

    // Not editing: nothing is stored.
    view.searchField().clearFocus();
    view.saveSelectedInputSource();
    EXPECT_EQ(TarvelloSettings::launcherSearchInputSourceIdentifier(), std::nullopt);
}

TEST_F(ElementSearchViewTest, RendersTheFieldWithChipsInBothAppearances) {
    for (auto [style, name] : {std::pair{TarvelloSettings::InterfaceStyle::light, "light"},
                               std::pair{TarvelloSettings::InterfaceStyle::dark, "dark"}}) {
        useStyle(style);
        present();
        view.searchField().setText("");
        press(Qt::Key_Right);
        ASSERT_TRUE(platform::writeWidgetPng(
            view, outputFile(std::string("element-search-") + name + ".png"), 2));
    }
    view.applyFilter("nothing");
    ASSERT_TRUE(platform::writeWidgetPng(view, outputFile("element-search-empty.png"), 2));
}

} // namespace
