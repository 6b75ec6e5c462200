#pragma once

class QApplication;

namespace tarvello::platform {

// While a pop-up is open the toolkit hands it every key, whichever window the key was sent to.
// A key can reach a window late, after that window hid: the accessibility bridge holds each key
// until a screen reader's listeners have seen it, and under load that outlasts a closing panel
// and the opening of the next menu. The Escape that closed the panel then closed that menu at
// once. Once installed, a key sent to a hidden window is dropped while a pop-up is open.
void installPopupKeyFilter(QApplication& application);

} // namespace tarvello::platform
