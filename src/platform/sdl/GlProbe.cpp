// Asking the display for its OpenGL rasteriser in a child process, and
// remembering the answer per display in the user's cache directory.
#include "GlProbe.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include "app/Files.h"
#include "app/Paths.h"

extern char** environ;

namespace {

constexpr int kProbeTimeoutMs = 4000;
constexpr size_t kMaxProbeOutput = 64 * 1024;
constexpr size_t kMaxCacheBytes = 256 * 1024;
constexpr size_t kCachedDisplays = 8;

// The probe sits beside the game in its build tree, and in the helper
// directory of an installed game.
std::string ProbeProgramPath() {
    const std::string dir = ExecutableDir();
    if (dir.empty()) {
        return {};
    }
    for (const std::string& path :
         {dir + "/tumbaroo_glprobe", dir + "/" TUMBAROO_INSTALLED_HELPER_DIR "/tumbaroo_glprobe"}) {
        if (access(path.c_str(), X_OK) == 0) {
            return path;
        }
    }
    return {};
}

// Runs the probe program and returns its output; false when it could not be
// run or did not finish in time.
bool RunProbe(const std::string& program, std::string* output) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return false;
    }

    std::string out;
    bool finished = false;
    const Uint64 deadline = SDL_GetTicks64() + kProbeTimeoutMs;
    while (true) {
        const Uint64 now = SDL_GetTicks64();
        if (now >= deadline) {
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(deadline - now));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            break;
        }
        char buffer[256];
        const ssize_t got = read(fds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            finished = true;  // the probe closed its output
            break;
        }
        out.append(buffer, static_cast<size_t>(got));
        if (out.size() > kMaxProbeOutput) {
            break;
        }
    }
    close(fds[0]);
    if (!finished) {
        kill(pid, SIGKILL);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!finished || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return false;
    }
    *output = std::move(out);
    return true;
}

// A library's identity: its path, size and modification time.
std::string LibraryStamp(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        return {};
    }
    return std::to_string(static_cast<long long>(st.st_size)) + " " +
           std::to_string(static_cast<long long>(st.st_mtim.tv_sec)) + "." +
           std::to_string(static_cast<long>(st.st_mtim.tv_nsec));
}

// One display's remembered answer.
struct CacheEntry {
    std::string display;
    std::string renderer;
    std::vector<std::pair<std::string, std::string>> libraries;  // path, stamp
};

// The cache file: entries of "display KEY", "renderer TEXT", then "lib STAMP
// PATH" lines, each entry ended by "end". Anything else makes the whole file
// worthless (it is then rewritten).
std::vector<CacheEntry> ReadCache(const std::string& file) {
    std::vector<CacheEntry> entries;
    std::FILE* in = OpenReadableFile(file.c_str());  // a regular file, never a FIFO
    if (in == nullptr) {
        return entries;
    }
    std::string text(kMaxCacheBytes + 1, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), in));
    std::fclose(in);
    if (text.size() > kMaxCacheBytes) {
        return {};
    }
    std::istringstream lines(text);
    std::string line;
    CacheEntry entry;
    bool open = false;
    while (std::getline(lines, line)) {
        if (line.rfind("display ", 0) == 0 && !open) {
            entry = CacheEntry{line.substr(8), {}, {}};
            open = true;
        } else if (line.rfind("renderer ", 0) == 0 && open) {
            entry.renderer = line.substr(9);
        } else if (line.rfind("lib ", 0) == 0 && open) {
            // "lib SIZE MTIME PATH"
            const size_t a = line.find(' ', 4);
            const size_t b = a == std::string::npos ? a : line.find(' ', a + 1);
            if (b == std::string::npos) {
                return {};
            }
            entry.libraries.emplace_back(line.substr(b + 1), line.substr(4, b - 4));
        } else if (line == "end" && open) {
            entries.push_back(entry);
            open = false;
        } else {
            return {};
        }
    }
    return open ? std::vector<CacheEntry>{} : entries;
}

