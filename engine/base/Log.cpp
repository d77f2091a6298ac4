/*
 * Formats printf-style calls into one string and hands it to a plain sink, a platform sink that
 * also takes the level, or standard error. The levelled functions test an atomic threshold before
 * formatting; tagged lines skip that test and go out whatever the threshold. One mutex guards both
 * sinks and the echo flag, but the sinks run outside it.
 */
#include "engine/base/Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace engine {
namespace {

std::mutex g_mutex;
LogSink g_sink;
LevelledLogSink g_platformSink;
bool g_echo = false;
std::atomic<int> g_lowest{static_cast<int>(LogLevel::Info)};

bool written(LogLevel level) { return static_cast<int>(level) >= g_lowest.load(std::memory_order_relaxed); }

// Formats in two passes, one to measure and one to write; an empty result or a formatting error
// gives an empty string.
std::string formatV(const char* format, va_list args) {
    // vsnprintf uses up the list it is given, so the measuring pass gets a copy.
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0) return {};
    // One more for the terminating zero: "abc" measures 3, needs 4, and the string takes 3.
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    std::vsnprintf(buf.data(), buf.size(), format, args);
    return std::string(buf.data(), static_cast<size_t>(n));
}

void emit(LogLevel level, const std::string& line) {
    LogSink sink;
    LevelledLogSink platform;
    {
        // Copying under the lock and calling after it lets a sink log or replace sinks itself
        // without deadlocking.
        std::lock_guard<std::mutex> lock(g_mutex);
        sink = g_sink;
        platform = g_platformSink;
        if ((!sink && !platform) || g_echo) std::fprintf(stderr, "%s\n", line.c_str());
    }
    if (sink) sink(line);
    if (platform) platform(level, line);
}

LogLevel levelOfPriority(const char* priority) {
    // Only the first letter counts: "W" and "Warning" agree, and unknown or lower-case letters
    // give Info.
    switch (priority && *priority ? *priority : 'I') {
    case 'V':
    case 'D': return LogLevel::Debug;
    case 'W': return LogLevel::Warning;
    case 'E':
    case 'F': return LogLevel::Error;
    default: return LogLevel::Info;
    }
}

} // namespace

// A macro because va_start must run in the variadic function itself; its return leaves that
// function.
#define ENGINE_LOG_AT(level)                                                                                           \
    do {                                                                                                               \
        if (!written(level)) return;                                                                                   \
        va_list args;                                                                                                  \
        va_start(args, format);                                                                                        \
        std::string line = formatV(format, args);                                                                      \
        va_end(args);                                                                                                  \
        emit(level, line);                                                                                             \
    } while (0)

void log(const char* format, ...) { ENGINE_LOG_AT(LogLevel::Info); }
void logDebug(const char* format, ...) { ENGINE_LOG_AT(LogLevel::Debug); }
void logWarning(const char* format, ...) { ENGINE_LOG_AT(LogLevel::Warning); }
void logError(const char* format, ...) { ENGINE_LOG_AT(LogLevel::Error); }

#undef ENGINE_LOG_AT

LogLevel setLogLevel(LogLevel lowest) { return static_cast<LogLevel>(g_lowest.exchange(static_cast<int>(lowest))); }

LogLevel logLevel() { return static_cast<LogLevel>(g_lowest.load()); }

void logTagged(const char* priority, const char* tag, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string line = formatV(format, args);
    va_end(args);
    // "W", "net" and "lost" give "W/net: lost" at Warning.
    emit(levelOfPriority(priority), std::string(priority) + "/" + tag + ": " + line);
}

// A line being emitted on another thread may still reach the old sink after this returns.
LevelledLogSink setPlatformLogSink(LevelledLogSink sink) {
    std::lock_guard<std::mutex> lock(g_mutex);
    LevelledLogSink old = std::move(g_platformSink);
    g_platformSink = std::move(sink);
    return old;
}

LogSink setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(g_mutex);
    LogSink old = std::move(g_sink);
    g_sink = std::move(sink);
    return old;
}

void setLogEcho(bool echo) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_echo = echo;
}

} // namespace engine
