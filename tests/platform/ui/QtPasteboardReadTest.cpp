#include "platform/core/Log.h"
#include "platform/desktop/MimePasteboardItems.h"
#include "platform/ui/QtPasteboard.h"
#include "platform/ui/X11ClipboardOfferSizes.h"
#include "support/ChildProcesses.h"
#include "support/RealWaits.h"
#include "support/TemporaryFolder.h"
#include "support/XvfbServer.h"

#include <QMimeData>
#include <QStringList>

#include <xcb/xcb.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <poll.h>
#include <thread>

#include <gtest/gtest.h>

using namespace tarvello::platform;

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
    std::vector<std::string> lines;
    Log::Sink previous =
        Log::setSink([this](Log::Stream, std::string_view line) { lines.emplace_back(line); });
    ~LogLines() { Log::setSink(previous); }
};

TEST(QtPasteboardReadTest, AnOfferLargerThanWhatIsKeptIsDroppedAndAnAnnouncedOneNeverRead) {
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

    // Sizes told before reading: a 100 MB image is not read at all.
    data.read.clear();
    LogLines announced;
    items = pasteboardItemsFromMimeData(data, [](const std::string& type) {
        return type == "image/png" ? std::optional<std::int64_t>(100 * megabyte) : std::nullopt;
    });
    ASSERT_EQ(items.size(), 1u);
    EXPECT_FALSE(items[0].data(PasteboardTypes::tiff));
    EXPECT_FALSE(data.read.contains("image/png"));
    EXPECT_EQ(announced.lines.size(), 2u);
    EXPECT_EQ(maximumMimeOfferBytes("image/tiff"), 21 * megabyte);
}

// Owns the clipboard of a display on a connection of its own and answers each request on its
// own thread: a small offer is written whole, a large one announced for an incremental transfer.
class ClipboardOwner final {
public:
    struct Offer {
        std::uint32_t size = 0;
        bool incremental = false;
    };

    ClipboardOwner(const std::string& display, std::map<std::string, Offer> offers)
        : offers_(std::move(offers)), x_(xcb_connect(display.c_str(), nullptr)) {
        auto* screen = xcb_setup_roots_iterator(xcb_get_setup(x_)).data;
        window_ = xcb_generate_id(x_);
        xcb_create_window(x_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        auto clipboard = atom("CLIPBOARD");
        xcb_set_selection_owner(x_, window_, clipboard, XCB_CURRENT_TIME);
        auto owner =
            xcb_get_selection_owner_reply(x_, xcb_get_selection_owner(x_, clipboard), nullptr);
        owns_ = owner && owner->owner == window_;
        std::free(owner);
        thread_ = std::thread([this] { answer(); });
    }
    ~ClipboardOwner() {
        stop_ = true;
        thread_.join();
        xcb_disconnect(x_);
    }

    bool owns() const { return owns_; }

private:
    xcb_atom_t atom(const std::string& name) {
        auto* reply = xcb_intern_atom_reply(
            x_, xcb_intern_atom(x_, 0, static_cast<std::uint16_t>(name.size()), name.data()),
            nullptr);
        auto value = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return value;
    }

    std::string nameOf(xcb_atom_t atom) {
        auto* reply = xcb_get_atom_name_reply(x_, xcb_get_atom_name(x_, atom), nullptr);
        std::string name =
            reply ? std::string(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply))
                  : "";
        std::free(reply);
        return name;
    }

    void answer() {
        while (!stop_) {
            auto* event = xcb_poll_for_event(x_);
            if (!event) {
                pollfd readable{xcb_get_file_descriptor(x_), POLLIN, 0};
                ::poll(&readable, 1, 50);
                continue;
            }
            if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST) {
                respond(*reinterpret_cast<xcb_selection_request_event_t*>(event));
            }
            std::free(event);
        }
    }

    void respond(const xcb_selection_request_event_t& request) {
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        auto offer = offers_.find(nameOf(request.target));
        if (offer == offers_.end()) {
            notify.property = XCB_ATOM_NONE;
        } else if (offer->second.incremental) {
            xcb_change_property(x_, XCB_PROP_MODE_REPLACE, request.requestor, request.property,
                                atom("INCR"), 32, 1, &offer->second.size);
            notify.property = request.property;
        } else {
            std::string bytes(offer->second.size, 'x');
            xcb_change_property(x_, XCB_PROP_MODE_REPLACE, request.requestor, request.property,
                                request.target, 8, offer->second.size, bytes.data());
            notify.property = request.property;
        }
        xcb_send_event(x_, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&notify));
        xcb_flush(x_);
    }

    std::map<std::string, Offer> offers_;
    xcb_connection_t* x_;
    xcb_window_t window_ = XCB_WINDOW_NONE;
    bool owns_ = false;
    std::atomic<bool> stop_ = false;
    std::thread thread_;
};

