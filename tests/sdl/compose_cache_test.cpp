// The compose table's cache directory offered to Xlib: the player's own
// XCOMPOSECACHE is kept, the superuser (whom Xlib refuses a cache) gets none,
// and otherwise it is the game's cache directory, made for the player alone.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "sdl/ComposeCache.h"
#include "support/temp_dir.h"

namespace {

TEST(ComposeCacheTest, TheDirectoryIsTheGamesUnlessThePlayerHasOneOrIsTheSuperuser) {
    struct Case {
        const char* variable;
        bool superuser;
        const char* cacheDir;
        const char* expected;
    } cases[] = {
        {nullptr, false, "/home/p/.cache/tumbaroo", "/home/p/.cache/tumbaroo/compose"},
        {"/home/p/.compose-cache", false, "/home/p/.cache/tumbaroo", ""},
        {"", false, "/home/p/.cache/tumbaroo", ""},  // set, even if empty: the player's
        {nullptr, true, "/root/.cache/tumbaroo", ""},
        {nullptr, false, "", ""},  // no home, no cache directory
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.variable != nullptr ? c.variable : "(unset)") + " " +
                     c.cacheDir);
        EXPECT_EQ(ComposeCacheDirFor(c.variable, c.superuser, c.cacheDir), c.expected);
    }
}

TEST(ComposeCacheTest, TheVariableIsSetToADirectoryMadeForThePlayerAlone) {
    TempDir dir("compose");
    const char* old = std::getenv("XDG_CACHE_HOME");
    const std::string saved = old != nullptr ? old : "";
    setenv("XDG_CACHE_HOME", dir.path().c_str(), 1);
    unsetenv("XCOMPOSECACHE");
    UseComposeCache();
    const std::string made = dir.Path("tumbaroo/compose");
    struct stat st {};
    if (geteuid() == 0) {
        EXPECT_EQ(std::getenv("XCOMPOSECACHE"), nullptr);
        EXPECT_NE(stat(made.c_str(), &st), 0);
    } else {
        ASSERT_NE(std::getenv("XCOMPOSECACHE"), nullptr);
        EXPECT_EQ(std::string(std::getenv("XCOMPOSECACHE")), made);
        ASSERT_EQ(stat(made.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
    // The player's own setting is never replaced.
    setenv("XCOMPOSECACHE", "/elsewhere", 1);
    UseComposeCache();
    EXPECT_STREQ(std::getenv("XCOMPOSECACHE"), "/elsewhere");
    unsetenv("XCOMPOSECACHE");
    if (old != nullptr) {
        setenv("XDG_CACHE_HOME", saved.c_str(), 1);
    } else {
        unsetenv("XDG_CACHE_HOME");
    }
}

}  // namespace
