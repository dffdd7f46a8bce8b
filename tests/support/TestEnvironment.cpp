// Linked into every test program: the paths the tests need and the drivers they
// run with, set before any test starts (a value already in the environment wins),
// and the sanitizers' options, which must be known before main runs.
//
// The player's directories (XDG_DATA_HOME, XDG_CONFIG_HOME) always point into
// a temporary directory of the test program's own, removed at its end: no test
// ever reads or writes the real home.
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {
struct TestEnvironment {
    std::string home;

    TestEnvironment() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tumbaroo-test-home-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            home = pattern;
        } else {
            home = "/nonexistent/tumbaroo-test-home";  // nothing can be written there
        }
        setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
        setenv("TUMBAROO_DATA_DIR", TUMBAROO_TEST_DATA_DIR, 0);
        setenv("TUMBAROO_SOURCE_DIR", TUMBAROO_TEST_SOURCE_DIR, 0);
        setenv("TUMBAROO_BINARY", TUMBAROO_TEST_BINARY, 0);
        setenv("TUMBAROO_DATAGEN", TUMBAROO_TEST_DATAGEN, 0);
        // No display and no sound card are needed: tests that want a real
        // window (the end-to-end tests) set their own drivers for the game.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
    ~TestEnvironment() {
        std::error_code ignored;
        if (home.rfind("/nonexistent/", 0) != 0) {
            std::filesystem::remove_all(home, ignored);
        }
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
