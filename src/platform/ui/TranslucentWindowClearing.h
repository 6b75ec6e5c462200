#pragma once

class QApplication;

namespace tarvello::platform {

// A translucent window leaves the pixels outside its rounded shape unpainted and counts on its
// surface being cleared to transparent before each paint. The toolkit does that only for a
// surface with an alpha channel; some window systems (the toolkit's offscreen one, an X server
// without 32-bit visuals) give a translucent window an opaque surface, where those pixels
// would keep whatever the memory held. Once installed, each region such a window repaints is
// cleared first, to the black a display shows for a transparent pixel it cannot blend.
void installTranslucentWindowClearing(QApplication& application);

} // namespace tarvello::platform
