// The engine's log: printf-style lines to standard error (the platform log on a phone). Tests install
// a sink to capture the exact lines.
//
// Levels: debug lines (touch traces, which button was pressed) are dropped unless the level is set to
// Debug; info lines are the game's own output (where a picture was written, the window size); warnings
// and errors say what went wrong (missing art, a file that could not be written). A line keeps its text
// exactly whatever its level: the level decides only whether it is written.
#pragma once

#include <functional>
#include <string>

namespace engine {

#if defined(__GNUC__)
#define ENGINE_PRINTF(a, b) __attribute__((format(printf, a, b)))
#else
#define ENGINE_PRINTF(a, b)
#endif

enum class LogLevel { Debug, Info, Warning, Error };

// Writes one formatted line (no trailing newline needed), at Info.
void log(const char* format, ...) ENGINE_PRINTF(1, 2);
void logDebug(const char* format, ...) ENGINE_PRINTF(1, 2);
void logWarning(const char* format, ...) ENGINE_PRINTF(1, 2);
void logError(const char* format, ...) ENGINE_PRINTF(1, 2);
// The lowest level written (Info by default: debug lines are off). Returns the previous one.
LogLevel setLogLevel(LogLevel lowest);
LogLevel logLevel();
// Same, under a tag and a priority name ("D", "I", "W", "E"), as the platform log would show it.
void logTagged(const char* priority, const char* tag, const char* format, ...) ENGINE_PRINTF(3, 4);

using LogSink = std::function<void(const std::string& line)>;
// Replaces where lines go; an empty sink restores standard error. Returns the previous sink.
LogSink setLogSink(LogSink sink);
// The platform's log, which files each line under its level (Android's log priorities): when one is
// installed, every line written also goes to it with the level it was written at (a tagged line's
// priority letter gives its level). Returns the previous one.
using LevelledLogSink = std::function<void(LogLevel level, const std::string& line)>;
LevelledLogSink setPlatformLogSink(LevelledLogSink sink);
// Lines also go to standard error while a sink is installed when this is on (off by default).
void setLogEcho(bool echo);

} // namespace engine
