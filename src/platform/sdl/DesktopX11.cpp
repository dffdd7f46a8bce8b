// The X resources of the game window's display, read through the X library
// SDL has already loaded (the game does not link it itself).
#include "DesktopX11.h"

#include <SDL_syswm.h>

// Finds X library functions by name at run time and uses them to read the display's resource
// string, detect a live window manager and locate the pointer. The three queries go through X11Of
// first and give a fixed answer when the window is not on X11 or a function is not found: an empty
// string, true for the manager, false for the pointer. The library handle is opened on the first
// lookup and shared by later ones.
void* SdlX11Function(const char* name) {
    static void* x11 = SDL_LoadObject("libX11.so.6");
    return x11 != nullptr ? SDL_LoadFunction(x11, name) : nullptr;
}

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {
// The window's X display and window; false on another video driver.
bool X11Of(SDL_Window* window, SDL_SysWMinfo* info) {
    // SDL_GetWindowWMInfo reads the version from the struct to know its layout, so it has to be
    // filled in before the call.
    SDL_VERSION(&info->version);
    return window != nullptr && SDL_GetWindowWMInfo(window, info) == SDL_TRUE &&
           info->subsystem == SDL_SYSWM_X11 && info->info.x11.display != nullptr;
}
}  // namespace
#endif

std::string SdlX11Resources(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    if (!X11Of(window, &info)) {
        return std::string();
    }
    using ResourceString = char* (*)(Display*);
    auto get = reinterpret_cast<ResourceString>(SdlX11Function("XResourceManagerString"));
    const char* text = get != nullptr ? get(info.info.x11.display) : nullptr;
    // The returned text belongs to the display and must not be freed, so the caller gets a copy.
    return text != nullptr ? std::string(text) : std::string();
#else
    (void)window;
    return std::string();
#endif
}

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {
// Xlib's default handler ends the process on an error such as a bad window; this one swallows it.
int IgnoreXError(Display*, XErrorEvent*) {
    return 0;
}
}  // namespace
#endif

bool SdlX11HasWindowManager(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    if (!X11Of(window, &info)) {
        return true;
    }
    using InternAtom = Atom (*)(Display*, const char*, int);
    using GetProperty = int (*)(Display*, Window, Atom, long, long, int, Atom, Atom*, int*,
                                unsigned long*, unsigned long*, unsigned char**);
    using Free = int (*)(void*);
    using Sync = int (*)(Display*, int);
    using Handler = int (*)(Display*, XErrorEvent*);
    using SetHandler = Handler (*)(Handler);
    using Root = Window (*)(Display*);
    auto internAtom = reinterpret_cast<InternAtom>(SdlX11Function("XInternAtom"));
    auto getProperty = reinterpret_cast<GetProperty>(SdlX11Function("XGetWindowProperty"));
    auto xFree = reinterpret_cast<Free>(SdlX11Function("XFree"));
    auto sync = reinterpret_cast<Sync>(SdlX11Function("XSync"));
    auto setHandler = reinterpret_cast<SetHandler>(SdlX11Function("XSetErrorHandler"));
    auto root = reinterpret_cast<Root>(SdlX11Function("XDefaultRootWindow"));
    if (internAtom == nullptr || getProperty == nullptr || xFree == nullptr || sync == nullptr ||
        setHandler == nullptr || root == nullptr) {
        return true;
    }
    Display* display = info.info.x11.display;
    // The last argument asks only for an atom that already exists, so 0 comes back instead of a
    // new atom being made.
    const Atom check = internAtom(display, "_NET_SUPPORTING_WM_CHECK", 1);
    if (check == 0) {
        return false;  // no window manager has ever named itself on this display
    }
    // The window a property names, or 0.
    auto named = [&](Window on) -> Window {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        Window result = 0;
        // Offset 0 and length 1 ask for a single 32-bit item; Xlib hands format 32 data back as
        // longs, which is why it can be read as a Window.
        if (getProperty(display, on, check, 0, 1, 0, 33 /* XA_WINDOW */, &type, &format, &count,
                        &after, &data) == 0 &&
            data != nullptr && format == 32 && count == 1) {
            result = *reinterpret_cast<Window*>(data);
        }
        if (data != nullptr) {
            xFree(data);
        }
        return result;
    };
    const Window child = named(root(display));
    if (child == 0) {
        return false;
    }
    // A window manager that has gone leaves the root's property behind: the
    // window it names must still be there and name itself.
    sync(display, 0);
    // Requests already sent were flushed through the old handler by the sync above. The sync after
    // the query makes a late error arrive while IgnoreXError is still installed.
    const Handler previous = setHandler(&IgnoreXError);
    const Window self = named(child);
    sync(display, 0);
    setHandler(previous);
    // A vanished window gives 0 here, which cannot equal the non-zero child.
    return self == child;
#else
    (void)window;
    return true;
#endif
}

bool SdlX11PointerPosition(SDL_Window* window, int* x, int* y) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    if (!X11Of(window, &info)) {
        return false;
    }
    using QueryPointer =
        int (*)(Display*, Window, Window*, Window*, int*, int*, int*, int*, unsigned int*);
    static const auto query = reinterpret_cast<QueryPointer>(SdlX11Function("XQueryPointer"));
    if (query == nullptr) {
        return false;
    }
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned int mask = 0;
    if (query(info.info.x11.display, info.info.x11.window, &root, &child, &rootX, &rootY, &windowX,
              &windowY, &mask) == 0) {
        return false;  // on another screen
    }
    *x = rootX;
    *y = rootY;
    return true;
#else
    (void)window;
    (void)x;
    (void)y;
    return false;
#endif
}
