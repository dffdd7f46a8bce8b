// Asking the display for its OpenGL rasteriser in a child process.
#include "GlProbe.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Paths.h"

extern char** environ;

namespace {

constexpr int kProbeTimeoutMs = 4000;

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

// Runs the probe program and returns its first output line; false when it
// could not be run or did not finish in time.
bool RunProbe(const std::string& program, std::string* line) {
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
        if (out.size() > 4096) {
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
    const size_t end = out.find('\n');
    *line = out.substr(0, end);
    return true;
}

}  // namespace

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

std::string QueryGlRenderer() {
    const std::string program = ProbeProgramPath();
    std::string renderer;
    if (!program.empty() && RunProbe(program, &renderer)) {
        return renderer;
    }
    return QueryGlRendererHere();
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
