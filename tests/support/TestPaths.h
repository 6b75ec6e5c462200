#pragma once

#include <string>
#include <string_view>

namespace tarvello::testing {

// Folders of this checkout and of its test build. They live in one generated source file, not
// in every test's compile flags, so a clone in another folder still builds from the compiler
// cache.
const std::string& sourceDirectory();
const std::string& buildDirectory();
// tests/fixtures of the checkout; `fixturePath("sim/two-displays.json")` names a file in it.
const std::string& fixturesDirectory();
std::string fixturePath(std::string_view relative);
// A program of the build, such as "tarvello" (build/bin/<name>).
std::string programPath(std::string_view name);

} // namespace tarvello::testing
