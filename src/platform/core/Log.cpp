#include "platform/core/Log.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <syslog.h>

namespace tarvello::platform {

namespace {

std::mutex& logMutex() {
    static std::mutex mutex;
    return mutex;
}

std::atomic<std::uint64_t> lineCount{0};

Log::Sink& installedSink() {
    static Log::Sink sink;
    return sink;
}

void writeLine(Log::Stream stream, std::string_view text) {
    std::lock_guard lock(logMutex());
    lineCount.fetch_add(1, std::memory_order_relaxed);
    if (auto& sink = installedSink()) {
        sink(stream, text);
        return;
    }
    switch (stream) {
    case Log::Stream::standardOutput:
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
        break;
    case Log::Stream::standardError:
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fputc('\n', stderr);
        std::fflush(stderr);
        break;
    case Log::Stream::systemLog:
        syslog(LOG_NOTICE, "%.*s", static_cast<int>(text.size()), text.data());
        break;
    }
}

} // namespace

void Log::line(std::string_view text) {
    writeLine(Stream::standardOutput, text);
}

void Log::component(std::string_view component, std::string_view message) {
    std::string text;
    text.reserve(component.size() + message.size() + 3);
    text.append("[").append(component).append("] ").append(message);
    writeLine(Stream::standardOutput, text);
}

void Log::standardError(std::string_view text) {
    writeLine(Stream::standardError, text);
}

void Log::system(std::string_view text) {
    writeLine(Stream::systemLog, text);
}

std::uint64_t Log::linesWritten() {
    return lineCount.load(std::memory_order_relaxed);
}

Log::Sink Log::setSink(Sink sink) {
    std::lock_guard lock(logMutex());
    auto previous = std::move(installedSink());
    installedSink() = std::move(sink);
    return previous;
}

} // namespace tarvello::platform
