// The links the game opens, as a web browser opens them: shared by the desktop host (which hands them
// to the desktop's opener) and the browser host (which opens them in a new tab).
#pragma once

#include <string>

// The web link for a link of the game, or "" for a link the game does not use. https: links pass as
// they are; the store's "market://search?q=..." and "market://details?id=..." become the store's web
// pages. Anything else, and any link with spaces or control characters, is refused.
std::string browserLinkFor(const std::string& link);
