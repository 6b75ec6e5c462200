#include "StashViewsTesting.h"
#include "platform/ui/PreviewView.h"
#include "stash/StashQuickLookPreviewFileStore.h"

#include <QBuffer>
#include <QKeyEvent>
#include <QPushButton>
#include <QWindow>

#include <string>
#include <vector>

using namespace tarvello;
using platform::Appearance;

namespace {

// A row the panel walks from; records the steps it is asked for.
class RecordingRow final : public QWidget, public StashQuickLookSource {
public:
    bool moveFocusAndPreview(int step) override {
        steps.push_back(step);
        return true;
    }
    std::vector<int> steps;
};

// A web view that records what it is told, its removal included.
class RecordingWebView final : public StashWebView {
public:
    explicit RecordingWebView(std::vector<std::string>& log) : log_(log) {}
    ~RecordingWebView() override { log_.push_back("destroyed"); }
    QWidget& widget() override { return widget_; }
    void load(const platform::URL& url) override { log_.push_back("load " + url.absoluteString()); }
    void stopLoading() override { log_.push_back("stop"); }

private:
    std::vector<std::string>& log_;
    QWidget widget_;
};

class StashQuickLookPanelTest : public tarvello::testing::StashViewsTest {
protected:
    StashQuickLookPanelController& controller = StashQuickLookPanelController::shared();
    StashQuickLookPreviewFileStore store{temporary / "previews"};
    std::vector<std::string> webLog;

    ~StashQuickLookPanelTest() override { StashQuickLookPanelController::webViewFactory() = {}; }

    void useRecordingWebViews() {
        StashQuickLookPanelController::webViewFactory() = [this] {
            return std::make_unique<RecordingWebView>(webLog);
        };
    }

    StashQuickLookPreview previewOf(const StashItem& item) {
        return std::get<StashQuickLookPreview>(store.preview(item));
    }

    static StashItem imageItem() {
        QImage image(320, 200, QImage::Format_RGB32);
        image.fill(QColor(40, 120, 200));
        for (int y = 60; y < 140; ++y) {
            for (int x = 100; x < 220; ++x) {
                image.setPixelColor(x, y, QColor(250, 190, 40));
            }
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "TIFF");
        return StashItem{platform::UUID::random(), "Image", std::nullopt,
                         StashItemPayload::image(bytes.toStdString()), std::nullopt};
    }

    bool key(QWidget& target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(&target, &event);
        QApplication::sendPostedEvents();
        return event.isAccepted();
    }

