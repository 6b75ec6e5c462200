// Property values any X client may write on its windows or on the root: titles, classes, icons,
// struts, desktop names and counts, client lists. The input is a run of properties, each a type,
// a format and a length-prefixed value, read by every decoder.

#include "FuzzSupport.h"
#include "platform/text/UTF8.h"
#include "platform/x11/X11PropertyValues.h"

#include <algorithm>
#include <vector>

using namespace tarvello::platform;
using tarvello::fuzz::require;

namespace {

constexpr xcb_atom_t utf8 = 300;
constexpr xcb_atom_t compound = 301;
// The types a property may come with: none, the ones decoders ask for, and any other.
constexpr xcb_atom_t typeChoices[] = {XCB_ATOM_NONE,   XCB_ATOM_CARDINAL,
                                      XCB_ATOM_WINDOW, XCB_ATOM_ATOM,
                                      XCB_ATOM_STRING, utf8,
                                      compound,        999};

class Reader {
public:
    explicit Reader(std::string_view input) : input_(input) {}

    X11RawProperty property() {
        X11RawProperty raw;
        raw.type = typeChoices[byte() % std::size(typeChoices)];
        const std::uint8_t formats[] = {8, 16, 32, 0};
        raw.format = formats[byte() % 4];
        std::size_t length = byte();
        length = length << 8 | byte();
        length = std::min(length, input_.size());
        raw.bytes = {reinterpret_cast<const std::uint8_t*>(input_.data()), length};
        input_.remove_prefix(length);
        return raw;
    }
    std::uint8_t byte() {
        auto value = input_.empty() ? 0 : static_cast<std::uint8_t>(input_.front());
        input_.remove_prefix(input_.empty() ? 0 : 1);
        return value;
    }

private:
    std::string_view input_;
};

void checkIcon(const std::optional<X11Icon>& icon) {
    if (icon) {
        require(icon->width >= 1 && icon->height >= 1 && icon->width <= 1024 &&
                    icon->height <= 1024,
                "an icon's sides are bounded");
        require(icon->pixels.size() == std::size_t(icon->width) * icon->height,
                "an icon holds its pixels");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Reader reader(tarvello::fuzz::textOf(data, size));
    const X11TextTypes types{utf8, reader.byte() % 2 ? compound : xcb_atom_t(XCB_ATOM_NONE)};
    auto property = reader.property();
    std::string problem;
    if (auto title = decodeText(property, types, problem)) {
        require(isValidUTF8(*title), "a title is UTF-8");
        require(title->find('\0') == std::string::npos, "a title ends at its first NUL");
    }
    if (auto names = decodeTextList(property, types, problem)) {
        for (const auto& name : *names) {
            require(isValidUTF8(name), "a desktop name is UTF-8");
        }
    }
    if (auto names = decodeClass(property, problem)) {
        require(isValidUTF8(names->first) && isValidUTF8(names->second), "a class is UTF-8");
    }
    checkIcon(decodeIcon(property, reader.byte(), problem));
    // Struts and extents: a fixed count of values.
    if (auto values = decodeValues(property, XCB_ATOM_CARDINAL, 12, problem)) {
        require(values->size() >= 12 && values->size() * 4 == property.bytes.size(),
                "a strut holds its twelve values");
    }
    problem.clear();
    if (decodeValues(property, property.type, 0, problem)) {
        require(problem.empty(), "a value decoded says no problem");
    }

    X11RootProperties root{reader.property(), reader.property(), reader.property(),
                           reader.property(), reader.property(), reader.property()};
    std::vector<std::string> problems;
    auto state = decodeRootProperties(root, types, problems);
    require(state.desktopCount >= 1 && state.desktopCount <= x11MostDesktops,
            "the desktops are bounded");
    require(state.desktopNames.size() <= x11MostDesktops, "the desktop names are bounded");
    require(state.stacking.size() <= x11MostWindows, "the client list is bounded");
    require(problems.size() <= 6, "one line per property at most");
    return 0;
}
