#include "platform/core/Log.h"
#include "platform/desktop/MimePasteboardItems.h"
#include "platform/ui/QtPasteboard.h"
#include "platform/ui/X11ClipboardRead.h"
#include "support/ChildProcesses.h"
#include "support/RealWaits.h"
#include "support/TemporaryFolder.h"
#include "support/X11TestClientClipboardOwner.h"
#include "support/XvfbServer.h"

#include <QMimeData>
#include <QStringList>

#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

using namespace tarvello::platform;
using tarvello::testing::X11TestClipboardOwner;

namespace {

// Remembers which types were read.
class CountingMimeData final : public QMimeData {
public:
    mutable QStringList read;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override {
        read << mimeType;
        return QMimeData::retrieveData(mimeType, type);
    }
};

struct LogLines {
    std::mutex mutex;
    std::vector<std::string> lines;
    Log::Sink previous = Log::setSink([this](Log::Stream, std::string_view line) {
        std::lock_guard lock(mutex);
        lines.emplace_back(line);
    });
    ~LogLines() { Log::setSink(previous); }

    bool has(const std::string& text) {
        std::lock_guard lock(mutex);
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        });
    }
};

TEST(QtPasteboardReadTest, AnOfferLargerThanWhatIsKeptIsDropped) {
    constexpr std::int64_t megabyte = 1'048'576;
    CountingMimeData data;
    data.setData("text/plain;charset=utf-8", QByteArray(2 * megabyte, 'a'));
    data.setData("text/plain", QByteArray("the same text, never read"));
    data.setData("text/rtf", QByteArray("{\\rtf1 small}"));
    data.setData("image/png", QByteArray("\x89PNG"));

    LogLines unannounced;
    auto items = pasteboardItemsFromMimeData(data);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_FALSE(items[0].data(PasteboardTypes::string));
    EXPECT_TRUE(items[0].data(PasteboardTypes::rtf));
    EXPECT_TRUE(items[0].data(PasteboardTypes::tiff));
    EXPECT_FALSE(data.read.contains("text/plain")); // one type of each kind
    EXPECT_EQ(unannounced.lines,
              std::vector<std::string>{"[Pasteboard] dropped the text/plain;charset=utf-8 offer "
                                       "of 2097152 bytes: at most 1048576 are read"});

    EXPECT_EQ(maximumMimeOfferBytes("image/tiff"), 21 * megabyte);
}

// An X display of its own, named in DISPLAY while the test runs, as the reader finds it.
class X11ClipboardReadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.display()) << "Xvfb did not start";
        ::setenv("DISPLAY", server.display()->c_str(), 1);
        // The server resets as its last client goes, refusing the next one meanwhile.
        x.reset(xcb_connect(server.display()->c_str(), nullptr));
        ASSERT_FALSE(xcb_connection_has_error(x.get()));
    }
    void TearDown() override {
        previous ? ::setenv("DISPLAY", restore.c_str(), 1) : ::unsetenv("DISPLAY");
    }

    // The bytes read as `mimeType`, if any.
    static std::optional<std::string> readAs(const X11ClipboardOffer& offer,
                                             const std::string& mimeType) {
        for (const auto& representation : offer.representations) {
            if (representation.mimeType == mimeType) {
                return representation.bytes;
            }
        }
        return std::nullopt;
    }

    const char* previous = std::getenv("DISPLAY");
    std::string restore = previous ? previous : "";
    tarvello::testing::XvfbServer server{{"640x480x24"}};
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> x{nullptr, &xcb_disconnect};
};

constexpr std::int64_t megabyte = 1'048'576;

TEST_F(X11ClipboardReadTest, AnEmptyClipboardHasNoOwnerAndAHeldOneHas) {
    EXPECT_FALSE(hasX11ClipboardOwner(x.get()));
    auto empty = readX11Clipboard();
    EXPECT_TRUE(empty.answered && empty.representations.empty());
    X11TestClipboardOwner owner(*server.display(), {{{"UTF8_STRING", "ten bytes!"}}});
    ASSERT_TRUE(owner.owns());
    EXPECT_TRUE(hasX11ClipboardOwner(x.get()));
}

// Each kind of content the Stash reads, under the names owners offer it by; an offer larger
// than what is kept of it is sized, never read.
TEST_F(X11ClipboardReadTest, ASaneOwnersOfferIsReadAsTheStashReadsItAndAnOversizedOneDropped) {
    X11TestClipboardOwner owner(
        *server.display(), {{{"STRING", "caf\xe9"},
                             {"UTF8_STRING", "caf\xc3\xa9 au lait"},
                             {"text/x-moz-url", std::string("h\0t\0t\0p\0:\0/\0/\0a\0\n\0A\0", 20)},
                             {"text/rtf", std::string(6 * megabyte, 'r')},
                             {"image/png", "", 100 * megabyte, 256 * 1024, {}, true}}});
    ASSERT_TRUE(owner.owns());
    LogLines log;
    auto offer = readX11Clipboard();
    EXPECT_TRUE(offer.answered);
    EXPECT_EQ(readAs(offer, "text/plain;charset=utf-8"), "caf\xc3\xa9 au lait");
    EXPECT_EQ(readAs(offer, "text/uri-list"), "http://a\r\n");
    EXPECT_EQ(readAs(offer, "text/rtf"), std::nullopt);
    EXPECT_EQ(readAs(offer, "image/png"), std::nullopt);
    EXPECT_TRUE(log.has("[Pasteboard] dropped the image/png offer of 104857600 bytes"));
    EXPECT_TRUE(log.has("[Pasteboard] dropped the text/rtf offer of 6291456 bytes"));

    // Text under the oldest name only is Latin-1.
    X11TestClipboardOwner older(*server.display(), {{{"STRING", "caf\xe9"}}});
    EXPECT_EQ(readAs(readX11Clipboard(), "text/plain"), "caf\xc3\xa9");
}

