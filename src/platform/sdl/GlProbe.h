#pragma once
// Which OpenGL rasteriser this display offers, asked without loading OpenGL
// into the game: a small program beside the game (tumbaroo_glprobe) creates a
// hidden OpenGL window and prints GL_RENDERER. Loading Mesa and LLVM into the
// game only to learn that they rasterise in software would cost the game tens
// of megabytes for the rest of its run.
#include <functional>
#include <string>
#include <vector>

// GL_RENDERER of a context made in this process (what the probe program runs);
// empty when no OpenGL context can be made. Needs SDL's video initialised.
std::string QueryGlRendererHere();

// What the probe program answers: GL_RENDERER, and the shared libraries that
// making the context loaded (the answer holds as long as they are unchanged).
struct GlProbeAnswer {
    std::string renderer;
    std::vector<std::string> libraries;
};

// The display's GL_RENDERER, when known.
struct GlRendererAnswer {
    std::string renderer;
    bool known = false;
};

// GL_RENDERER of this display as the probe program beside the running
// executable found it, remembered in the user's cache directory (see
// CachedGlRenderer). When the cache has no answer for the display, the answer
// is not known, and the probe program is to answer into the cache for the next
// start: StartPendingGlProbe starts it, on its own. Without
// a cache directory the probe is run and waited for; without the probe
// program, or when it does not answer within a few seconds, QueryGlRendererHere.
GlRendererAnswer QueryGlRenderer();

// Starts the probe that QueryGlRenderer left waiting, once: the window device
// calls it when a frame has been shown, so that on a first start the probe
// runs beside the logo instead of before it. Nothing when none waits.
void StartPendingGlProbe();

// The probe program's option to answer into a cache: `--remember FILE KEY`.
constexpr const char* kGlProbeRememberOption = "--remember";
// What the probe program does with that option: CachedGlRenderer with the
// answer of this process (QueryGlRendererHere and MappedLibraries). Ends
// itself with SIGALRM when the answer takes more than a few seconds.
int RememberGlRenderer(const std::string& cacheFile, const std::string& displayKey);

// The probe's answer for `displayKey` from the cache file, if the file holds
// one whose libraries are all unchanged (same path, size and modification
// time); otherwise `probe` runs and a successful answer replaces the
// display's entry (the file is written to a temporary file and renamed; the
// last few displays are kept). A cache that cannot be read or written only
// costs the probe's run: the answer is the same.
std::string CachedGlRenderer(const std::string& cacheFile, const std::string& displayKey,
                             const std::function<bool(GlProbeAnswer*)>& probe);

// The game's cache directory: $XDG_CACHE_HOME/tumbaroo when that is an
// absolute path, otherwise ~/.cache/tumbaroo; empty when there is no home.
std::string TumbarooCacheDir();

// The cache file: $XDG_CACHE_HOME/tumbaroo/glprobe when that is an absolute
// path, otherwise ~/.cache/tumbaroo/glprobe; empty when there is no home.
std::string GlProbeCacheFile();

// What names this display for the cache: the video driver, the display the
// environment names (DISPLAY, WAYLAND_DISPLAY), and the first display's name
// and desktop mode as SDL reports them. Needs SDL's video initialised.
std::string GlProbeDisplayKey();

// The shared libraries mapped into this process (for the probe's answer).
std::vector<std::string> MappedLibraries();

// True when a GL_RENDERER text names a software rasteriser (llvmpipe and the like).
bool IsSoftwareGlRenderer(const std::string& renderer);
