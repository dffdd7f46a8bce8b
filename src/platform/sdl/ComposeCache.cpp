// The compose table's cache directory for Xlib.
#include "ComposeCache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "GlProbe.h"
#include "app/Paths.h"

// Picks a directory for Xlib's parsed compose table from the environment, the user and the game's
// cache path, then exports it if usable.
std::string ComposeCacheDirFor(const char* variable, bool superuser, const std::string& cacheDir) {
    if (variable != nullptr || superuser || cacheDir.empty()) {
        return {};
    }
    return cacheDir + "/compose";
}

void UseComposeCache() {
    const std::string dir =
        ComposeCacheDirFor(std::getenv("XCOMPOSECACHE"), geteuid() == 0, TumbarooCacheDir());
    if (dir.empty()) {
        return;
    }
    std::string problem;
    struct stat st {};
    // An existing directory may belong to another user, so ownership is checked after MakeUserDir.
    if (MakeUserDir(dir, &problem) && stat(dir.c_str(), &st) == 0 && st.st_uid == geteuid()) {
        setenv("XCOMPOSECACHE", dir.c_str(), 0);
    }
}
