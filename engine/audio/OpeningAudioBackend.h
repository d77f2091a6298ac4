// An audio backend whose device is opened on a thread of its own. Opening a sound device takes a
// tenth of a second and more (longer on a machine without a sound card, where it ends in silence), and
// the first frame need not wait for it. What the game asks for meanwhile is kept, in order, and handed
// to the device the moment it is open: the music that should be playing starts then, every effect
// asked for and not stopped since starts then (late by the wait, never lost), volumes and a pause carry
// over. Handles given out before the device opened stay valid.
//
// Every call comes from the main thread; the opening thread only opens the device and hands it what was
// kept, under the same lock. Destroying the backend waits for the opening to end.
#pragma once

#include "engine/audio/AudioEngine.h"

#include <functional>
#include <memory>

namespace engine {

// `open` runs on the opening thread and returns the opened backend (a silent one when there is no
// device); it is called once. `leaving`, if given, is the opening thread's last call (a library's
// per-thread state let go).
std::unique_ptr<AudioBackend> createOpeningAudioBackend(std::function<std::unique_ptr<AudioBackend>()> open,
                                                        std::function<void()> leaving = nullptr);
// Blocks until a backend made by createOpeningAudioBackend has its device and has handed it what was
// kept (at once for any other backend).
void waitForAudioDevice(AudioBackend& backend);

} // namespace engine
