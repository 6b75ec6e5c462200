#pragma once

#include "platform/desktop/ScrollInput.h"

namespace tarvello {

using LauncherScrollEvent = platform::ScrollInput;
using LauncherScrollPhase = platform::ScrollPhase;
using LauncherViewPoint = platform::ViewPoint;

} // namespace tarvello
