// Exits 0 when this machine gives a headless GL context (the one the harness and `tovanelle
// --headless` draw with). Otherwise prints what is missing, as a missing prerequisite names it, and
// exits 1. The script suites that draw check it before they start:
//
//     what=$("$TOVANELLE_GL_PROBE") || missing_prerequisite "$what"
#include "Harness.h"
#include "engine/platform/headless/HeadlessPlatform.h"

#include <cstdio>
#include <string>

int main() {
    engine::setLogSink([](const std::string&) {}); // the answer is the exit status
    if (engine::headlessRenderer()) return 0;
    std::puts(harness::kGLContext);
    return 1;
}