TEST(X11ClipboardOfferSizesTest, AnEmptyClipboardHasNoOwnerAndAHeldOneHas) {
    tarvello::testing::XvfbServer server({"640x480x24"});
    ASSERT_TRUE(server.display()) << "Xvfb did not start";
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> x(
        xcb_connect(server.display()->c_str(), nullptr), &xcb_disconnect);
    ASSERT_FALSE(xcb_connection_has_error(x.get()));
    EXPECT_FALSE(hasX11ClipboardOwner(x.get()));
    ClipboardOwner owner(*server.display(), {{"UTF8_STRING", {10, false}}});
    ASSERT_TRUE(owner.owns());
    EXPECT_TRUE(hasX11ClipboardOwner(x.get()));
}

TEST(X11ClipboardOfferSizesTest, SizesAreToldWithoutTakingTheOffer) {
    tarvello::testing::XvfbServer server({"640x480x24"});
    ASSERT_TRUE(server.display()) << "Xvfb did not start";
    ClipboardOwner owner(*server.display(),
                         {{"UTF8_STRING", {300'000, false}}, {"image/png", {104'857'600, true}}});
    ASSERT_TRUE(owner.owns());

    auto* previous = std::getenv("DISPLAY");
    std::string restore = previous ? previous : "";
    ::setenv("DISPLAY", server.display()->c_str(), 1);
    X11ClipboardOfferSizes sizes(std::chrono::seconds(30));
    // Text offered under the older name only is found under it.
    EXPECT_EQ(sizes.sizeOf("text/plain;charset=utf-8"), 300'000);
    EXPECT_EQ(sizes.sizeOf("image/png"), 104'857'600);
    EXPECT_EQ(sizes.sizeOf("text/rtf"), std::nullopt); // refused
    previous ? ::setenv("DISPLAY", restore.c_str(), 1) : ::unsetenv("DISPLAY");

    X11ClipboardOfferSizes noDisplay(std::chrono::seconds(1));
    if (!previous) {
        EXPECT_EQ(noDisplay.sizeOf("text/plain"), std::nullopt);
    }
}

// A real owner that, like many, announces no size for an incremental transfer and answers
// nobody else while one is open.
TEST(X11ClipboardOfferSizesTest, ALargeRealOfferIsMeasuredAndItsOwnerStillAnswers) {
    tarvello::testing::XvfbServer server({"640x480x24"});
    ASSERT_TRUE(server.display()) << "Xvfb did not start";
    tarvello::testing::TemporaryFolder folder;
    constexpr std::int64_t offered = 3 * 1'048'576;
    std::ofstream(folder / "offer.txt") << std::string(offered, 'a');
    auto owner = tarvello::testing::spawnChild(
        "xclip", {"-quiet", "-selection", "clipboard", "-i", folder / "offer.txt"}, -1,
        {{"DISPLAY", *server.display()}, {"PATH", std::getenv("PATH")}}, folder / "xclip.log");
    ASSERT_TRUE(owner) << "xclip did not start";
    struct Stop {
        int pid;
        ~Stop() { tarvello::testing::stopProcess(pid); }
    } stop{*owner};
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> x(
        xcb_connect(server.display()->c_str(), nullptr), &xcb_disconnect);
    ASSERT_TRUE(tarvello::testing::eventually([&] { return hasX11ClipboardOwner(x.get()); },
                                              "xclip owning the clipboard"));

    auto* previous = std::getenv("DISPLAY");
    std::string restore = previous ? previous : "";
    ::setenv("DISPLAY", server.display()->c_str(), 1);
    for (int read = 0; read < 3; ++read) {
        // Counted until it passes what is kept of text: more than that, at most all of it.
        X11ClipboardOfferSizes sizes(std::chrono::seconds(10));
        auto size = sizes.sizeOf("text/plain;charset=utf-8");
        ASSERT_TRUE(size) << "read " << read << ": the owner no longer answers";
        EXPECT_GT(*size, maximumMimeOfferBytes("text/plain"));
        EXPECT_LE(*size, offered);
    }
    previous ? ::setenv("DISPLAY", restore.c_str(), 1) : ::unsetenv("DISPLAY");
}

} // namespace
