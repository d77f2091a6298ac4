// Screenshots of the current view, for every platform whose view keeps its frame (FrameView).
#include "engine/platform/Platform.h"

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/FrameView.h"

namespace engine {

bool saveScreenshot(const std::string& pngPath) {
    Director& director = Director::getInstance();
    auto* view = dynamic_cast<FrameView*>(director.getOpenGLView());
    // A run that skips drawing its frames draws the one it takes a picture of.
    if (view && !director.isFrameDrawing()) director.drawCurrentFrame();
    Image image;
    if (!view || !view->readFrame(image)) {
        log("no picture to save in %s: the view does not draw", pngPath.c_str());
        return false;
    }
    // The frame is opaque: no alpha channel in the file.
    std::vector<uint8_t> bytes;
    if (!encodePng(image, false, bytes)) return false;
    return FileUtils::writeFileAtomically(pngPath, bytes.data(), bytes.size());
}

} // namespace engine
