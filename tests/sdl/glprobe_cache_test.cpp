// The OpenGL probe's answer kept per display in the user's cache directory:
// asked once, reused while the display and the libraries are the same, asked
// again when either changes, and never worse than no cache at all.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sdl/GlProbe.h"

namespace {

namespace fs = std::filesystem;

class GlProbeCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tumbaroo-glprobe-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        cache_ = (dir_ / "cache" / "tumbaroo" / "glprobe").string();
        libA_ = dir_ / "libGLX_fake.so.0";
        libB_ = dir_ / "libLLVM-fake.so.1";
        Write(libA_, "first");
        Write(libB_, "second");
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    static void Write(const fs::path& file, const std::string& text) {
        std::ofstream(file, std::ios::binary) << text;
    }

    // Asks through the cache with a probe that answers `renderer` and counts its runs.
    std::string Ask(const std::string& display, const std::string& renderer = "llvmpipe (LLVM 15)",
                    bool probeWorks = true) {
        return CachedGlRenderer(cache_, display, [&](GlProbeAnswer* answer) {
            ++runs_;
            if (!probeWorks) {
                return false;
            }
            answer->renderer = renderer;
            answer->libraries = {libA_.string(), libB_.string()};
            return true;
        });
    }

    fs::path dir_, libA_, libB_;
    std::string cache_;
    int runs_ = 0;
};

TEST_F(GlProbeCacheTest, TheAnswerIsAskedOncePerDisplayAndKept) {
    EXPECT_EQ(Ask("x11 :5"), "llvmpipe (LLVM 15)");
    EXPECT_EQ(runs_, 1);
    EXPECT_TRUE(fs::exists(cache_));
    EXPECT_EQ(Ask("x11 :5"), "llvmpipe (LLVM 15)");
    EXPECT_EQ(Ask("x11 :5"), "llvmpipe (LLVM 15)");
    EXPECT_EQ(runs_, 1);

    // Another display has its own answer; the first one's stays.
    EXPECT_EQ(Ask("x11 :7", "Mesa Intel(R) UHD Graphics 620"), "Mesa Intel(R) UHD Graphics 620");
    EXPECT_EQ(runs_, 2);
    EXPECT_EQ(Ask("x11 :5"), "llvmpipe (LLVM 15)");
    EXPECT_EQ(Ask("x11 :7"), "Mesa Intel(R) UHD Graphics 620");
    EXPECT_EQ(runs_, 2);

    // An answer that names no rasteriser (no OpenGL at all) is an answer too.
    EXPECT_EQ(Ask("wayland wayland-0", ""), "");
    EXPECT_EQ(Ask("wayland wayland-0"), "");
    EXPECT_EQ(runs_, 3);
}

TEST_F(GlProbeCacheTest, AChangedOrMissingLibraryAsksAgain) {
    Ask("x11 :5");
    Write(libB_, "second, upgraded");  // a new Mesa or LLVM: another size
    EXPECT_EQ(Ask("x11 :5", "llvmpipe (LLVM 16)"), "llvmpipe (LLVM 16)");
    EXPECT_EQ(runs_, 2);
    EXPECT_EQ(Ask("x11 :5"), "llvmpipe (LLVM 16)");
    EXPECT_EQ(runs_, 2);

    // The same size, but written later.
    struct stat before {};
    ASSERT_EQ(stat(libA_.c_str(), &before), 0);
    const fs::file_time_type later = fs::last_write_time(libA_) + std::chrono::seconds(5);
    fs::last_write_time(libA_, later);
    Ask("x11 :5");
    EXPECT_EQ(runs_, 3);

    fs::remove(libA_);
    Ask("x11 :5");
    EXPECT_EQ(runs_, 4);
}

