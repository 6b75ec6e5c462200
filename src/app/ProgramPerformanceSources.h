#pragma once

namespace tarvello {

// Makes the performance monitor read this machine: the kernel's files, and Bluetooth batteries
// from the system bus when there is one. Process icons look among the desktop's applications.
void installProgramPerformanceSources();

} // namespace tarvello