// Owners that once froze the main thread, read off it: each still gives its text where a sane
// one would, within the reader's bounds.
TEST_F(X11ClipboardReadTest, HostileOwnersAreReadWithinBounds) {
    struct Case {
        const char* name;
        X11TestClipboardOwner::Answers answers;
        std::optional<std::string> text;
        const char* said;
    };
    const X11TestClipboardOwner::Offer text{"UTF8_STRING", "copied"};
    X11TestClipboardOwner::Offer trickled{"UTF8_STRING", "", 100 * megabyte, 256 * 1024,
                                          std::chrono::milliseconds(50)};
    X11TestClipboardOwner::Offer chunked{"UTF8_STRING", "", 300'000, 64 * 1024};
    const Case cases[] = {
        {"a million types",
         {{text}, 1'000'000},
         "copied",
         "[Pasteboard] the clipboard's owner offers 1000002 types: only the first 1024 are "
         "looked at"},
        {"answers after 500 ms", {{text}, 0, std::chrono::milliseconds(500)}, "copied", nullptr},
        {"100 MB in slow chunks",
         {{trickled}},
         std::nullopt,
         "[Pasteboard] dropped the text/plain;charset=utf-8 offer of 1310720 bytes"},
        {"an incremental offer within bounds", {{chunked}}, std::string(300'000, 'x'), nullptr},
        {"never answers",
         {{text}, 0, std::chrono::hours(1)},
         std::nullopt,
         "[Pasteboard] the clipboard's owner did not answer in 3 s: its offer is not read"},
    };
    for (const auto& [name, answers, expected, said] : cases) {
        SCOPED_TRACE(name);
        X11TestClipboardOwner owner(*server.display(), answers);
        ASSERT_TRUE(owner.owns());
        LogLines log;
        auto offer = readX11Clipboard();
        EXPECT_EQ(offer.answered, answers.delay < std::chrono::seconds(3));
        EXPECT_EQ(readAs(offer, "text/plain;charset=utf-8"), expected);
        if (said) {
            EXPECT_TRUE(log.has(said));
        }
    }
}

// An owner trickling a transfer: a read of it gives up once abandoned, a later owner's copy is
// read while the first is still being taken to its end, and that ends within its bound.
TEST_F(X11ClipboardReadTest, ATricklingOwnerHoldsNoLaterCopy) {
    X11ClipboardReadLimits limits;
    limits.transfer = std::chrono::seconds(2);
    X11TestClipboardOwner trickling(
        *server.display(),
        {{{"UTF8_STRING", "", 100 * megabyte, 16 * 1024, std::chrono::milliseconds(100)}}});
    ASSERT_TRUE(trickling.owns());
    std::atomic<bool> changed = false;
    std::thread change([&] {
        tarvello::testing::eventually([&] { return trickling.bytesSent() > 0; },
                                      "the trickle begun");
        changed = true;
    });
    auto first = readX11Clipboard([&] { return changed.load(); }, limits);
    change.join();
    EXPECT_EQ(readAs(first, "text/plain;charset=utf-8"), std::nullopt);

    X11TestClipboardOwner later(*server.display(), {{{"UTF8_STRING", "later"}}});
    ASSERT_TRUE(later.owns());
    auto second = readX11Clipboard({}, limits);
    EXPECT_EQ(readAs(second, "text/plain;charset=utf-8"), "later");
    // The abandoned transfer is taken no further than its bound.
    tarvello::testing::eventually(
        [&] {
            auto before = trickling.bytesSent();
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            return trickling.bytesSent() == before;
        },
        "the trickle left");
}

// A real owner that, like many, announces no size for an incremental transfer and answers
// nobody else while one is open.
TEST_F(X11ClipboardReadTest, ALargeRealOfferIsDroppedAndItsOwnerStillAnswers) {
    tarvello::testing::TemporaryFolder folder;
    constexpr std::int64_t offered = 3 * megabyte;
    std::ofstream(folder / "offer.txt") << std::string(offered, 'a');
    auto owner = tarvello::testing::spawnChild(
        "xclip", {"-quiet", "-selection", "clipboard", "-i", folder / "offer.txt"}, -1,
        {{"DISPLAY", *server.display()}, {"PATH", std::getenv("PATH")}}, folder / "xclip.log");
    ASSERT_TRUE(owner) << "xclip did not start";
    struct Stop {
        int pid;
        ~Stop() { tarvello::testing::stopProcess(pid); }
    } stop{*owner};
    ASSERT_TRUE(tarvello::testing::eventually([&] { return hasX11ClipboardOwner(x.get()); },
                                              "xclip owning the clipboard"));
    for (int read = 0; read < 3; ++read) {
        LogLines log;
        auto offer = readX11Clipboard();
        ASSERT_TRUE(offer.answered) << "read " << read << ": the owner no longer answers";
        EXPECT_TRUE(offer.representations.empty());
        EXPECT_TRUE(log.has("[Pasteboard] dropped the text/plain;charset=utf-8 offer of"));
    }
}

} // namespace
