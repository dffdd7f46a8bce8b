// tumbaroo_glprobe: prints the display's OpenGL rasteriser (GL_RENDERER) on
// one line, or an empty line when no OpenGL context can be made, then the
// shared libraries it had loaded, one per line. With --remember FILE KEY it
// writes that answer into the game's cache file for display KEY instead: the
// game starts it so when its cache has no answer for the display, and takes
// the answer on its next start, without loading OpenGL itself.
#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "sdl/GlProbe.h"

// The probe ends right after loading the system's OpenGL libraries, whose own
// allocations are not ours to free; leak checking in a sanitizer build would
// only turn them into a failed probe.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}

int main(int argc, char** argv) {
    const bool remember = argc == 4 && std::strcmp(argv[1], kGlProbeRememberOption) == 0;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        if (remember) {
            return 1;  // nothing learnt, nothing kept: the next start asks again
        }
        std::printf("\n");
        return 0;
    }
    if (remember) {
        const int result = RememberGlRenderer(argv[2], argv[3]);
        SDL_Quit();
        return result;
    }
    const std::string renderer = QueryGlRendererHere();
    std::printf("%s\n", renderer.c_str());
    for (const std::string& library : MappedLibraries()) {
        std::printf("%s\n", library.c_str());
    }
    SDL_Quit();
    return 0;
}
