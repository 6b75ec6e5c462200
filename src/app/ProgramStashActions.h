#pragma once

namespace tarvello {

// The Stash's beep and opening through the desktop's default handlers and desktop entries; in
// demo mode opening is logged and counts as done.
void installProgramStashActions();

} // namespace tarvello
