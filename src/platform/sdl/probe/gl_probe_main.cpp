// tumbaroo_glprobe: prints the display's OpenGL rasteriser (GL_RENDERER) on
// one line, or an empty line when no OpenGL context can be made. The game
// runs it once at start-up to choose its renderer without loading OpenGL
// itself.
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
    SDL_Quit();
    return 0;
}
