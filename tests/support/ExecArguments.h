#pragma once

#include <map>
#include <string>
#include <vector>

namespace tarvello::testing {

// The argument and environment arrays exec and posix_spawn take, over strings it keeps alive;
// neither copied nor moved, since the arrays point into its own strings.
class ExecArguments final {
public:
    ExecArguments(const std::string& program, const std::vector<std::string>& arguments,
                  const std::map<std::string, std::string>& environment)
        : arguments_{program} {
        arguments_.insert(arguments_.end(), arguments.begin(), arguments.end());
        for (const auto& [name, value] : environment) {
            environment_.push_back(name + "=" + value);
        }
        argv_ = pointersInto(arguments_);
        envp_ = pointersInto(environment_);
    }
    ExecArguments(const ExecArguments&) = delete;
    ExecArguments& operator=(const ExecArguments&) = delete;

    char* const* argv() { return argv_.data(); }
    char* const* envp() { return envp_.data(); }

private:
    static std::vector<char*> pointersInto(std::vector<std::string>& strings) {
        std::vector<char*> pointers;
        pointers.reserve(strings.size() + 1);
        for (auto& string : strings) {
            pointers.push_back(string.data());
        }
        pointers.push_back(nullptr);
        return pointers;
    }

    std::vector<std::string> arguments_;
    std::vector<std::string> environment_;
    std::vector<char*> argv_;
    std::vector<char*> envp_;
};

} // namespace tarvello::testing
