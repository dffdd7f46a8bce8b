// The browser build has no OpenGL: SDL's software renderer draws into the
// page's canvas, so there is nothing to probe and no cache to keep.
#include <string>

#include "../GlProbe.h"

std::string QueryGlRendererHere() {
    return "";
}

GlRendererAnswer QueryGlRenderer() {
    return {};  // not known: the software renderer
}

void StartPendingGlProbe() {}

std::string TumbarooCacheDir() {
    return "";
}

bool IsSoftwareGlRenderer(const std::string& /*renderer*/) {
    return true;
}