    QPushButton& openButton() { return controller.containerView()->openButton(); }
};

TEST_F(StashQuickLookPanelTest, ThePanelFitsTheScreenWithinItsBounds) {
    struct Case {
        QSize visible;
        QSize panel;
    };
    for (auto [visible, panel] : std::vector<Case>{
             {{1440, 875}, {760, 520}}, {{700, 500}, {668, 468}}, {{380, 250}, {360, 260}}}) {
        EXPECT_EQ(StashQuickLookPanelController::panelSize(visible), panel) << visible.width();
    }
}

TEST_F(StashQuickLookPanelTest, TheOpenButtonNamesTheDefaultApplicationAndOpensTheShownFile) {
    controller.openCurrentURL();
    EXPECT_EQ(actions.beeps, 1) << "nothing shown: nothing to open";

    auto note = previewOf(textItem("Hello from the Stash", "Greeting"));
    controller.show(note, nullptr);
    ASSERT_TRUE(controller.panel());
    EXPECT_TRUE(controller.panel()->isVisible());
    EXPECT_EQ(controller.panel()->windowTitle(), "Greeting");
    EXPECT_EQ(openButton().text(), "Open") << "no default application";
    EXPECT_EQ(openButton().width(), 112);
    ASSERT_TRUE(controller.previewView());
    EXPECT_EQ(controller.previewView()->kind(), platform::PreviewView::Kind::text);

    controller.openCurrentURL();
    EXPECT_EQ(actions.opened, (std::vector<std::string>{note.content.url.path()}));
    EXPECT_TRUE(controller.panel()->isVisible()) << "the panel stays open";

    handlers->setHandlersForPath(
        note.content.url.path(),
        {{"/usr/share/applications/editor.desktop"}, "/usr/share/applications/editor.desktop"});
    controller.show(note, nullptr);
    EXPECT_TRUE(openButton().text().startsWith("Open with ")) << openButton().text().toStdString();
    EXPECT_GE(openButton().width(), 112);
    EXPECT_LE(openButton().width(), 220);
    // A long name is cut at the tail, the whole title in the tip.
    const std::string longName = "Document Viewer and Annotation Suite for Portable Files";
    controller.containerView()->setDefaultApplicationName(longName);
    EXPECT_EQ(openButton().width(), 220);
    EXPECT_TRUE(openButton().text().startsWith("Open with Document"));
    EXPECT_TRUE(openButton().text().endsWith(QChar(0x2026))) << openButton().text().toStdString();
    EXPECT_EQ(openButton().toolTip().toStdString(), "Open with " + longName);
    int textRoom =
        openButton().width() - (openButton().sizeHint().width() + 20 -
                                openButton().fontMetrics().horizontalAdvance(openButton().text()));
    EXPECT_LE(openButton().fontMetrics().horizontalAdvance(openButton().text()), textRoom)
        << "the shortened title fits the button";
    render(*controller.containerView(), "quick-look-long-application-name", Appearance::light);
}

TEST_F(StashQuickLookPanelTest, EscapeClosesAndTheArrowsWalkTheRowThatAsked) {
    RecordingRow row;
    controller.show(previewOf(textItem("one")), &row);
    auto* panel = controller.panel();
    ASSERT_TRUE(panel);
    QWidget* inside = controller.previewView()->keyTarget();
    ASSERT_TRUE(inside);

    EXPECT_TRUE(key(*inside, Qt::Key_Down));
    EXPECT_TRUE(key(*panel, Qt::Key_Up));
    key(*inside, Qt::Key_Down, Qt::ControlModifier);
    key(*inside, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(row.steps, (std::vector<int>{1, -1})) << "modified arrows pass";

    key(*inside, Qt::Key_Escape);
    EXPECT_FALSE(controller.panel()) << "Escape inside the preview closes";
    EXPECT_FALSE(controller.currentItemID());

    controller.show(previewOf(textItem("two")), nullptr);
    ASSERT_TRUE(controller.panel());
    key(*controller.panel(), Qt::Key_Down);
    key(*controller.panel(), Qt::Key_Escape);
    EXPECT_FALSE(controller.panel()) << "Escape on the panel closes";
}

// The preview belongs to the Stash's panel, which the window manager focuses again when the
// preview closes.
TEST_F(StashQuickLookPanelTest, ThePreviewBelongsToTheWindowOfTheRowThatAsked) {
    QWidget stash(nullptr, Qt::Tool);
    auto* row = new RecordingRow;
    row->setParent(&stash);
    stash.show();
    controller.show(previewOf(textItem("one")), row);
    ASSERT_TRUE(controller.panel());
    EXPECT_EQ(controller.panel()->windowHandle()->transientParent(), stash.windowHandle());
    key(*controller.panel(), Qt::Key_Escape);
}

TEST_F(StashQuickLookPanelTest, FilesAndLinksSwapThePreviewAndTheStoppedWebView) {
    auto file = previewOf(textItem("a file"));
    auto link = previewOf(linkItem("https://example.org/page"));

    controller.show(link, nullptr);
    EXPECT_EQ(actions.beeps, 1) << "no web view here";
    EXPECT_FALSE(controller.panel() && controller.panel()->isVisible());

    useRecordingWebViews();
    controller.show(file, nullptr);
    bool firstPreviewGone = false;
    QObject::connect(controller.previewView(), &QObject::destroyed,
                     [&firstPreviewGone] { firstPreviewGone = true; });
    controller.show(link, nullptr);
    EXPECT_TRUE(firstPreviewGone);
    EXPECT_FALSE(controller.previewView());
    ASSERT_TRUE(controller.webView());
    EXPECT_EQ(controller.containerView()->hostedView(), &controller.webView()->widget());
    EXPECT_EQ(controller.currentOpenURL(), link.content.url);

    controller.show(file, nullptr);
    EXPECT_EQ(webLog,
              (std::vector<std::string>{"load https://example.org/page", "stop", "destroyed"}));
    ASSERT_TRUE(controller.previewView());
    EXPECT_EQ(controller.containerView()->hostedView(), controller.previewView());
    EXPECT_EQ(actions.beeps, 1);
}

TEST_F(StashQuickLookPanelTest, Pictures) {
    auto rich = StashItem{platform::UUID::random(), "Rich text", std::nullopt,
                          StashItemPayload::richText(std::string("{\\rtf1 \\b Bold\\b0  words}"),
                                                     "Bold words, as plain text"),
                          std::nullopt};
    controller.show(previewOf(rich), nullptr);
    ASSERT_TRUE(controller.previewView());
    EXPECT_EQ(controller.previewView()->kind(), platform::PreviewView::Kind::text);
    EXPECT_EQ(controller.previewView()->keyTarget()->property("plainText").toString(),
              "Bold words, as plain text")
        << "rich text shows its plain text";

    for (auto appearance : {Appearance::light, Appearance::dark}) {
        useAppearance(appearance);
        controller.show(previewOf(imageItem()), nullptr);
        ASSERT_TRUE(controller.previewView());
        EXPECT_EQ(controller.previewView()->kind(), platform::PreviewView::Kind::image);
        render(*controller.panel(), "panel-image", appearance);
        controller.show(previewOf(textItem("A note copied to the Stash.\nSecond line.", "Note")),
                        nullptr);
        render(*controller.panel(), "panel-text", appearance);
    }
}

} // namespace
