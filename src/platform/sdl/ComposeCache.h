#pragma once
// Xlib reads the locale's whole compose table (thousands of lines) when SDL
// opens the X input method at start-up, a good part of the time before the
// first frame. It can keep the parsed table in a cache directory named by
// XCOMPOSECACHE and map it on later starts, but only uses one the player has
// made. The game offers it its own cache directory.
#include <string>

// The directory for XCOMPOSECACHE: empty when the player has set the variable
// (theirs is kept), for the superuser (whom Xlib never lets use a cache), or
// without a cache directory; otherwise `cacheDir`/compose.
std::string ComposeCacheDirFor(const char* variable, bool superuser, const std::string& cacheDir);

// Sets XCOMPOSECACHE to the game's compose cache directory (made if missing)
// unless ComposeCacheDirFor gives none or the directory cannot be made.
// Before SDL's video starts.
void UseComposeCache();
