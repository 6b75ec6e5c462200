#pragma once

#include "platform/core/NotificationCenter.h"
#include "platform/core/PropertyValue.h"
#include "support/TemporaryFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace tarvello::testing {

// Counts the settings notifications posted while alive, and what each observer saw stored.
class PostCounter {
public:
    explicit PostCounter(std::vector<std::string> names) {
        for (auto& name : names) {
            tokens_.push_back(platform::NotificationCenter::defaultCenter().addObserver(
                name, [this, name](const platform::Notification& note) {
                    ++counts_[name];
                    EXPECT_EQ(note.object, nullptr);
                    EXPECT_TRUE(note.userInfo.empty());
                    if (onPost) {
                        onPost(name);
                    }
                }));
        }
    }

    int count(const std::string& name) const {
        auto found = counts_.find(name);
        return found == counts_.end() ? 0 : found->second;
    }
    int total() const {
        int sum = 0;
        for (const auto& [name, count] : counts_) {
            sum += count;
        }
        return sum;
    }

    std::function<void(const std::string&)> onPost;

private:
    std::map<std::string, int> counts_;
    std::vector<platform::ObserverToken> tokens_;
};

inline platform::PropertyData fixtureData(const std::string& name) {
    std::ifstream file(fixturePath("foundation/" + name), std::ios::binary);
    return platform::PropertyData(std::istreambuf_iterator<char>(file), {});
}

inline platform::PropertyData bytes(const std::string& text) {
    return platform::PropertyData(text.begin(), text.end());
}

} // namespace tarvello::testing
