#pragma once

#include "diagnostics/TarvelloDebugTelemetryReport.h"

#include <string>
#include <vector>

namespace tarvello {

// The machine now: battery, fans, temperature sensors and GPU through the machine's performance
// sources, the model, the physical memory and the attached screens. Main thread.
DeviceFacts readDeviceFacts();

// The first of the files (the firmware's product name, then the device tree's model) that
// gives a model after filtering; "unknown" when none does.
std::string readHardwareModel(const std::vector<std::string>& files = {
                                  "/sys/class/dmi/id/product_name", "/proc/device-tree/model"});

} // namespace tarvello
