// The app's writable folder (its pictures and settings) is the platform host's to give: the
// launcher's --writable or the XDG data folder on the desktop, the activity's files folder on Android
// (the folder the host copies and shares pictures from), the persistent file system on the web.
//
// A platform installs a source at start-up; the file utilities ask it once, the first time the folder
// is needed, and keep the answer. An empty answer (a host without the method) is logged and the
// desktop default is used, so the game still starts.
#pragma once

#include <functional>
#include <string>

namespace engine {

// Asked on the thread that first needs the folder (the main thread at start-up).
using WritableFolderSource = std::function<std::string()>;

} // namespace engine
