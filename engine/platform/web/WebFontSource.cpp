// The browser build's font source: the font shipped in the packaged files (the page preloads it), for
// every family: the browser build has no fontconfig.
#include "engine/nodes/FontSource.h"

namespace engine {

std::unique_ptr<FontSource> createDefaultFontSource() { return createShippedFontSource(); }

} // namespace engine
