#include "platform/x11/X11PropertyValues.h"

#include "platform/text/UTF8.h"

#include <algorithm>
#include <cstring>

namespace tarvello::platform {

namespace {

constexpr std::uint32_t maximumIconSide = 1024;

std::string describeShape(const X11RawProperty& property) {
    return "type " + std::to_string(property.type) + ", format " + std::to_string(property.format) +
           ", " + std::to_string(property.bytes.size()) + " bytes";
}

std::vector<std::uint32_t> words(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint32_t> values(bytes.size() / 4);
    if (!values.empty()) {
        std::memcpy(values.data(), bytes.data(), values.size() * 4);
    }
    return values;
}

std::string latin1ToUTF8(std::string_view text) {
    std::string converted;
    converted.reserve(text.size());
    for (unsigned char byte : text) {
        appendUTF8(converted, static_cast<char32_t>(byte));
    }
    return converted;
}

std::string_view bytesAsText(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

} // namespace

X11RawProperty rawPropertyOf(const xcb_get_property_reply_t* reply) {
    if (!reply) {
        return {};
    }
    auto* mutableReply = const_cast<xcb_get_property_reply_t*>(reply);
    auto* value = static_cast<const std::uint8_t*>(xcb_get_property_value(mutableReply));
    auto length = xcb_get_property_value_length(mutableReply);
    return {reply->type, reply->format,
            std::span<const std::uint8_t>(value, static_cast<std::size_t>(std::max(length, 0))),
            reply->bytes_after};
}

bool holdsText(const X11RawProperty& property, const X11TextTypes& types) {
    return property.format == 8 &&
           (property.type == types.utf8 || property.type == XCB_ATOM_STRING ||
            (types.compound != XCB_ATOM_NONE && property.type == types.compound));
}

std::optional<std::vector<std::uint32_t>> decodeValues(const X11RawProperty& property,
                                                       xcb_atom_t type, std::size_t minimumCount,
                                                       std::string& problem) {
    if (property.type == XCB_ATOM_NONE) {
        return std::nullopt;
    }
    if (property.type != type || property.format != 32 || property.bytes.size() % 4 != 0 ||
        property.bytes.size() / 4 < minimumCount) {
        problem = describeShape(property) + ", expected " + std::to_string(minimumCount) +
                  " or more 32-bit values of type " + std::to_string(type);
        return std::nullopt;
    }
    return words(property.bytes);
}

std::optional<std::string> decodeText(const X11RawProperty& property, const X11TextTypes& types,
                                      std::string& problem) {
    if (property.type == XCB_ATOM_NONE) {
        return std::nullopt;
    }
    if (!holdsText(property, types)) {
        problem = describeShape(property) + ", expected text";
        return std::nullopt;
    }
    auto text = bytesAsText(property.bytes);
    text = text.substr(0, text.find('\0'));
    return property.type == types.utf8 ? validUTF8(text) : latin1ToUTF8(text);
}

std::optional<std::vector<std::string>>
decodeTextList(const X11RawProperty& property, const X11TextTypes& types, std::string& problem) {
    if (property.type == XCB_ATOM_NONE) {
        return std::nullopt;
    }
    if (!holdsText(property, types)) {
        problem = describeShape(property) + ", expected a list of texts";
        return std::nullopt;
    }
    std::vector<std::string> list;
    auto text = bytesAsText(property.bytes);
    while (!text.empty()) {
        auto end = text.find('\0');
        auto item = text.substr(0, end);
        list.push_back(property.type == types.utf8 ? validUTF8(item) : latin1ToUTF8(item));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return list;
}

std::optional<std::pair<std::string, std::string>> decodeClass(const X11RawProperty& property,
                                                               std::string& problem) {
    if (property.type == XCB_ATOM_NONE) {
        return std::nullopt;
    }
    if (property.type != XCB_ATOM_STRING || property.format != 8) {
        problem = describeShape(property) + ", expected two Latin-1 names";
        return std::nullopt;
    }
    auto text = bytesAsText(property.bytes);
    auto end = text.find('\0');
    auto instance = text.substr(0, end);
    auto rest = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    return std::pair(latin1ToUTF8(instance), latin1ToUTF8(rest.substr(0, rest.find('\0'))));
}

std::optional<X11Icon> decodeIcon(const X11RawProperty& property, std::uint32_t preferredSize,
                                  std::string& problem) {
    if (property.type == XCB_ATOM_NONE) {
        return std::nullopt;
    }
    std::string shape;
    auto values = decodeValues(property, XCB_ATOM_CARDINAL, 2, shape);
    if (!values) {
        problem = shape;
        return std::nullopt;
    }
    std::optional<std::pair<std::size_t, std::uint32_t>> best; // first pixel, side
    std::size_t place = 0;
    while (values->size() - place >= 2) {
        auto width = (*values)[place];
        auto height = (*values)[place + 1];
        auto available = values->size() - place - 2;
        if (width == 0 || height == 0 || width > maximumIconSide || height > maximumIconSide ||
            std::size_t(width) * height > available) {
            problem = "an icon of " + std::to_string(width) + " x " + std::to_string(height) +
                      " with " + std::to_string(available) + " values left";
            break;
        }
        auto side = std::max(width, height);
        bool better =
            !best ||
            (side >= preferredSize && (best->second < preferredSize || side < best->second)) ||
            (side < preferredSize && best->second < side);
        if (better) {
            best = std::pair(place, side);
        }
        place += 2 + std::size_t(width) * height;
    }
    if (!best) {
        return std::nullopt;
    }
    X11Icon icon;
    icon.width = (*values)[best->first];
    icon.height = (*values)[best->first + 1];
    auto first = values->begin() + static_cast<std::ptrdiff_t>(best->first + 2);
    icon.pixels.assign(first, first + static_cast<std::ptrdiff_t>(icon.width * icon.height));
    return icon;
}

X11RootState decodeRootProperties(const X11RootProperties& properties, const X11TextTypes& types,
                                  std::vector<std::string>& problems) {
    X11RootState state;
    std::string problem;
    auto note = [&](const char* name) {
        if (!problem.empty()) {
            problems.push_back(std::string(name) + " ignored, it holds " + problem);
            problem.clear();
        }
    };
    auto cut = [&](const char* name, std::size_t held, std::size_t kept) {
        problems.push_back(std::string(name) + " cut to " + std::to_string(kept) + ", it holds " +
                           std::to_string(held));
    };
    auto list = decodeValues(properties.stacking, XCB_ATOM_WINDOW, 0, problem);
    note("_NET_CLIENT_LIST_STACKING");
    const char* listName = "_NET_CLIENT_LIST_STACKING";
    const auto* listRead = &properties.stacking;
    if (!list) {
        list = decodeValues(properties.clients, XCB_ATOM_WINDOW, 0, problem);
        note("_NET_CLIENT_LIST");
        listName = "_NET_CLIENT_LIST";
        listRead = &properties.clients;
    }
    if (list) {
        // Bottom to top: the topmost are the ones a person sees.
        auto held =
            std::size_t(listRead->bytesBefore / 4) + list->size() + listRead->bytesAfter / 4;
        auto kept = std::min(list->size(), x11MostWindows);
        if (kept < held) {
            cut(listName, held, kept);
            if (list->size() < held) {
                problems.back() += ", " + std::to_string(list->size()) + " of them read";
            }
        }
        state.stacking.assign(list->end() - static_cast<std::ptrdiff_t>(kept), list->end());
    }
    if (auto values = decodeValues(properties.count, XCB_ATOM_CARDINAL, 1, problem);
        values && values->front() >= 1) {
        state.desktopCount = std::min(values->front(), x11MostDesktops);
        if (values->front() > x11MostDesktops) {
            cut("_NET_NUMBER_OF_DESKTOPS", values->front(), x11MostDesktops);
        }
    }
    note("_NET_NUMBER_OF_DESKTOPS");
    if (auto values = decodeValues(properties.current, XCB_ATOM_CARDINAL, 1, problem)) {
        // A desktop beyond the count has no Space: the last one stands in for it.
        state.currentDesktop = std::min(values->front(), state.desktopCount - 1);
        if (values->front() >= state.desktopCount) {
            cut("_NET_CURRENT_DESKTOP", values->front(), state.currentDesktop);
        }
    }
    note("_NET_CURRENT_DESKTOP");
    if (auto names = decodeTextList(properties.names, types, problem)) {
        if (properties.names.bytesAfter > 0) {
            problems.push_back(
                "_NET_DESKTOP_NAMES cut to " + std::to_string(properties.names.bytes.size()) +
                " bytes, it holds " +
                std::to_string(properties.names.bytes.size() + properties.names.bytesAfter) +
                " bytes");
        }
        if (names->size() > x11MostDesktops) {
            cut("_NET_DESKTOP_NAMES", names->size(), x11MostDesktops);
            names->resize(x11MostDesktops);
        }
        state.desktopNames = std::move(*names);
    }
    note("_NET_DESKTOP_NAMES");
    if (auto values = decodeValues(properties.active, XCB_ATOM_WINDOW, 1, problem)) {
        state.activeWindow = values->front();
    }
    note("_NET_ACTIVE_WINDOW");
    return state;
}

} // namespace tarvello::platform
