#include "platform/linux/XdgAutostartLoginItem.h"

#include "platform/fs/AtomicFile.h"
#include "platform/fs/StandardFolders.h"
#include "platform/text/Trimming.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <sstream>

namespace tarvello::platform {

namespace {

struct EntryFields {
    std::optional<std::string> exec;
    bool hidden = false;
};

// The keys of the main group; other groups (actions) are skipped.
EntryFields readEntry(const std::string& contents) {
    EntryFields fields;
    std::istringstream lines(contents);
    std::string line;
    bool inMainGroup = false;
    while (std::getline(lines, line)) {
        auto trimmed = trimmingWhitespaceAndNewlines(line);
        if (trimmed.empty() || trimmed.front() == '#') {
            continue;
        }
        if (trimmed.front() == '[') {
            inMainGroup = trimmed == "[Desktop Entry]";
            continue;
        }
        auto equals = trimmed.find('=');
        if (!inMainGroup || equals == std::string::npos) {
            continue;
        }
        auto key = trimmingWhitespaceAndNewlines(trimmed.substr(0, equals));
        auto value = trimmingWhitespaceAndNewlines(trimmed.substr(equals + 1));
        if (key == "Exec") {
            fields.exec = value;
        } else if (key == "Hidden") {
            fields.hidden = value == "true";
        }
    }
    return fields;
}

} // namespace

std::string XdgAutostartLoginItem::entryPath() {
    return StandardFolders::configuration() + "/autostart/" + entryFileName;
}

std::string XdgAutostartLoginItem::execValue(const std::string& executablePath) {
    // Quoting first ("\", "\"", "`" and "$" take a backslash), then the entry's own escape of
    // every backslash; "%" would start a field code.
    std::string quoted = "\"";
    for (char c : executablePath) {
        if (c == '\\' || c == '"' || c == '`' || c == '$') {
            quoted += '\\';
        }
        quoted += c;
    }
    quoted += '"';
    std::string value;
    for (char c : quoted) {
        if (c == '\\') {
            value += "\\\\";
        } else if (c == '%') {
            value += "%%";
        } else {
            value += c;
        }
    }
    return value;
}

LoginItemStatus XdgAutostartLoginItem::status() const {
    if (!executablePath_) {
        return LoginItemStatus::notFound;
    }
    auto contents = readFile(entryPath());
    if (!contents) {
        return LoginItemStatus::notRegistered;
    }
    auto fields = readEntry(*contents);
    if (fields.hidden || fields.exec != execValue(*executablePath_)) {
        return LoginItemStatus::notRegistered;
    }
    return LoginItemStatus::enabled;
}

bool XdgAutostartLoginItem::registerMainApplication() {
    if (!executablePath_ || executablePath_->find_first_of("\n\r") != std::string::npos) {
        return false;
    }
    auto path = entryPath();
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    if (error) {
        return false;
    }
    std::string contents =
        "[Desktop Entry]\nType=Application\nName=Tarvello\nExec=" + execValue(*executablePath_) +
        "\nTerminal=false\nX-GNOME-Autostart-enabled=true\n";
    return writeFileAtomically(path, contents, 0644);
}

bool XdgAutostartLoginItem::unregisterMainApplication() {
    if (!executablePath_) {
        return false;
    }
    if (status() != LoginItemStatus::enabled) {
        return true;
    }
    return std::remove(entryPath().c_str()) == 0 || errno == ENOENT;
}

} // namespace tarvello::platform
