#include "storage/SystemErrorText.h"

#include <string.h>

namespace tarvello {

std::string systemErrorText(int code) {
    char buffer[256];
    // The GNU variant: returns either the buffer or a static text.
    return ::strerror_r(code, buffer, sizeof buffer);
}

} // namespace tarvello