void WriteCache(const std::string& file, const std::vector<CacheEntry>& entries) {
    const size_t slash = file.rfind('/');
    if (slash == std::string::npos) {
        return;
    }
    // The directory and its parents (the cache directory itself may be missing).
    const std::string dir = file.substr(0, slash);
    for (size_t at = 1; at != std::string::npos; at = dir.find('/', at + 1)) {
        mkdir(dir.substr(0, at).c_str(), 0700);
    }
    mkdir(dir.c_str(), 0700);
    std::string text;
    for (const CacheEntry& e : entries) {
        text += "display " + e.display + "\nrenderer " + e.renderer + "\n";
        for (const auto& [path, stamp] : e.libraries) {
            text += "lib " + stamp + " " + path + "\n";
        }
        text += "end\n";
    }
    const std::string temporary = file + "." + std::to_string(getpid()) + ".new";
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return;
    }
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    if (!written || rename(temporary.c_str(), file.c_str()) != 0) {
        unlink(temporary.c_str());
    }
}

bool Unchanged(const CacheEntry& entry) {
    for (const auto& [path, stamp] : entry.libraries) {
        if (LibraryStamp(path) != stamp) {
            return false;
        }
    }
    return !entry.libraries.empty();
}

// Texts in the cache are single lines.
std::string OneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    return text;
}

}  // namespace

std::vector<std::string> MappedLibraries() {
    std::vector<std::string> libraries;
    std::set<std::string> seen;
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        const size_t path = line.find('/');
        if (path == std::string::npos) {
            continue;
        }
        const std::string file = line.substr(path);
        if (file.find(".so") != std::string::npos && seen.insert(file).second) {
            libraries.push_back(file);
        }
    }
    return libraries;
}

std::string TumbarooCacheDir() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache != nullptr && cache[0] == '/') {
        return std::string(cache) + "/tumbaroo";
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return std::string(home) + "/.cache/tumbaroo";
    }
    return {};
}

std::string GlProbeCacheFile() {
    const std::string dir = TumbarooCacheDir();
    return dir.empty() ? dir : dir + "/glprobe";
}

std::string GlProbeDisplayKey() {
    // Appended piece by piece into the one string (a text put in front of a
    // temporary string is an overlapping copy the optimiser warns of).
    std::string key;
    const char* driver = SDL_GetCurrentVideoDriver();
    key += driver != nullptr ? driver : "?";
    const auto piece = [&key](const char* text, const char* missing) {
        key += ' ';
        key += text != nullptr ? text : missing;
    };
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        piece(std::getenv(variable), "-");
    }
    piece(SDL_GetDisplayName(0), "-");
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        key += ' ';
        key += std::to_string(mode.w);
        key += 'x';
        key += std::to_string(mode.h);
        key += '@';
        key += std::to_string(mode.refresh_rate);
        key += '/';
        key += std::to_string(mode.format);
    }
    return OneLine(key);
}

std::string CachedGlRenderer(const std::string& cacheFile, const std::string& displayKey,
                             const std::function<bool(GlProbeAnswer*)>& probe) {
    std::vector<CacheEntry> entries =
        cacheFile.empty() ? std::vector<CacheEntry>{} : ReadCache(cacheFile);
    for (const CacheEntry& e : entries) {
        if (e.display == displayKey && Unchanged(e)) {
            return e.renderer;
        }
    }
    GlProbeAnswer answer;
    if (!probe(&answer)) {
        return answer.renderer;  // not kept: the next start asks again
    }
    CacheEntry entry{OneLine(displayKey), OneLine(answer.renderer), {}};
    for (const std::string& path : answer.libraries) {
        const std::string stamp = LibraryStamp(path);
        if (!stamp.empty() && path.find('\n') == std::string::npos) {
            entry.libraries.emplace_back(path, stamp);
        }
    }
    if (!cacheFile.empty() && !entry.libraries.empty()) {
        std::vector<CacheEntry> kept{entry};
        for (const CacheEntry& e : entries) {
            if (e.display != entry.display && kept.size() < kCachedDisplays) {
                kept.push_back(e);
            }
        }
        WriteCache(cacheFile, kept);
    }
    return answer.renderer;
}

