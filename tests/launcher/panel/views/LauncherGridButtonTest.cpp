#include "launcher/panel/views/LauncherGridButton.h"

#include "LauncherViewTestSupport.h"
#include "foundation/TarvelloPalette.h"
#include "foundation/views/TarvelloNotificationBadgeView.h"
#include "launcher/panel/views/LauncherBadgeView.h"
#include "launcher/panel/views/LauncherTextLabel.h"
#include "platform/core/PropertyList.h"
#include "support/TemporaryFolder.h"

#include <QDrag>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include <fstream>

using namespace tarvello;
namespace support = tarvello::testing;
using support::sendMouse;

namespace {

class LauncherGridButtonTest : public ::testing::Test, protected support::LauncherViewFixture {
protected:
    LauncherGridButtonTest() {
        tile.resize(84, 90);
        tile.onActivate = [this](const LauncherGridEntry& entry,
                                 const LauncherGridPointerEvent& event) {
            activations.push_back({entry.displayTitle(), event.clickCount});
        };
        tile.onBeginDrag = [this](const LauncherGridEntry&, const LauncherGridPointerEvent&,
                                  LauncherGridButton&) {
            ++dragRequests;
            return true;
        };
        previousRunner = LauncherGridButton::dragRunner();
        LauncherGridButton::dragRunner() = [this](QDrag& drag, Qt::DropActions actions) {
            EXPECT_TRUE(tile.hasActiveDrag()) << "a drag runs while its session lasts";
            drags.push_back({drag.mimeData()->formats(), drag.mimeData()->urls(),
                             drag.mimeData()->data("NSFilenamesPboardType"), actions});
        };
    }
    ~LauncherGridButtonTest() override { LauncherGridButton::dragRunner() = previousRunner; }

    std::string file(const std::string& name) {
        std::ofstream(folder / name) << "content";
        return folder / name;
    }
    // Press, move `distance` points right, release.
    void pressMoveRelease(double distance) {
        sendMouse(tile, QEvent::MouseButtonPress, {40, 40});
        sendMouse(tile, QEvent::MouseMove, {40 + distance, 40});
        sendMouse(tile, QEvent::MouseButtonRelease, {40 + distance, 40});
    }

    struct Drag {
        QStringList formats;
        QList<QUrl> urls;
        QByteArray paths;
        Qt::DropActions actions;
    };
    support::TemporaryFolder folder;
    LauncherGridButton tile;
    std::vector<std::pair<std::string, int>> activations;
    int dragRequests = 0;
    std::vector<Drag> drags;
    LauncherGridButton::DragRunner previousRunner;
};

TEST_F(LauncherGridButtonTest, APressAndReleaseWithinSixPointsActivatesOnce) {
    tile.configure(LauncherGridEntry::application(support::applicationItem("Notes.APP")), false);
    EXPECT_EQ(tile.titleField().text(), "Notes");
    pressMoveRelease(5);
    ASSERT_EQ(activations.size(), 1u);
    EXPECT_EQ(activations[0], (std::pair<std::string, int>{"Notes", 1}));
    EXPECT_FALSE(tile.isHighlighted());
    // A double click's second press reports two clicks.
    sendMouse(tile, QEvent::MouseButtonDblClick, {40, 40});
    sendMouse(tile, QEvent::MouseButtonRelease, {40, 40});
    EXPECT_EQ(activations.back().second, 2);
}

TEST_F(LauncherGridButtonTest, AFileTileMovedSixPointsStartsACopyDragOfItsFile) {
    const auto path = file("report.txt");
    tile.configure(LauncherGridEntry::recentItem(support::recentItem(path)), true);
    pressMoveRelease(6);
    EXPECT_TRUE(activations.empty()) << "the drag took the press";
    ASSERT_EQ(drags.size(), 1u);
    EXPECT_EQ(drags[0].actions, Qt::CopyAction);
    EXPECT_TRUE(drags[0].formats.contains("text/uri-list"));
    EXPECT_EQ(drags[0].urls, QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(path))});
    const auto paths = platform::PropertyList::decode(drags[0].paths.toStdString());
    ASSERT_TRUE(paths);
    EXPECT_EQ(*paths, platform::PropertyValue(platform::PropertyArray{path}));
    EXPECT_FALSE(tile.hasActiveDrag()) << "the session ended";
}

