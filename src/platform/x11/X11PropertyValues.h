#pragma once

#include "platform/x11/X11ClientWindow.h"

#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace tarvello::platform {

// A property as the server handed it over. `type` none means the window lacks it.
struct X11RawProperty {
    xcb_atom_t type = XCB_ATOM_NONE;
    std::uint8_t format = 0;
    std::span<const std::uint8_t> bytes;
    // What the server held beyond what was asked for, and before it (read from an offset).
    std::uint32_t bytesAfter = 0;
    std::uint32_t bytesBefore = 0;
};

// The types a text property may have, as this server names them.
struct X11TextTypes {
    xcb_atom_t utf8 = XCB_ATOM_NONE;
    xcb_atom_t compound = XCB_ATOM_NONE;
};

// The property a GetProperty reply holds; a missing reply holds none.
X11RawProperty rawPropertyOf(const xcb_get_property_reply_t* reply);
// Whether the property is a title decodeText reads.
bool holdsText(const X11RawProperty& property, const X11TextTypes& types);

// Each decoder answers none for a missing property; for one that is there but malformed it
// also says what is wrong in `problem`, so the caller can log it and go on without the value.

// 32-bit values of the given type, at least `minimumCount` of them.
std::optional<std::vector<std::uint32_t>> decodeValues(const X11RawProperty& property,
                                                       xcb_atom_t type, std::size_t minimumCount,
                                                       std::string& problem);
// A title: UTF8_STRING (ill-formed parts replaced), STRING and COMPOUND_TEXT read as Latin-1;
// it ends at the first NUL.
std::optional<std::string> decodeText(const X11RawProperty& property, const X11TextTypes& types,
                                      std::string& problem);
// A list of UTF-8 texts, each ended by a NUL (the last one maybe not).
std::optional<std::vector<std::string>>
decodeTextList(const X11RawProperty& property, const X11TextTypes& types, std::string& problem);
// WM_CLASS: the instance name and the class name.
std::optional<std::pair<std::string, std::string>> decodeClass(const X11RawProperty& property,
                                                               std::string& problem);
// The picture of _NET_WM_ICON nearest `preferredSize` (the smallest at least that large, else
// the largest); pictures beyond 1024 pixels a side, or claiming more data than there is, end
// the list.
std::optional<X11Icon> decodeIcon(const X11RawProperty& property, std::uint32_t preferredSize,
                                  std::string& problem);

// Any client may write the root's properties: counts beyond these are not believed. Window
// managers offer a few dozen desktops at most; a session of thousands of windows is no
// session a person works in.
inline constexpr std::uint32_t x11MostDesktops = 64;
inline constexpr std::size_t x11MostWindows = 4096;

// The root's properties as the server handed them over.
struct X11RootProperties {
    X11RawProperty stacking; // _NET_CLIENT_LIST_STACKING
    X11RawProperty clients;  // _NET_CLIENT_LIST
    X11RawProperty count;    // _NET_NUMBER_OF_DESKTOPS
    X11RawProperty current;  // _NET_CURRENT_DESKTOP
    X11RawProperty names;    // _NET_DESKTOP_NAMES
    X11RawProperty active;   // _NET_ACTIVE_WINDOW
};

// What the root's properties say of the windows and desktops (its size aside), each count
// bounded: at most x11MostDesktops desktops and names, the topmost x11MostWindows windows read.
// Each property left out or cut, by its bound or by a read shorter than it, adds one line to
// `problems`, naming it.
X11RootState decodeRootProperties(const X11RootProperties& properties, const X11TextTypes& types,
                                  std::vector<std::string>& problems);

} // namespace tarvello::platform
