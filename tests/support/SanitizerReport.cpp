#include "support/SanitizerReport.h"
#include "support/ProgramRun.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <vector>

namespace tarvello::testing {

namespace {

std::optional<std::string> symbolizerPath() {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "/usr/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        auto candidate = std::filesystem::path(folder) / "llvm-symbolizer";
        if (!folder.empty() && std::filesystem::exists(candidate)) {
            return candidate.string();
        }
    }
    return std::nullopt;
}

struct Frame {
    std::string module;
    std::string offset;
};

const std::regex& unnamedFrame() {
    static const std::regex pattern(R"(\((/[^()+]+)\+(0x[0-9a-fA-F]+)\))");
    return pattern;
}

// "function at file:line" for each offset, in order, from one symbolizer run per module.
std::vector<std::string> names(const std::string& symbolizer, const std::string& module,
                               const std::vector<std::string>& offsets) {
    std::vector<std::string> arguments{"--obj=" + module, "--no-inlines"};
    arguments.insert(arguments.end(), offsets.begin(), offsets.end());
    auto result = runProgram(symbolizer, arguments, {}, 60);
    std::vector<std::string> named;
    std::stringstream lines(result.standardOutput);
    std::string function;
    std::string location;
    while (std::getline(lines, function) && std::getline(lines, location)) {
        named.push_back(function == "??" ? std::string() : function + " at " + location);
        std::string blank;
        std::getline(lines, blank);
    }
    return named;
}

} // namespace

std::string withUnnamedFrames(std::string sanitizerOptions) {
    if (!sanitizerOptions.empty()) {
        sanitizerOptions += ':';
    }
    return sanitizerOptions + "symbolize=0";
}

std::string withNamedFrames(const std::string& text) {
    auto symbolizer = symbolizerPath();
    if (!symbolizer) {
        return text;
    }
    std::vector<std::string> lines;
    std::vector<std::optional<Frame>> frames;
    std::map<std::string, std::vector<std::string>> offsetsByModule;
    std::stringstream input(text);
    std::string line;
    while (std::getline(input, line)) {
        std::smatch match;
        if (std::regex_search(line, match, unnamedFrame())) {
            frames.push_back(Frame{match[1], match[2]});
            offsetsByModule[match[1]].push_back(match[2]);
        } else {
            frames.emplace_back();
        }
        lines.push_back(line);
    }
    std::map<std::string, std::vector<std::string>> namesByModule;
    for (const auto& [module, offsets] : offsetsByModule) {
        namesByModule[module] = names(*symbolizer, module, offsets);
    }
    std::map<std::string, std::size_t> used;
    std::string output;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        output += lines[index];
        if (const auto& frame = frames[index]) {
            const auto& named = namesByModule[frame->module];
            if (auto position = used[frame->module]++;
                position < named.size() && !named[position].empty()) {
                output += "  " + named[position];
            }
        }
        output += '\n';
    }
    return output;
}

} // namespace tarvello::testing
