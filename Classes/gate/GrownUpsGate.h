// The grown-ups' gate: nothing leaves the game (more games, rate, share, any link) before a grown-up
// has answered it. It shows over the running scene a number written in words ("four thousand, two
// hundred and seven") and a keypad; typing its four digits lets the request through. A child of four
// to seven who cannot yet read the number passes by chance once in ten thousand tries at best; a
// grown-up types it in a few seconds. The close button, a tap beside the card, or a third wrong
// answer closes it with nothing done, the game as it was. After three wrong answers in a row the gate
// stays shut for a minute (a child pressing every key keeps meeting a closed door).
//
// The same gate runs on every platform (Android, the desktop, the web): it is part of the game.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace gate {

// Asks a grown-up; `leave` runs (on the game's main thread) only when the answer is right. `what`
// names the request in the log ("link", "share", "rate"). While the gate shows, a second request is
// ignored; without a running scene to show the gate on, nothing happens.
void askGrownUp(const std::string& what, std::function<void()> leave);

// Whether the gate shows now.
bool isShowing();

// The number in words, as the gate writes it (1000..9999).
std::string numberInWords(int number);

// The gate's own numbers come from the system's randomness; a test replays a run with a seed.
void seedNumbers(uint32_t seed);

// The gate's nodes' names, for what looks at the screen (tests, the autoplay): the card holds the
// question label and the keys "key-0".."key-9", and the close button.
inline constexpr const char* kGateName = "grown-ups-gate";
inline constexpr const char* kQuestionName = "grown-ups-gate-question";
inline constexpr const char* kCloseName = "grown-ups-gate-close";

} // namespace gate
