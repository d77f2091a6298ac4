// What every scene's buttons share: the click, the music and sound switches, and the time a scene
// fades into the next. Depends on the engine's audio and the shared state.
#pragma once

// The button click, at the volume in force (switched-off sound clicks silently).
void playClick();

// Switches the music on or off: the shared state's switch and the music's volume.
void setMusicOn(bool on);
// Switches the sound effects on or off: the shared state's switch and the effects' volume.
void setEffectsOn(bool on);

// The time one scene fades into the next, in seconds.
constexpr float kSceneFadeSeconds = 0.5f;
