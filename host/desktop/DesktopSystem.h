// What the desktop host asks of the user's system: the per-user folders, the desktop opener, and
// copying a picture into the pictures folder without ever overwriting one.
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace desktop {

// The user's home folder ($HOME, else the password database); empty if unknown.
std::string homeDir();
// The game's per-user cache folder: $XDG_CACHE_HOME/tovanelle (when absolute), else ~/.cache/tovanelle.
std::string userCacheDir();
// The user's pictures folder: what "xdg-user-dir PICTURES" reports when it names a folder other than
// the home folder, else ~/Pictures.
std::string userPicturesDir();
// The folder of the running executable, ending with "/".
std::string executableDir();

// Starts a program (looked up in PATH) with exactly these arguments, no shell involved; the child is
// reaped in the background. False if it could not be started. `failed` (when given) is called from the
// reaping thread with the exit status when the child ends other than with 0.
bool spawnDetached(const std::vector<std::string>& argv, std::function<void(int status)> failed = {});
// Runs a program and returns its standard output; false if it could not run or failed.
bool runForOutput(const std::vector<std::string>& argv, std::string& output);

// The web link the desktop opens for a link of the game, or "" for a link the game does not use.
// https: links pass as they are; the store's "market://search?q=..." and "market://details?id=..."
// become the store's web pages. Anything else, and any link with spaces or control characters, is
// refused.
std::string desktopLinkFor(const std::string& link);

// Copies `source` into `folder` (created if needed) as "Tovanelle-YYYYMMDD-HHMMSS.jpg" for the local
// time `when`, adding "-2", "-3", ... when that name is taken. The copy appears complete or not at
// all. Returns the new file's path, or "" on failure.
std::string copyPictureInto(const std::string& source, const std::string& folder, std::time_t when);

} // namespace desktop
