#include "keyboard/layers/ElementSearchText.h"

#include "platform/desktop/AXNames.h"
#include "platform/desktop/AXReads.h"

#include <array>

namespace tarvello {

namespace {

constexpr std::size_t maximumLabelCharacters = 160;

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The byte length of the first `count` characters of UTF-8 text.
std::size_t prefixBytes(std::string_view text, std::size_t count) {
    std::size_t characters = 0;
    for (std::size_t index = 0; index < text.size(); ++index) {
        if ((static_cast<unsigned char>(text[index]) & 0xC0) != 0x80) {
            if (characters == count) {
                return index;
            }
            ++characters;
        }
    }
    return text.size();
}

} // namespace

std::string_view trimmedText(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::string trimmedLabelText(std::string_view text) {
    text = trimmedText(text);
    return std::string(text.substr(0, prefixBytes(text, maximumLabelCharacters)));
}

std::string elementRoleWord(std::string_view role) {
    struct Row {
        std::string_view role;
        const char* word;
    };
    static constexpr std::array table{
        Row{"AXButton", "Button"},     Row{"AXCheckBox", "Check"},
        Row{"AXRadioButton", "Radio"}, Row{"AXTextField", "Text"},
        Row{"AXTextArea", "Text"},     Row{"AXSearchField", "Text"},
        Row{"AXMenuButton", "Menu"},   Row{"AXPopUpButton", "Menu"},
        Row{"AXLink", "Link"},         Row{"AXRow", "Row"},
        Row{"AXCell", "Cell"},         Row{"AXStaticText", "Label"},
        Row{"AXTabGroup", "Tab"},      Row{"AXImage", "Image"},
        Row{"AXSlider", "Slider"},     Row{"AXDisclosureTriangle", "Toggle"},
    };
    for (const auto& row : table) {
        if (row.role == role) {
            return row.word;
        }
    }
    if (role.size() >= 3 && role.starts_with("AX")) {
        return std::string(role.substr(2));
    }
    return std::string(role);
}

std::vector<std::string> elementSearchMetadata(const HintElement& element, bool hasLabel) {
    std::vector<std::string> tags;
    if (!hasLabel) {
        tags.emplace_back("No label");
    }
    tags.emplace_back(element.isMenuBarExtra ? "Menu bar"
                      : element.isWebContent ? "Web"
                                             : "Native");
    const auto word = elementRoleWord(element.role);
    std::string action = "Click";
    if (!element.isWebContent) {
        if (word == "Text" || word == "Slider") {
            action = "Focus";
        } else if (!element.isMenuBarExtra && word != "Row" && word != "Cell" && word != "Check" &&
                   word != "Radio" && word != "Toggle" && element.supportsPress) {
            action = "Press";
        }
    }
    tags.push_back(action);
    return tags;
}

std::optional<std::string> elementLabelText(const platform::AXElement& element) {
    auto& ax = platform::Accessibility::current();
    for (const auto* attribute :
         {platform::AXAttribute::title, platform::AXAttribute::description,
          platform::AXAttribute::help, platform::AXAttribute::placeholderValue,
          platform::AXAttribute::value}) {
        if (auto text = platform::copyStringAttribute(ax, element, attribute)) {
            auto trimmed = trimmedLabelText(*text);
            if (!trimmed.empty()) {
                return trimmed;
            }
        }
    }
    return std::nullopt;
}

std::optional<std::string> descendantLabelText(const platform::AXElement& element, int depth,
                                               int& visited) {
    if (depth > 3 || visited > 23) {
        return std::nullopt;
    }
    auto& ax = platform::Accessibility::current();
    auto children = ax.copyAttributeValue(element, platform::AXAttribute::children);
    auto* list = children.get<platform::AXElementList>();
    if (!list) {
        return std::nullopt;
    }
    std::vector<std::string> texts;
    for (const auto& child : *list) {
        if (++visited >= 25) {
            break;
        }
        auto text = elementLabelText(child);
        if (!text) {
            text = descendantLabelText(child, depth + 1, visited);
        }
        if (text) {
            texts.push_back(*text);
        }
        if (texts.size() == 3) {
            break;
        }
    }
    std::string joined;
    for (const auto& text : texts) {
        joined += (joined.empty() ? "" : " ") + text;
    }
    auto trimmed = trimmedLabelText(joined);
    return trimmed.empty() ? std::nullopt : std::optional(trimmed);
}

} // namespace tarvello
