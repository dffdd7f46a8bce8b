// tumbaroo_glprobe: prints the display's OpenGL rasteriser (GL_RENDERER) on
// one line, or an empty line when no OpenGL context can be made, then the
// shared libraries it had loaded, one per line. The game runs it at start-up
// (when its cache has no answer for the display) to choose its renderer
// without loading OpenGL itself.
#include <SDL.h>

#include <cstdio>

#include "sdl/GlProbe.h"

// The probe ends right after loading the system's OpenGL libraries, whose own
// allocations are not ours to free; leak checking in a sanitizer build would
// only turn them into a failed probe.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}

int main(int, char**) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::printf("\n");
        return 0;
    }
    const std::string renderer = QueryGlRendererHere();
    std::printf("%s\n", renderer.c_str());
    for (const std::string& library : MappedLibraries()) {
        std::printf("%s\n", library.c_str());
    }
    SDL_Quit();
    return 0;
}
