// Start-up benchmark: how long the loading behind the splash takes (every
// picture, sound and table file, through the offscreen graphics and the SDL
// sound service), and the peak resident memory of the running game (the
// game's own process; the OpenGL probe program it may run is measured apart).
//
// Targets: LoadGameResources at most 300 ms, so that the 3 s splash is never
// extended; the running game at most 80 MB resident.
//
// Run from the data directory (scripts/run-benchmarks.sh does). The game's
// executable is found next to this program, or given as the first argument.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "double/WindowDouble.h"
#include "render/Scene.h"
#include "sdl/GfxOffscreen.h"
#include "sdl/SdlPlatform.h"
#include "shell/TumbarooMain.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kLoadRuns = 7;
constexpr double kLoadTargetMs = 300.0;
constexpr double kMemoryTargetMb = 80.0;

struct LoadTimes {
    double setupMs = 0.0;  // the render set-up's pictures: logo, splash, bitmap font
    double loadMs = 0.0;   // LoadGameResources
};

// One loading in a fresh process, so every run starts from empty objects.
bool TimeOneLoad(LoadTimes* times) {
    int fds[2];
    if (pipe(fds) != 0) {
        return false;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        return false;
    }
    if (pid == 0) {
        close(fds[0]);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        InstallWindowDouble();  // no window needed: the device renders offscreen
        InstallSdlOffscreenGraphics(640, 480);
        InstallSdlSound();
        LoadTimes t;
        if (Failed(InitD3D(nullptr))) {
            _exit(2);
        }
        const auto start = Clock::now();
        SetupRenderStates(640.0f, 480.0f);
        const auto setupEnd = Clock::now();
        LoadGameResources(640.0f, 480.0f, nullptr);
        const auto end = Clock::now();
        t.setupMs = std::chrono::duration<double, std::milli>(setupEnd - start).count();
        t.loadMs = std::chrono::duration<double, std::milli>(end - setupEnd).count();
        const ssize_t written = write(fds[1], &t, sizeof t);
        _exit(written == static_cast<ssize_t>(sizeof t) ? 0 : 3);
    }
    close(fds[1]);
    LoadTimes t;
    const ssize_t got = read(fds[0], &t, sizeof t);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (got != static_cast<ssize_t>(sizeof t) || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return false;
    }
    *times = t;
    return true;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

std::string FindGame(int argc, char** argv) {
    if (argc > 1) {
        return argv[1];
    }
    if (const char* env = std::getenv("TUMBAROO_BINARY")) {
        return env;
    }
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec).parent_path();
    for (const fs::path& candidate : {self / "tumbaroo", self / "src" / "tumbaroo",
                                      fs::path("../tumbaroo"), fs::path("../src/tumbaroo")}) {
        if (fs::exists(candidate)) {
            return fs::absolute(candidate).string();
        }
    }
    return "";
}

// A virtual X display of its own (Xvfb picks a free number), or none.
struct VirtualDisplay {
    pid_t pid = -1;
    std::string name;
    bool Start() {
        int fds[2];
        if (pipe(fds) != 0) {
            return false;
        }
        pid = fork();
        if (pid == 0) {
            close(fds[0]);
            std::freopen("/dev/null", "w", stderr);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c = 0;
        const auto deadline = Clock::now() + std::chrono::seconds(15);
        while (Clock::now() < deadline && read(fds[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        close(fds[0]);
        if (pid < 0 || number.empty()) {
            Stop();
            return false;
        }
        name = ":" + number;
        return true;
    }
    void Stop() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
            pid = -1;
        }
    }
};

// The peak resident size of a process of its own (kB, VmHWM), or -1.
long OwnPeakKb(pid_t pid) {
    std::FILE* status = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    if (status == nullptr) {
        return -1;
    }
    long kb = -1;
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) {
            break;
        }
    }
    std::fclose(status);
    return kb;
}

struct PeakMemory {
    long gameKb = -1;       // the game process alone
    long withChildKb = -1;  // the largest of the game and the children it reaped (the probe)
};

