#pragma once

namespace tarvello {

// Screen readers reach the bar's window and its window buttons through this: while a layer laid
// over every item shows (the element search), that layer is the window's only accessible child,
// so the items it hides are not read beside it; a window button reads as a button. Installed
// once; main thread.
void installBarAccessibility();

} // namespace tarvello
