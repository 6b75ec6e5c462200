#pragma once

#include <cstdint>

namespace tarvello {

inline constexpr std::uint8_t runModeMirrorBar = 0;
inline constexpr std::uint8_t runModeMirrorDockLauncher = 1;

// A copy of the workspace's run mode (0 Bar, 1 Dock Launcher Only) for code off the main
// thread, above all the event tap. Written and read under one lock.
std::uint8_t readRunModeMirror();
void writeRunModeMirror(std::uint8_t runMode);

} // namespace tarvello
