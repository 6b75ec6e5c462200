#include "platform/x11/X11WindowReader.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11WindowRead.h"
#include "support/TestDesktop.h"
#include "support/TestEnvironment.h"
#include "support/X11TestClient.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <future>

namespace tarvello::testing {
namespace {

using namespace platform;

std::vector<std::uint8_t> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

std::vector<std::uint8_t> wordsOf(const std::vector<std::uint32_t>& values) {
    std::vector<std::uint8_t> bytes(values.size() * 4);
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

std::string hostName() {
    char name[256] = {};
    return gethostname(name, sizeof name - 1) == 0 ? name : "";
}

// Unmapped windows of a client of the test's own: no window manager touches their properties,
// so every read sees what the test set.
class X11WindowReading : public ::testing::Test {
protected:
    void SetUp() override {
        desktop = TestDesktop::shared();
        ASSERT_TRUE(desktop);
        client.emplace(desktop->display());
        connection = X11Connection::open(desktop->display());
        ASSERT_TRUE(connection);
        reader.emplace(*connection);
    }
    void TearDown() override {
        if (!client) {
            return;
        }
        for (auto window : made) {
            xcb_destroy_window(client->connection(), window);
        }
        client->sync();
    }

    struct Property {
        std::string name;
        std::string type;
        std::uint8_t format;
        std::vector<std::uint8_t> bytes;
    };

    xcb_window_t make(const std::vector<Property>& properties) {
        auto* xcb = client->connection();
        auto window = xcb_generate_id(xcb);
        xcb_create_window(xcb, XCB_COPY_FROM_PARENT, window, client->root(), 30, 40, 200, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        for (const auto& property : properties) {
            client->setProperty(window, property.name, client->atom(property.type), property.format,
                                property.bytes);
        }
        client->sync();
        made.push_back(window);
        return window;
    }

    // The window as one read of every field gives it, none when it is gone.
    std::optional<X11ClientWindow> readWhole(xcb_window_t window) {
        std::map<xcb_window_t, X11ClientWindow> windows;
        auto vanished = reader->readWindows({{window, X11Field::all | X11Field::icon}}, windows);
        if (!vanished.empty()) {
            return std::nullopt;
        }
        return windows.at(window);
    }

    // The window read one field at a time, as changes read it.
    X11ClientWindow readFieldByField(xcb_window_t window) {
        std::map<xcb_window_t, X11ClientWindow> windows;
        for (unsigned field = 1; field <= X11Field::icon; field <<= 1) {
            reader->readWindows({{window, field}}, windows);
        }
        return windows[window];
    }

    TestDesktop* desktop = nullptr;
    std::optional<X11TestClient> client;
    std::unique_ptr<X11Connection> connection;
    std::optional<X11WindowReader> reader;
    std::vector<xcb_window_t> made;
    LogCapture log;
};

TEST_F(X11WindowReading, TheTitleComesFromTheFirstNameThatHoldsText) {
    struct Case {
        const char* what;
        std::vector<Property> properties;
        std::optional<std::string> title;
        const char* logged;
    } cases[] = {
        {"both names",
         {{"_NET_WM_NAME", "UTF8_STRING", 8, bytesOf("caf\xC3\xA9")},
          {"WM_NAME", "STRING", 8, bytesOf("other")}},
         "caf\xC3\xA9",
         nullptr},
        {"WM_NAME alone, Latin-1",
         {{"WM_NAME", "STRING", 8, bytesOf("caf\xE9")}},
         "caf\xC3\xA9",
         nullptr},
        {"WM_NAME alone, compound text",
         {{"WM_NAME", "COMPOUND_TEXT", 8, bytesOf("plain")}},
         "plain",
         nullptr},
        {"_NET_WM_NAME in Latin-1",
         {{"_NET_WM_NAME", "STRING", 8, bytesOf("na\xEFve")}},
         "na\xC3\xAFve",
         nullptr},
        {"_NET_WM_NAME malformed",
         {{"_NET_WM_NAME", "CARDINAL", 32, wordsOf({7})}, {"WM_NAME", "STRING", 8, bytesOf("old")}},
         "old",
         "_NET_WM_NAME ignored"},
        {"both malformed",
         {{"_NET_WM_NAME", "CARDINAL", 32, wordsOf({7})}, {"WM_NAME", "ATOM", 32, wordsOf({1})}},
         std::nullopt,
         "WM_NAME ignored"},
        {"_NET_WM_NAME empty",
         {{"_NET_WM_NAME", "UTF8_STRING", 8, {}}, {"WM_NAME", "STRING", 8, bytesOf("old")}},
         "",
         nullptr},
        {"no name", {}, std::nullopt, nullptr},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        log.clear();
        auto window = make(entry.properties);
        auto whole = readWhole(window);
        ASSERT_TRUE(whole);
        EXPECT_EQ(whole->title, entry.title);
        EXPECT_EQ(readFieldByField(window).title, entry.title);
        if (entry.logged) {
            EXPECT_TRUE(log.contains(entry.logged));
        }
    }
}

TEST_F(X11WindowReading, AWholeReadGivesWhatReadingEachFieldGives) {
    auto atom = [&](const char* name) { return client->atom(name); };
    std::vector<Property> every = {
        {"_NET_WM_NAME", "UTF8_STRING", 8, bytesOf("notes")},
        {"WM_NAME", "STRING", 8, bytesOf("notes")},
        {"_NET_WM_STATE", "ATOM", 32,
         wordsOf({atom("_NET_WM_STATE_HIDDEN"), atom("_NET_WM_STATE_MAXIMIZED_VERT"),
                  atom("_NET_WM_STATE_MAXIMIZED_HORZ"), atom("_NET_WM_STATE_SKIP_TASKBAR")})},
        {"_NET_WM_DESKTOP", "CARDINAL", 32, wordsOf({2})},
        {"_NET_WM_PID", "CARDINAL", 32, wordsOf({4242})},
        {"WM_CLASS", "STRING", 8, bytesOf(std::string("notes\0Notes\0", 12))},
        {"WM_CLIENT_MACHINE", "STRING", 8, bytesOf(hostName())},
        {"_NET_WM_WINDOW_TYPE", "ATOM", 32, wordsOf({atom("_NET_WM_WINDOW_TYPE_UTILITY")})},
        {"WM_TRANSIENT_FOR", "WINDOW", 32, wordsOf({client->root()})},
        {"_NET_FRAME_EXTENTS", "CARDINAL", 32, wordsOf({1, 2, 20, 4})},
        {"_GTK_FRAME_EXTENTS", "CARDINAL", 32, wordsOf({5, 6, 7, 8})},
        {"_NET_WM_STRUT_PARTIAL", "CARDINAL", 32, wordsOf({0, 0, 30, 0, 0, 0, 0, 0, 0, 99, 0, 0})},
        {"WM_PROTOCOLS", "ATOM", 32, wordsOf({atom("WM_DELETE_WINDOW")})},
        {"_NET_WM_ICON", "CARDINAL", 32, wordsOf({2, 1, 0xFF000000u, 0xFFFFFFFFu})},
    };
    auto full = make(every);
    // Properties of no interest beside them change nothing.
    every.push_back({"WM_ICON_NAME", "STRING", 8, bytesOf("n")});
    auto cluttered = make(every);
    auto bare = make({});
    auto elsewhere = make({{"WM_CLIENT_MACHINE", "STRING", 8, bytesOf("elsewhere.example")},
                           {"_NET_WM_PID", "CARDINAL", 32, wordsOf({4242})},
                           {"_NET_WM_WINDOW_TYPE", "ATOM", 32, wordsOf({atom("_X_UNKNOWN")})}});
    for (auto window : {full, cluttered, bare, elsewhere}) {
        auto whole = readWhole(window);
        ASSERT_TRUE(whole);
        EXPECT_EQ(*whole, readFieldByField(window));
    }
    auto whole = readWhole(full);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->title, "notes");
    EXPECT_TRUE(whole->hidden && whole->isMaximized() && whole->skipTaskbar && !whole->fullScreen);
    EXPECT_EQ(whole->desktop, 2u);
    EXPECT_EQ(whole->processIdentifier, 4242);
    EXPECT_EQ(whole->instanceName, "notes");
    EXPECT_EQ(whole->className, "Notes");
    EXPECT_EQ(whole->type, X11WindowType::utility);
    EXPECT_EQ(whole->transientFor, client->root());
    EXPECT_EQ(whole->frameExtents, (X11Extents{1, 2, 20, 4}));
    EXPECT_EQ(whole->gtkFrameExtents, (X11Extents{5, 6, 7, 8}));
    ASSERT_TRUE(whole->strut);
    EXPECT_EQ((*whole->strut)[2], 30u);
    EXPECT_TRUE(whole->acceptsDelete);
    ASSERT_TRUE(whole->icon);
    EXPECT_EQ(whole->icon->width, 2u);
    EXPECT_EQ(whole->geometry, (DesktopRect{30, 40, 200, 100}));
    auto empty = readWhole(bare);
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->title || empty->desktop || empty->processIdentifier || empty->strut ||
                 empty->icon);
    EXPECT_EQ(empty->type, X11WindowType::normal);
    auto remote = readWhole(elsewhere);
    ASSERT_TRUE(remote);
    EXPECT_FALSE(remote->processIdentifier);
    EXPECT_EQ(remote->type, X11WindowType::other);
}

TEST_F(X11WindowReading, AWindowGoneBetweenRoundsIsLeftOutAndTheOthersAreRead) {
    struct Case {
        const char* what;
        unsigned fields;
        std::vector<Property> properties;
    } cases[] = {
        {"a whole read", X11Field::all, {{"WM_NAME", "STRING", 8, bytesOf("legacy")}}},
        {"a title read",
         X11Field::title,
         {{"_NET_WM_NAME", "CARDINAL", 32, wordsOf({7})},
          {"WM_NAME", "STRING", 8, bytesOf("legacy")}}},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        auto doomed = make(entry.properties);
        auto kept = make(entry.properties);
        X11WindowRead read(*connection, {{doomed, entry.fields}, {kept, entry.fields}});
        ASSERT_TRUE(read.send());
        read.collect();
        client->destroy(doomed);
        client->sync();
        std::erase(made, doomed);
        int rounds = 0;
        while (read.send()) {
            read.collect();
            ++rounds;
        }
        EXPECT_GE(rounds, 1);
        ASSERT_EQ(read.answers().size(), 2u);
        EXPECT_TRUE(read.answers()[doomed < kept ? 0 : 1].gone);
        EXPECT_FALSE(read.answers()[doomed < kept ? 1 : 0].gone);

        // Through the reader: the gone window is taken out of what it held and listed.
        std::map<xcb_window_t, X11ClientWindow> windows{{doomed, {}}};
        windows[doomed].id = doomed;
        auto vanished =
            reader->readWindows({{doomed, entry.fields}, {kept, entry.fields}}, windows);
        EXPECT_EQ(vanished, std::vector<xcb_window_t>{doomed});
        EXPECT_FALSE(windows.count(doomed));
        EXPECT_EQ(windows.at(kept).title, "legacy");
    }
}

TEST_F(X11WindowReading, ManyWindowsReadTogetherGiveWhatEachReadAloneGives) {
    std::map<xcb_window_t, unsigned> fields;
    for (int index = 0; index < 120; ++index) {
        auto number = std::to_string(index);
        std::vector<Property> properties = {
            {"WM_CLASS", "STRING", 8, bytesOf("w" + number + std::string("\0W\0", 3))}};
        if (index % 3 != 0) {
            properties.push_back({"_NET_WM_NAME", "UTF8_STRING", 8, bytesOf("window " + number)});
        }
        if (index % 2 == 0) {
            properties.push_back({"WM_NAME", "STRING", 8, bytesOf("legacy " + number)});
        }
        if (index % 5 == 0) {
            properties.push_back(
                {"_NET_WM_DESKTOP", "CARDINAL", 32, wordsOf({std::uint32_t(index % 4)})});
        }
        fields[make(properties)] = X11Field::all;
    }
    std::map<xcb_window_t, X11ClientWindow> together;
    EXPECT_TRUE(reader->readWindows(fields, together).empty());
    ASSERT_EQ(together.size(), fields.size());
    for (const auto& [id, window] : together) {
        EXPECT_EQ(window, readWhole(id)) << id;
    }
}

TEST_F(X11WindowReading, WaitingForTheServerEndsOnceItHandledTheRequestsBefore) {
    using namespace std::chrono_literals;
    auto window = make({});
    auto desktopAtom = client->atom("_NET_WM_DESKTOP");
    // The second connection it waits with is opened while the server serves every client.
    connection->waitUntilHandled();
    auto* other = client->connection();
    xcb_grab_server(other);
    client->sync();
    const std::uint32_t value = 3;
    xcb_change_property(connection->xcb(), XCB_PROP_MODE_REPLACE, window, desktopAtom,
                        XCB_ATOM_CARDINAL, 32, 1, &value);
    auto waited = std::async(std::launch::async, [&] { connection->waitUntilHandled(); });
    // While another client holds the server, the change waits, and so does the wait.
    EXPECT_EQ(waited.wait_for(300ms), std::future_status::timeout);
    xcb_ungrab_server(other);
    client->sync();
    waited.get();
    auto reply = takeReply(xcb_get_property_reply(
        other, xcb_get_property(other, 0, window, desktopAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    ASSERT_TRUE(reply);
    ASSERT_EQ(xcb_get_property_value_length(reply.get()), 4);
    EXPECT_EQ(*static_cast<std::uint32_t*>(xcb_get_property_value(reply.get())), 3u);
}

} // namespace
} // namespace tarvello::testing
