#pragma once

#include <gtest/gtest.h>

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace tarvello::testing {

// A user of the machine made for one test and removed after it. Only root may make users: a
// test skips without root or useradd, and fails when root's useradd fails.
class ThrowawayUser final {
public:
    static constexpr const char* namePrefix = "tarvello-e2e-";

    // Why no user can be made here; none where one can.
    static std::optional<std::string> whyNoneCanBeMade() {
        if (::geteuid() != 0) {
            return "needs root to make a second user";
        }
        if (::access("/usr/sbin/useradd", X_OK) != 0 || ::access("/usr/sbin/userdel", X_OK) != 0) {
            return "needs useradd and userdel to make a second user";
        }
        if (::access("/usr/bin/setpriv", X_OK) != 0) {
            return "needs setpriv to run a program as the second user";
        }
        return std::nullopt;
    }

    explicit ThrowawayUser(const std::string& home)
        : name_(namePrefix + std::to_string(::getpid())) {
        if (whyNoneCanBeMade()) {
            return;
        }
        removeStaleAccounts();
        auto output = run("/usr/sbin/useradd -M -d '" + home + "' -s /usr/sbin/nologin " + name_);
        if (output) {
            problem_ = "useradd failed: " + *output;
            return;
        }
        if (const passwd* entry = ::getpwnam(name_.c_str())) {
            user_ = entry->pw_uid;
            group_ = entry->pw_gid;
        } else {
            problem_ = "useradd made no " + name_;
        }
    }
    ~ThrowawayUser() {
        if (user_) {
            run("/usr/sbin/userdel -f " + name_);
        }
    }
    ThrowawayUser(const ThrowawayUser&) = delete;
    ThrowawayUser& operator=(const ThrowawayUser&) = delete;

    bool exists() const { return user_.has_value(); }
    // Why the user does not exist.
    const std::string& problem() const { return problem_; }
    uid_t user() const { return *user_; }
    gid_t group() const { return group_; }
    // The arguments of setpriv that run the program as this user, with its own groups only.
    std::vector<std::string> runAs(const std::string& program) const {
        return {"--reuid=" + std::to_string(*user_), "--regid=" + std::to_string(group_),
                "--clear-groups", "--", program};
    }

private:
    // None when the command succeeded, else what it said.
    static std::optional<std::string> run(const std::string& command) {
        std::string output;
        if (FILE* pipe = ::popen((command + " 2>&1").c_str(), "r")) {
            char buffer[256];
            while (std::fgets(buffer, sizeof buffer, pipe)) {
                output += buffer;
            }
            if (::pclose(pipe) == 0) {
                return std::nullopt;
            }
        }
        return command + ": " + output;
    }

    // Accounts of earlier runs that were killed before they could remove theirs: named after a
    // test process that no longer runs. Those of runs still going are theirs.
    static void removeStaleAccounts() {
        std::ifstream users("/etc/passwd");
        for (std::string line; std::getline(users, line);) {
            if (line.rfind(namePrefix, 0) != 0) {
                continue;
            }
            auto name = line.substr(0, line.find(':'));
            auto owner = std::atoi(name.c_str() + std::string(namePrefix).size());
            if (owner > 0 && ::kill(owner, 0) != 0 && errno == ESRCH) {
                run("/usr/sbin/userdel -f " + name);
            }
        }
    }

    std::string name_;
    std::optional<uid_t> user_;
    gid_t group_ = 0;
    std::string problem_;
};

} // namespace tarvello::testing