TEST_F(LauncherGridButtonTest, TilesThatMayNotDragActivateOnRelease) {
    struct Case {
        const char* name;
        std::optional<LauncherGridEntry> entry;
        bool allowsDragging;
    };
    const Case cases[] = {
        {"an application", LauncherGridEntry::application(support::applicationItem("Mail")), false},
        {"a disk image", LauncherGridEntry::recentItem(support::recentItem(file("Installer.dmg"))),
         true},
    };
    for (const auto& each : cases) {
        activations.clear();
        tile.configure(*each.entry, each.allowsDragging);
        pressMoveRelease(200);
        EXPECT_TRUE(drags.empty()) << each.name;
        EXPECT_EQ(activations.size(), 1u) << each.name << ": the release counts anywhere";
    }
    EXPECT_EQ(dragRequests, 1) << "only the file was asked about, and refused by its type";
}

TEST_F(LauncherGridButtonTest, WithoutPointerHighlightingNoHoverOrPressButClicksWork) {
    tile.configure(LauncherGridEntry::application(support::applicationItem("Maps")), false);
    QEnterEvent enter({10, 10}, {10, 10}, {10, 10});
    QApplication::sendEvent(&tile, &enter);
    EXPECT_TRUE(tile.isHovered());
    tile.setAllowsPointerHighlighting(false);
    EXPECT_FALSE(tile.isHovered()) << "turning it off drops the hover";
    QApplication::sendEvent(&tile, &enter);
    sendMouse(tile, QEvent::MouseButtonPress, {40, 40});
    EXPECT_FALSE(tile.isHovered());
    EXPECT_FALSE(tile.isHighlighted());
    EXPECT_FALSE(tile.layerBackgroundColor());
    sendMouse(tile, QEvent::MouseButtonRelease, {40, 40});
    EXPECT_EQ(activations.size(), 1u);
}

TEST_F(LauncherGridButtonTest, ABadgeLetterHidesTheNotificationBadgeUntilCleared) {
    tile.configure(LauncherGridEntry::application(support::applicationItem("Mail")), false);
    tile.setNotificationBadgeText("3");
    EXPECT_FALSE(tile.notificationBadgeView().isHidden());
    tile.setBadgeText("a");
    EXPECT_FALSE(tile.badgeLabel().isHidden());
    EXPECT_TRUE(tile.notificationBadgeView().isHidden());
    tile.setBadgeText(std::nullopt);
    EXPECT_TRUE(tile.badgeLabel().isHidden());
    EXPECT_FALSE(tile.notificationBadgeView().isHidden());
    const QRect badge = tile.notificationBadgeView().geometry();
    EXPECT_EQ(badge.x() + badge.width(), 71) << "a point in from the icon's right edge";
    EXPECT_EQ(badge.y(), 2);
}

// The title is measured once for each text and font: a new text or font is measured again.
TEST_F(LauncherGridButtonTest, TheTitleIsMeasuredAgainForANewTextOrFont) {
    auto& title = tile.titleField();
    title.setText("Mail");
    const auto mail = title.sizeHint();
    EXPECT_EQ(mail.height(), title.lineHeight());
    title.setText("Mail and Calendar");
    EXPECT_GT(title.sizeHint().width(), mail.width());
    const auto before = title.sizeHint();
    QFont larger = title.font();
    larger.setPixelSize(QFontInfo(title.font()).pixelSize() * 2);
    title.setFont(larger);
    EXPECT_GT(title.sizeHint().width(), before.width());
    EXPECT_GT(title.lineHeight(), before.height());
    EXPECT_EQ(title.sizeHint().height(), title.lineHeight());
}

