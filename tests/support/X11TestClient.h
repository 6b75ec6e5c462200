#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvello::testing {

// A client of a test desktop of its own: makes top-level windows with the properties a test
// chooses (process number, class, title, even malformed values), and changes and destroys them
// as an application would.
class X11TestClient final {
public:
    struct Window {
        std::optional<std::string> title = "Test window";
        std::optional<std::uint32_t> processIdentifier;
        std::string instanceName = "tarvello-test";
        std::string className = "TarvelloTest";
        int x = 100;
        int y = 100;
        int width = 300;
        int height = 200;
        std::optional<std::string> type; // a _NET_WM_WINDOW_TYPE_* atom's name
        std::vector<std::uint32_t> icon; // _NET_WM_ICON: width, height, ARGB pixels
    };

    explicit X11TestClient(const std::string& display);
    ~X11TestClient();
    X11TestClient(const X11TestClient&) = delete;
    X11TestClient& operator=(const X11TestClient&) = delete;

    xcb_connection_t* connection() const { return connection_; }
    xcb_window_t root() const { return root_; }

    // Made, described and mapped.
    xcb_window_t open(const Window& window);
    void setTitle(xcb_window_t window, const std::string& title);
    void setProperty(xcb_window_t window, const std::string& property, xcb_atom_t type,
                     std::uint8_t format, const std::vector<std::uint8_t>& bytes);
    void setCardinals(xcb_window_t window, const std::string& property,
                      const std::vector<std::uint32_t>& values);
    void destroy(xcb_window_t window);
    // Asks the window manager to iconify the window, as a client does (ICCCM WM_CHANGE_STATE).
    void iconify(xcb_window_t window);
    // Waits until the server has handled every request made so far.
    void sync();
    xcb_atom_t atom(const std::string& name);

private:
    xcb_connection_t* connection_;
    xcb_window_t root_ = XCB_WINDOW_NONE;
};

} // namespace tarvello::testing