// The peak resident size of the game, run for `runMs` in a directory of its
// own with the given video driver and display, then asked to quit. The cache
// directory is the run's own, so the probe runs as on a first start.
PeakMemory PeakResident(const std::string& game, int runMs, const char* videoDriver,
                        const std::string& display, int* exitCode) {
    PeakMemory peak;
    char pattern[] = "/tmp/tumbaroo-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        return peak;
    }
    const fs::path dir = pattern;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fs::current_path(), ec)) {
        if (entry.path().filename() != "hiscores.txt") {
            fs::create_symlink(fs::absolute(entry.path()), dir / entry.path().filename(), ec);
        }
    }
    const pid_t pid = fork();
    if (pid < 0) {
        return peak;
    }
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) {
            _exit(126);
        }
        setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
        setenv("SDL_VIDEODRIVER", videoDriver, 1);
        if (!display.empty()) {
            setenv("DISPLAY", display.c_str(), 1);
        }
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::freopen("/dev/null", "w", stderr);
        execl(game.c_str(), game.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(runMs));
    peak.gameKb = OwnPeakKb(pid);
    kill(pid, SIGTERM);  // SDL turns it into a quit request
    int status = 0;
    rusage usage{};
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (wait4(pid, &status, WNOHANG, &usage) == 0) {
        if (Clock::now() > deadline) {
            kill(pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    fs::remove_all(dir, ec);
    peak.withChildKb = usage.ru_maxrss;
    return peak;
}

// The peak resident size of the OpenGL probe program beside the game, run on
// its own on the display (kB), or -1.
long ProbePeakKb(const std::string& game, const std::string& display) {
    const std::string probe = (fs::path(game).parent_path() / "tumbaroo_glprobe").string();
    if (access(probe.c_str(), X_OK) != 0) {
        return -1;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        return -1;
    }
    if (pid == 0) {
        setenv("DISPLAY", display.c_str(), 1);
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        execl(probe.c_str(), probe.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? usage.ru_maxrss : -1;
}

}  // namespace

int main(int argc, char** argv) {
    size_t files = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fs::current_path(), ec)) {
        files += entry.is_regular_file() && entry.path().filename() != "hiscores.txt";
    }
    std::printf("data files in %s: %zu\n", fs::current_path().c_str(), files);

    std::vector<double> setup;
    std::vector<double> load;
    for (int run = 0; run < kLoadRuns; ++run) {
        LoadTimes t;
        if (!TimeOneLoad(&t)) {
            std::printf("loading run %d failed\n", run);
            return 1;
        }
        setup.push_back(t.setupMs);
        load.push_back(t.loadMs);
    }
    const double loadMedian = Median(load);
    std::printf("render set-up pictures (logo, splash, font): median %.1f ms\n", Median(setup));
    std::printf(
        "LoadGameResources: median %.1f ms, max %.1f ms over %d runs (target <= %.0f ms)%s\n",
        loadMedian, *std::max_element(load.begin(), load.end()), kLoadRuns, kLoadTargetMs,
        loadMedian <= kLoadTargetMs ? "" : "  ** over target **");

    const std::string game = FindGame(argc, argv);
    if (game.empty()) {
        std::printf("peak resident memory: the game's executable was not found\n");
        return 1;
    }
    int exitCode = -1;
    const PeakMemory bare = PeakResident(game, 6000, "dummy", "", &exitCode);
    std::printf(
        "peak resident memory of the game, no display (SDL dummy video), start-up and menu, "
        "6 s: %.1f MB (target <= %.0f MB), exit code %d\n",
        bare.gameKb / 1024.0, kMemoryTargetMb, exitCode);
    VirtualDisplay display;
    if (display.Start()) {
        const PeakMemory x11 = PeakResident(game, 6000, "x11", display.name, &exitCode);
        const long probe = ProbePeakKb(game, display.name);
        display.Stop();
        std::printf(
            "peak resident memory of the game in an X window (Xvfb), start-up and menu, 6 s: "
            "%.1f MB (target <= %.0f MB), exit code %d%s\n",
            x11.gameKb / 1024.0, kMemoryTargetMb, exitCode,
            x11.gameKb / 1024.0 <= kMemoryTargetMb ? "" : "  ** over target **");
        std::printf(
            "peak resident memory of the OpenGL probe program (a process of its own that a "
            "first start runs beside the logo, not run when its answer is cached): %.1f MB; "
            "the game and the children it reaped together: %.1f MB\n",
            probe / 1024.0, x11.withChildKb / 1024.0);
    } else {
        std::printf("peak resident memory in an X window: no Xvfb to run it on\n");
    }
    return 0;
}