TEST_F(GlProbeCacheTest, ABadCacheOrAFailedProbeCostsOnlyTheProbesRun) {
    struct Case {
        const char* name;
        std::string content;
    };
    const Case cases[] = {
        {"empty", ""},
        {"garbage",
         "\x7f"
         "ELF\x01\x02\x03 not a cache\n"},
        {"entry never ended", "display x11 :5\nrenderer llvmpipe\n"},
        {"lib line without a path", "display x11 :5\nrenderer fast GPU\nlib 12\nend\n"},
        {"entry without libraries", "display x11 :5\nrenderer fast GPU\nend\n"},
        {"huge", std::string(1 << 20, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_directories(fs::path(cache_).parent_path());
        Write(cache_, c.content);
        runs_ = 0;
        EXPECT_EQ(Ask("x11 :5"), "llvmpipe (LLVM 15)");
        EXPECT_EQ(runs_, 1);
        EXPECT_EQ(Ask("x11 :5"), "llvmpipe (LLVM 15)");  // rewritten: now it holds
        EXPECT_EQ(runs_, 1);
    }

    // A probe that fails is not remembered: the next start asks again.
    fs::remove(cache_);
    runs_ = 0;
    EXPECT_EQ(Ask("x11 :9", "", false), "");
    EXPECT_EQ(Ask("x11 :9"), "llvmpipe (LLVM 15)");
    EXPECT_EQ(runs_, 2);

    // A cache that cannot be written (its directory is a file) still answers.
    const std::string blocked = (dir_ / "plain" / "glprobe").string();
    Write(dir_ / "plain", "a file where the directory should be");
    int blockedRuns = 0;
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(CachedGlRenderer(blocked, "x11 :5",
                                   [&](GlProbeAnswer* answer) {
                                       ++blockedRuns;
                                       answer->renderer = "llvmpipe";
                                       answer->libraries = {libA_.string()};
                                       return true;
                                   }),
                  "llvmpipe");
    }
    EXPECT_EQ(blockedRuns, 2);
    // No cache file at all (no home directory): the probe answers every time.
    EXPECT_EQ(CachedGlRenderer("", "x11 :5",
                               [&](GlProbeAnswer* answer) {
                                   answer->renderer = "llvmpipe";
                                   return true;
                               }),
              "llvmpipe");
}

TEST_F(GlProbeCacheTest, TheCacheFileFollowsTheUsersCacheDirectory) {
    const char* oldCache = std::getenv("XDG_CACHE_HOME");
    const std::string saved = oldCache != nullptr ? oldCache : "";
    setenv("XDG_CACHE_HOME", "/var/tmp/someone/.cache", 1);
    EXPECT_EQ(GlProbeCacheFile(), "/var/tmp/someone/.cache/tumbaroo/glprobe");
    setenv("XDG_CACHE_HOME", "relative/cache", 1);  // not absolute: ignored
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        EXPECT_EQ(GlProbeCacheFile(), std::string(home) + "/.cache/tumbaroo/glprobe");
    }
    if (oldCache != nullptr) {
        setenv("XDG_CACHE_HOME", saved.c_str(), 1);
    } else {
        unsetenv("XDG_CACHE_HOME");
    }
    // The libraries of this process include the C library.
    const std::vector<std::string> libraries = MappedLibraries();
    EXPECT_FALSE(libraries.empty());
    for (const std::string& library : libraries) {
        EXPECT_EQ(library.front(), '/') << library;
    }
}

// The probe program as a start with nothing remembered runs it: on its own,
// answering into the cache file for the display, which the next start then
// takes without asking. An answer it could not learn is not kept.
TEST_F(GlProbeCacheTest, TheProbeProgramRemembersItsAnswerForTheNextStart) {
    const std::string probe = (fs::path(TUMBAROO_TEST_BINARY).parent_path() / "tumbaroo_glprobe");
    ASSERT_EQ(access(probe.c_str(), X_OK), 0) << probe;
    const std::string command = "SDL_VIDEODRIVER=dummy '" + probe + "' " + kGlProbeRememberOption +
                                " '" + cache_ + "' 'dummy :9 screen'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    int asked = 0;
    const std::string renderer = CachedGlRenderer(cache_, "dummy :9 screen", [&](GlProbeAnswer*) {
        ++asked;
        return false;
    });
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(renderer, "");  // no OpenGL on the dummy driver: that is its answer
    std::ifstream in(cache_);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "display dummy :9 screen");

    // Without a video driver nothing is learnt, and the cache stays as it was.
    const std::string broken = "SDL_VIDEODRIVER=none-such '" + probe + "' " +
                               kGlProbeRememberOption + " '" + cache_ + "' 'other :1'";
    EXPECT_NE(std::system(broken.c_str()), 0);
    CachedGlRenderer(cache_, "other :1", [&](GlProbeAnswer*) {
        ++asked;
        return false;
    });
    EXPECT_EQ(asked, 1);
}

}  // namespace
