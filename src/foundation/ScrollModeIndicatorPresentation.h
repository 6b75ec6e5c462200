#pragma once

namespace tarvello {

// What the scroll-mode indicators show: nothing, the scroll layer or the window-command layer.
enum class ScrollModeIndicatorPresentation { inactive, scroll, window };

} // namespace tarvello
