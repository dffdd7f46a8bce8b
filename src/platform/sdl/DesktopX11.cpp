// The X resources of the game window's display, read through the X library
// SDL has already loaded (the game does not link it itself).
#include "DesktopX11.h"

#include <SDL_syswm.h>

std::string SdlX11Resources(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_X11 || info.info.x11.display == nullptr) {
        return std::string();
    }
    static void* x11 = SDL_LoadObject("libX11.so.6");  // stays loaded for the whole run
    using ResourceString = char* (*)(Display*);
    auto get =
        x11 != nullptr
            ? reinterpret_cast<ResourceString>(SDL_LoadFunction(x11, "XResourceManagerString"))
            : nullptr;
    const char* text = get != nullptr ? get(info.info.x11.display) : nullptr;
    return text != nullptr ? std::string(text) : std::string();
#else
    (void)window;
    return std::string();
#endif
}