// A label keeps its text shaped between paints: a new text or width is drawn as a new label
// would draw it.
TEST_F(LauncherGridButtonTest, ATitleDrawsItsNewTextAndWidth) {
    auto drawn = [](LauncherTextLabel& label) { return label.grab().toImage(); };
    auto fresh = [&](const QString& text, int width) {
        LauncherTextLabel label(platform::systemFont(11), Qt::AlignHCenter,
                                LauncherTextLabel::Truncation::tail);
        label.setText(text);
        label.resize(width, 14);
        return drawn(label);
    };
    LauncherTextLabel label(platform::systemFont(11), Qt::AlignHCenter,
                            LauncherTextLabel::Truncation::tail);
    label.resize(84, 14);
    label.setText("Mail");
    const auto mail = drawn(label);
    label.setText("Calendar");
    EXPECT_NE(drawn(label), mail);
    EXPECT_EQ(drawn(label), fresh("Calendar", 84));
    label.resize(30, 14);
    ASSERT_TRUE(label.displayedText().endsWith(QChar(0x2026)));
    EXPECT_EQ(drawn(label), fresh("Calendar", 30)) << "elided";
    label.resize(84, 14);
    EXPECT_EQ(drawn(label), fresh("Calendar", 84)) << "whole again";
}

TEST_F(LauncherGridButtonTest, SelectionOutranksThePointer) {
    namespace P = TarvelloPalette;
    const auto selectedHovered = LauncherGridButton::tileStyle(true, true);
    EXPECT_EQ(selectedHovered.background, &P::sharedAccentFillColor());
    EXPECT_EQ(selectedHovered.borderWidth, 1.5);
    EXPECT_EQ(selectedHovered.borderColor, &P::sharedAccentColor());
    const auto hovered = LauncherGridButton::tileStyle(false, true);
    EXPECT_EQ(hovered.background, &P::sharedFaintLabelColor());
    EXPECT_EQ(hovered.borderWidth, 0);
    EXPECT_EQ(hovered.borderColor, nullptr);
    EXPECT_EQ(LauncherGridButton::tileStyle(false, false).background, nullptr);

    tile.configure(LauncherGridEntry::application(support::applicationItem("Maps")), false);
    tile.setKeyboardSelected(true);
    QEnterEvent enter({10, 10}, {10, 10}, {10, 10});
    QApplication::sendEvent(&tile, &enter);
    EXPECT_EQ(tile.layerBackgroundColor(), P::sharedAccentFillColor().light);
    EXPECT_EQ(tile.layerBorderWidth(), 1.5);
}

TEST_F(LauncherGridButtonTest, ALateIconForAnotherEntryIsIgnored) {
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(QColor(30, 160, 90));
    const auto photo = folder / "photo.png";
    ASSERT_TRUE(picture.save(QString::fromStdString(photo)));
    tile.configure(LauncherGridEntry::recentItem(support::recentItem(photo)), true);
    const QImage placeholder = tile.iconView().image();
    env.scheduler().runUntilIdle();
    const QImage thumbnail = tile.iconView().image();
    EXPECT_NE(thumbnail, placeholder) << "the thumbnail replaced the file icon";
    EXPECT_EQ(thumbnail.pixelColor(thumbnail.width() / 2, thumbnail.height() / 2),
              QColor(30, 160, 90));

    const auto other = folder / "other.png";
    ASSERT_TRUE(picture.save(QString::fromStdString(other)));
    tile.configure(LauncherGridEntry::recentItem(support::recentItem(other)), true);
    tile.configure(LauncherGridEntry::application(support::applicationItem("Maps")), false);
    const QImage application = tile.iconView().image();
    env.scheduler().runUntilIdle();
    EXPECT_EQ(tile.iconView().image(), application) << "the tile shows Maps now";
}

} // namespace
