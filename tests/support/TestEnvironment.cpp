// Linked into every test program: the paths the tests need and the drivers they
// run with, set before any test starts (a value already in the environment wins),
// and the sanitizers' options, which must be known before main runs.
#include <cstdlib>

namespace {
struct TestEnvironment {
    TestEnvironment() {
        setenv("TUMBAROO_DATA_DIR", TUMBAROO_TEST_DATA_DIR, 0);
        setenv("TUMBAROO_SOURCE_DIR", TUMBAROO_TEST_SOURCE_DIR, 0);
        setenv("TUMBAROO_BINARY", TUMBAROO_TEST_BINARY, 0);
        setenv("TUMBAROO_DATAGEN", TUMBAROO_TEST_DATAGEN, 0);
        // No display and no sound card are needed: tests that want a real
        // window (the end-to-end tests) set their own drivers for the game.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
};
const TestEnvironment g_testEnvironment;
}  // namespace

extern "C" {
const char* __asan_default_options() {
    return "detect_leaks=1:abort_on_error=0";
}
const char* __lsan_default_options() {
    return "print_suppressions=0";
}
const char* __ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1";
}
// Leaks inside system libraries (font matching caches, the X and audio
// libraries SDL loads) are not ours to fix.
const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n"
           "leak:libfreetype\n"
           "leak:libX11\n"
           "leak:libxcb\n"
           "leak:libdbus\n"
           "leak:libSDL2\n"
           "leak:libpulse\n"
           "leak:libasound\n"
           "leak:libespeak\n"
           "leak:libGLX\n"
           "leak:libEGL\n"
           "leak:libLLVM\n"
           "leak:swrast_dri\n";
}
}
