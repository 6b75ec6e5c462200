#include "platform/sim/SimulatedInputSources.h"

#include "platform/core/DispatchQueue.h"

#include <array>
#include <initializer_list>
#include <stdexcept>
#include <utility>

namespace tarvello::platform {

namespace {

// A key layout given as a table from key code to the text of the key pressed alone.
class TableKeyboardLayout final : public KeyboardLayout {
public:
    using Entries = std::initializer_list<std::pair<VirtualKeyCode, std::u16string_view>>;

    TableKeyboardLayout(Entries base, Entries overrides) {
        for (const auto& entries : {base, overrides}) {
            for (auto [code, text] : entries) {
                keys_.at(code) = KeyText::fromUTF16(text);
            }
        }
    }

    KeyText translateKeyDown(VirtualKeyCode keyCode) const override {
        return keyCode < keys_.size() ? keys_[keyCode] : KeyText{};
    }

private:
    std::array<KeyText, 128> keys_{};
};

constexpr TableKeyboardLayout::Entries usKeys = {
    {0, u"a"},     {1, u"s"},   {2, u"d"},     {3, u"f"},  {4, u"h"},  {5, u"g"},   {6, u"z"},
    {7, u"x"},     {8, u"c"},   {9, u"v"},     {11, u"b"}, {12, u"q"}, {13, u"w"},  {14, u"e"},
    {15, u"r"},    {16, u"y"},  {17, u"t"},    {18, u"1"}, {19, u"2"}, {20, u"3"},  {21, u"4"},
    {22, u"6"},    {23, u"5"},  {24, u"="},    {25, u"9"}, {26, u"7"}, {27, u"-"},  {28, u"8"},
    {29, u"0"},    {30, u"]"},  {31, u"o"},    {32, u"u"}, {33, u"["}, {34, u"i"},  {35, u"p"},
    {36, u"\r"},   {37, u"l"},  {38, u"j"},    {39, u"'"}, {40, u"k"}, {41, u";"},  {42, u"\\"},
    {43, u","},    {44, u"/"},  {45, u"n"},    {46, u"m"}, {47, u"."}, {48, u"\t"}, {49, u" "},
    {50, u"`"},    {51, u"\b"}, {53, u"\x1b"}, {65, u"."}, {67, u"*"}, {69, u"+"},  {75, u"/"},
    {76, u"\x03"}, {78, u"-"},  {81, u"="},    {82, u"0"}, {83, u"1"}, {84, u"2"},  {85, u"3"},
    {86, u"4"},    {87, u"5"},  {88, u"6"},    {89, u"7"}, {91, u"8"}, {92, u"9"},
};

// AZERTY: a and q, z and w trade places, m moves beside l, the digit row gives symbols.
constexpr TableKeyboardLayout::Entries frenchKeys = {
    {0, u"q"},  {12, u"a"}, {6, u"w"},  {13, u"z"}, {41, u"m"},  {46, u","}, {43, u";"},
    {47, u":"}, {44, u"="}, {18, u"&"}, {19, u"é"}, {20, u"\""}, {21, u"'"}, {23, u"("},
    {22, u"§"}, {26, u"è"}, {28, u"!"}, {25, u"ç"}, {29, u"à"},  {27, u")"}, {24, u"-"},
    {33, u"^"}, {30, u"$"}, {39, u"ù"}, {42, u"`"}, {50, u"<"},
};

} // namespace

KeyboardLayoutPtr simulatedKeyboardLayout(std::string_view name) {
    static const KeyboardLayoutPtr us =
        std::make_shared<TableKeyboardLayout>(usKeys, TableKeyboardLayout::Entries{});
    static const KeyboardLayoutPtr french =
        std::make_shared<TableKeyboardLayout>(usKeys, frenchKeys);
    if (name == "us") {
        return us;
    }
    if (name == "french") {
        return french;
    }
    return nullptr;
}

SimulatedInputSources::SimulatedInputSources() {
    addInputSource({usIdentifier, "us"});
    addInputSource({frenchIdentifier, "french"});
    addInputSource({inputMethodIdentifier, "us"});
    selected_ = usIdentifier;
}

std::optional<std::string> SimulatedInputSources::currentInputSourceIdentifier() {
    std::lock_guard lock(mutex_);
    return selected_;
}

KeyboardLayoutPtr SimulatedInputSources::currentKeyboardLayout() {
    std::lock_guard lock(mutex_);
    auto found = selected_ ? sources_.find(*selected_) : sources_.end();
    return found == sources_.end() ? nullptr : found->second;
}

void SimulatedInputSources::removeInputSource(const std::string& identifier) {
    std::lock_guard lock(mutex_);
    sources_.erase(identifier);
}

std::optional<std::vector<std::string>> SimulatedInputSources::keyboardInputSourceIdentifiers() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> identifiers;
    for (const auto& [identifier, layout] : sources_) {
        identifiers.push_back(identifier);
    }
    return identifiers;
}

bool SimulatedInputSources::selectKeyboardInputSource(std::string_view identifier) {
    {
        std::lock_guard lock(mutex_);
        if (!sources_.count(identifier)) {
            return false;
        }
    }
    selectInputSource(std::string(identifier));
    return true;
}

void SimulatedInputSources::addInputSource(const InputSourceSetup& setup) {
    KeyboardLayoutPtr layout;
    if (setup.layout) {
        layout = simulatedKeyboardLayout(*setup.layout);
        if (!layout) {
            throw std::invalid_argument("no fixture layout \"" + *setup.layout + "\"");
        }
    }
    std::lock_guard lock(mutex_);
    if (!sources_.try_emplace(setup.identifier, std::move(layout)).second) {
        throw std::invalid_argument("input source \"" + setup.identifier + "\" exists already");
    }
}

void SimulatedInputSources::selectInputSource(const std::optional<std::string>& identifier) {
    {
        std::lock_guard lock(mutex_);
        if (identifier && !sources_.count(*identifier)) {
            throw std::invalid_argument("no input source \"" + *identifier + "\"");
        }
        selected_ = identifier;
    }
    auto post = [center = center_, object = static_cast<const void*>(this)] {
        center->post(selectedKeyboardInputSourceDidChangeNotification, object);
    };
    if (MainQueue::isMainThread()) {
        post();
        return;
    }
    MainQueue::async(post);
}

void SimulatedInputSources::apply(const InputSourcesSetup& setup) {
    for (const auto& source : setup.sources) {
        addInputSource(source);
    }
    if (setup.selected) {
        std::lock_guard lock(mutex_);
        if (*setup.selected && !sources_.count(**setup.selected)) {
            throw std::invalid_argument("no input source \"" + **setup.selected + "\"");
        }
        selected_ = *setup.selected;
    }
}

} // namespace tarvello::platform
