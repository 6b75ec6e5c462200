#pragma once

#include "workspace/DemoBarItems.h"

#include <map>
#include <string>

namespace tarvello {

// The demo bars' icons on Linux: the icon of the file at the application's path where it
// exists, else the application's symbol. One object per application.
class QtDemoBarIconSource final : public DemoBarIconSource {
public:
    platform::ApplicationIconRef icon(const std::string& applicationPath,
                                      const std::string& symbolName) override;

private:
    std::map<std::string, platform::ApplicationIconRef> icons_;
};

} // namespace tarvello
