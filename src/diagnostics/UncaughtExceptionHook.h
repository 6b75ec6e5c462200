#pragma once

#include "diagnostics/TarvelloDiagnostics.h"

namespace tarvello {

// Installs `handler` as the process's terminate handler; returns the previous one.
TarvelloDiagnostics::ExceptionHandler
installTerminateHandler(TarvelloDiagnostics::ExceptionHandler handler);

// Inside a terminate handler: the escaping exception's demangled type name ("unknown" without
// one) and the call stack of the calling thread, the handler's own frames left out.
UncaughtException describeCurrentException();

// This process and whether the one a marker names still runs, by identifier and start time.
std::optional<DiagnosticsSessionOwner> currentProcessSession();
bool isProcessSessionRunning(const DiagnosticsSessionOwner& owner);

} // namespace tarvello
