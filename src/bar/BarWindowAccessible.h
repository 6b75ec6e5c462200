#pragma once

namespace tarvello {

// Screen readers reach the bar's window through this: while a layer laid over every item shows
// (the element search), that layer is the window's only accessible child, so the items it
// hides are not read beside it. Installed once; main thread.
void installBarWindowAccessibility();

} // namespace tarvello
