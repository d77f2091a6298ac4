// The engine's log: printf-style lines to standard error (the platform log on a phone). Tests install
// a sink to capture the exact lines.
#pragma once

#include <functional>
#include <string>

namespace engine {

#if defined(__GNUC__)
#define ENGINE_PRINTF(a, b) __attribute__((format(printf, a, b)))
#else
#define ENGINE_PRINTF(a, b)
#endif

// Writes one formatted line (no trailing newline needed).
void log(const char* format, ...) ENGINE_PRINTF(1, 2);
// Same, under a tag and a priority name ("D", "I", "W", "E"), as the platform log would show it.
void logTagged(const char* priority, const char* tag, const char* format, ...) ENGINE_PRINTF(3, 4);

using LogSink = std::function<void(const std::string& line)>;
// Replaces where lines go; an empty sink restores standard error. Returns the previous sink.
LogSink setLogSink(LogSink sink);
// Lines also go to standard error while a sink is installed when this is on (off by default).
void setLogEcho(bool echo);

} // namespace engine
