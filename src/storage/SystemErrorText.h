#pragma once

#include <string>

namespace tarvello {

// The system's text for an errno value ("No such file or directory").
std::string systemErrorText(int code);

} // namespace tarvello
