#include "platform/ui/PreviewView.h"

#include "platform/ui/OffscreenApplication.h"
#include "platform/ui/WidgetImage.h"
#include "support/TemporaryFolder.h"
#include "support/TestPaths.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <fstream>

using namespace tarvello::platform;
using tarvello::testing::TemporaryFolder;

namespace {

class PreviewViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureApplication();
        std::ofstream(folder / "notes.txt") << "First line\n" << std::string(4000, 'x') << "\n";
        std::ofstream(folder / "data.json") << "{\"key\": [1, 2, 3]}\n";
        std::ofstream(folder / "blob.bin", std::ios::binary) << std::string("\0\1\2\3", 4);
        QImage image(64, 40, QImage::Format_ARGB32);
        image.fill(QColor(40, 120, 220));
        image.save(QString::fromStdString(folder / "picture.png"));
        QPdfWriter pdf(QString::fromStdString(folder / "paper.pdf"));
        QPainter painter(&pdf);
        painter.setFont(QFont("Inter", 28));
        painter.fillRect(QRect(600, 600, 4000, 400), QColor(220, 60, 40));
        painter.drawText(600, 2000, "A page of a document");
        pdf.newPage();
        painter.drawText(600, 2000, "Another page");
        painter.end();
        folder.makeFolder("Projects");
    }
    void TearDown() override { PreviewView::setFailsForTesting(false); }

    std::unique_ptr<PreviewView> make(const std::string& name, PreviewView::Options options = {}) {
        auto view = PreviewView::make(folder / name, options);
        if (view) {
            view->resize(400, 300);
            view->layout()->activate();
        }
        return view;
    }
    static std::filesystem::path outputFile(const std::string& name) {
        return std::filesystem::path(tarvello::testing::buildDirectory()) / "test-output" /
               "preview" / name;
    }

    TemporaryFolder folder;
};

TEST_F(PreviewViewTest, EachKindOfFileGetsItsOwnPreview) {
    struct Case {
        std::string name;
        PreviewView::Options options;
        PreviewView::Kind kind;
        bool hasDocument;
    };
    using Kind = PreviewView::Kind;
    const Case cases[] = {
        {"notes.txt", {}, Kind::text, true},
        {"data.json", {.treatAsText = true}, Kind::text, true},
        {"picture.png", {}, Kind::image, false},
        {"paper.pdf", {}, Kind::pdf, true},
        {"Projects", {.isFolder = true}, Kind::placeholder, false},
        {"blob.bin", {.treatAsText = true}, Kind::placeholder, false},
    };
    for (const auto& c : cases) {
        auto view = make(c.name, c.options);
        ASSERT_TRUE(view) << c.name;
        EXPECT_EQ(view->kind(), c.kind) << c.name;
        EXPECT_EQ(view->firstDocumentScrollArea() != nullptr, c.hasDocument) << c.name;
        // A page is drawn once its rendering, asked for by the first paint, is delivered.
        renderWidget(*view);
        QCoreApplication::processEvents();
        EXPECT_TRUE(writeWidgetPng(*view, outputFile(c.name + ".png"), 2)) << c.name;
    }
    auto text = make("notes.txt");
    auto* editor = qobject_cast<QPlainTextEdit*>(text->firstDocumentScrollArea());
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->isReadOnly());
    EXPECT_TRUE(editor->toPlainText().startsWith("First line"));
    EXPECT_EQ(text->documentScrollAreaAt(QPoint(200, 150)), editor);
    EXPECT_EQ(text->documentScrollAreaAt(QPoint(500, 150)), nullptr);
}

TEST_F(PreviewViewTest, AMissingFileOrAForcedFailureMakesNoPreview) {
    EXPECT_FALSE(make("gone.txt"));
    PreviewView::setFailsForTesting(true);
    EXPECT_FALSE(make("notes.txt"));
}

TEST_F(PreviewViewTest, ContentTypesComeFromTheFile) {
    EXPECT_EQ(PreviewView::contentType(folder / "paper.pdf"), PreviewContentType::pdf);
    EXPECT_EQ(PreviewView::contentType(folder / "notes.txt"), PreviewContentType::text);
    EXPECT_EQ(PreviewView::contentType(folder / "picture.png"), PreviewContentType::other);
    EXPECT_EQ(PreviewView::contentType("/nonexistent/thing.zz9q"), PreviewContentType::unknown);
}

} // namespace
