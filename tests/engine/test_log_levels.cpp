// The platform's log gets each line at the level it was written at (Android files them under
// priorities: its filters show warnings and errors apart from the game's own output).
#include "engine/base/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using engine::LogLevel;

TEST(PlatformLog, EachLineComesAtItsOwnLevel) {
    std::vector<std::pair<LogLevel, std::string>> seen;
    const LogLevel oldLevel = engine::setLogLevel(LogLevel::Debug);
    auto old = engine::setPlatformLogSink(
        [&](LogLevel level, const std::string& line) { seen.emplace_back(level, line); });
    engine::log("window %dx%d", 768, 1024);
    engine::logDebug("touch %d", 3);
    engine::logWarning("missing %s", "btn.png");
    engine::logError("cannot write %s", "settings.json");
    engine::logTagged("W", "Unpack", "short %d", 1);
    engine::logTagged("E", "Unpack", "bad");
    engine::logTagged("D", "Touch", "down");
    engine::setLogLevel(LogLevel::Info);
    engine::logDebug("dropped");
    engine::setPlatformLogSink(std::move(old));
    engine::setLogLevel(oldLevel);
    const std::vector<std::pair<LogLevel, std::string>> expected = {
        {LogLevel::Info, "window 768x1024"},      {LogLevel::Debug, "touch 3"},
        {LogLevel::Warning, "missing btn.png"},   {LogLevel::Error, "cannot write settings.json"},
        {LogLevel::Warning, "W/Unpack: short 1"}, {LogLevel::Error, "E/Unpack: bad"},
        {LogLevel::Debug, "D/Touch: down"},
    };
    EXPECT_EQ(seen, expected);
}

} // namespace
