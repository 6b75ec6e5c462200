#include "diagnostics/UncaughtExceptionHook.h"

#include "platform/core/ProcessInfo.h"
#include "platform/core/ProcessTable.h"

#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <execinfo.h>
#include <limits>
#include <memory>
#include <typeinfo>

namespace tarvello {

namespace {

constexpr int maximumStackDepth = 64;
// describeCurrentException and the handler that called it.
constexpr int handlerFrameCount = 2;
constexpr std::int64_t microsecondsPerSecond = 1'000'000;

std::string demangled(const char* name) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> readable(
        abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(name);
}

std::optional<std::int64_t> startTimeMicroseconds(std::int32_t processIdentifier) {
    auto start = platform::ProcessTable::current().startTime(processIdentifier);
    constexpr auto largest = std::numeric_limits<std::int64_t>::max();
    if (!start || start->seconds <= 0 || start->microseconds < 0 ||
        start->seconds > (largest - start->microseconds) / microsecondsPerSecond) {
        return std::nullopt;
    }
    return start->seconds * microsecondsPerSecond + start->microseconds;
}

} // namespace

TarvelloDiagnostics::ExceptionHandler
installTerminateHandler(TarvelloDiagnostics::ExceptionHandler handler) {
    return std::set_terminate(handler);
}

__attribute__((noinline)) UncaughtException describeCurrentException() {
    UncaughtException exception;
    const auto* type = abi::__cxa_current_exception_type();
    exception.name = type ? demangled(type->name()) : "unknown";
    void* addresses[maximumStackDepth];
    int depth = backtrace(addresses, maximumStackDepth);
    std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(addresses, depth),
                                                         &std::free);
    for (int index = handlerFrameCount; symbols && index < depth; ++index) {
        exception.callStackLines.emplace_back(symbols.get()[index]);
    }
    return exception;
}

std::optional<DiagnosticsSessionOwner> currentProcessSession() {
    auto identifier = platform::ProcessInfo::current().processIdentifier();
    auto started = startTimeMicroseconds(identifier);
    if (identifier <= 0 || !started) {
        return std::nullopt;
    }
    return DiagnosticsSessionOwner{identifier, *started};
}

bool isProcessSessionRunning(const DiagnosticsSessionOwner& owner) {
    return owner.processIdentifier > 0 &&
           startTimeMicroseconds(owner.processIdentifier) == owner.startTimeMicroseconds;
}

} // namespace tarvello