std::string QueryGlRendererHere() {
    std::string renderer;
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (probe == nullptr) {
        return renderer;
    }
    SDL_GLContext gl = SDL_GL_CreateContext(probe);
    if (gl != nullptr) {
        using GetString = const unsigned char* (*)(unsigned int);
        auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        const unsigned char* name =
            getString != nullptr ? getString(0x1F01) : nullptr;  // GL_RENDERER
        if (name != nullptr) {
            renderer = reinterpret_cast<const char*>(name);
        }
        SDL_GL_DeleteContext(gl);
    }
    SDL_DestroyWindow(probe);
    return renderer;
}

namespace {

// Starts the probe program to answer for the display into the cache file, on
// its own: the child forks the probe and ends at once, so the probe is no
// child of the game (nothing to wait for, no zombie), and a probe that hangs
// ends by its own alarm. Only async-signal-safe calls after the fork.
void StartProbeToRemember(const std::string& program, const std::string& cacheFile,
                          const std::string& displayKey) {
    const int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (devNull < 0) {
        return;
    }
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(kGlProbeRememberOption),
                    const_cast<char*>(cacheFile.c_str()), const_cast<char*>(displayKey.c_str()),
                    nullptr};
    const pid_t child = fork();
    if (child == 0) {
        if (fork() == 0) {
            setsid();
            dup2(devNull, STDIN_FILENO);
            dup2(devNull, STDOUT_FILENO);
            dup2(devNull, STDERR_FILENO);
            execve(argv[0], argv, environ);
        }
        _exit(0);
    }
    close(devNull);
    if (child > 0) {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

// The probe a start without an answer runs once its first frame is shown.
struct PendingProbe {
    std::string program, cacheFile, displayKey;
    bool waiting = false;
};
PendingProbe& Pending() {
    static PendingProbe pending;
    return pending;
}

bool AnswerHere(GlProbeAnswer* answer) {
    answer->renderer = QueryGlRendererHere();
    answer->libraries = MappedLibraries();
    return true;
}

}  // namespace

GlRendererAnswer QueryGlRenderer() {
    const std::string program = ProbeProgramPath();
    if (program.empty()) {
        return {QueryGlRendererHere(), true};
    }
    const std::string cacheFile = GlProbeCacheFile();
    const std::string displayKey = GlProbeDisplayKey();
    if (!cacheFile.empty()) {
        // Remembered, or asked for the next start while this one goes on.
        bool asked = false;
        const std::string renderer = CachedGlRenderer(cacheFile, displayKey, [&](GlProbeAnswer*) {
            asked = true;
            return false;
        });
        if (!asked) {
            return {renderer, true};
        }
        Pending() = PendingProbe{program, cacheFile, displayKey, true};
        return {{}, false};
    }
    // Nowhere to remember the answer: asked now.
    bool failed = false;
    std::string renderer;
    std::string output;
    if (RunProbe(program, &output)) {
        std::istringstream lines(output);
        std::getline(lines, renderer);
    } else {
        failed = true;
    }
    // A probe that could not run: ask here after all.
    return {failed ? QueryGlRendererHere() : renderer, true};
}

void StartPendingGlProbe() {
    PendingProbe& pending = Pending();
    if (pending.waiting) {
        pending.waiting = false;
        StartProbeToRemember(pending.program, pending.cacheFile, pending.displayKey);
    }
}

int RememberGlRenderer(const std::string& cacheFile, const std::string& displayKey) {
    alarm(kProbeTimeoutMs / 1000 * 2);  // a hung driver ends the probe, never the game
    CachedGlRenderer(cacheFile, displayKey, AnswerHere);
    return 0;
}

bool IsSoftwareGlRenderer(const std::string& renderer) {
    for (const char* software :
         {"llvmpipe", "softpipe", "Software Rasterizer", "swrast", "SWR", "lavapipe"}) {
        if (renderer.find(software) != std::string::npos) {
            return true;
        }
    }
    return false;
}
