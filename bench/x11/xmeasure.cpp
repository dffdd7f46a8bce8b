// tumbaroo_xmeasure: the measuring half of bench/side_by_side.sh. It talks to
// one X display (Xvfb) with Xlib, XTest and XDamage and measures a running
// game from the outside, as a player's machine would see it:
//
//   tumbaroo_xmeasure window                 the game window's id (waits for it)
//   tumbaroo_xmeasure cpu GAMEPID XPID SECONDS MOVEHZ [CLICKEVERY]
//       CPU of the game and of the X server per second of wall time, and the
//       frames that reached the window per second (XDamage), while the mouse
//       moves back and forth MOVEHZ times a second (0 = still) and the left
//       button is clicked every CLICKEVERY seconds (0 or absent = never)
//   tumbaroo_xmeasure latency MOVES
//       input-to-screen latency: one small XTest mouse move at a time, then
//       the seesaw's strip of the window is read until it changes
//   tumbaroo_xmeasure firstframe GAME [ARGS...]
//       starts the game and waits for its window to show a picture: the time
//       from exec to the first drawn frame; then the game is killed
//
// The display is $DISPLAY. Every figure is printed as "name value" lines.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// CPU time of every thread of a process so far, in nanoseconds (the
// scheduler's own account, far finer than the 10 ms ticks of /proc/PID/stat).
uint64_t ProcessCpuNs(int pid) {
    uint64_t total = 0;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (dir == nullptr) {
        return 0;
    }
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        std::ifstream in(tasks + "/" + entry->d_name + "/schedstat");
        uint64_t ns = 0;
        if (in >> ns) {
            total += ns;
        }
    }
    closedir(dir);
    return total;
}

std::string WindowName(Display* d, Window w) {
    char* name = nullptr;
    std::string out;
    if (XFetchName(d, w, &name) != 0 && name != nullptr) {
        out = name;
        XFree(name);
    }
    return out;
}

// The game's window: a top-level window whose title starts with "Tumbaroo".
Window FindGameWindow(Display* d, int timeoutMs) {
    const auto start = Clock::now();
    while (MsSince(start) < timeoutMs) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count) != 0) {
            for (unsigned i = 0; i < count; ++i) {
                if (WindowName(d, children[i]).rfind("Tumbaroo", 0) == 0) {
                    const Window w = children[i];
                    XFree(children);
                    return w;
                }
            }
            if (children != nullptr) {
                XFree(children);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return 0;
}

// Rows of the window as packed pixels, or empty when the window cannot be read.
std::vector<uint32_t> ReadRows(Display* d, Window w, int top, int rows, int width) {
    XImage* image = XGetImage(d, w, 0, top, static_cast<unsigned>(width),
                              static_cast<unsigned>(rows), AllPlanes, ZPixmap);
    std::vector<uint32_t> out;
    if (image == nullptr) {
        return out;
    }
    out.reserve(static_cast<size_t>(width) * rows);
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < width; ++x) {
            out.push_back(static_cast<uint32_t>(XGetPixel(image, x, y)));
        }
    }
    XDestroyImage(image);
    return out;
}

int IgnoreErrors(Display*, XErrorEvent*) {
    return 0;
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) {
        return 0.0;
    }
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5));
    return v[i];
}

int Cpu(Display* d, int gamePid, int xPid, double seconds, double moveHz, double clickEveryS) {
    const Window w = FindGameWindow(d, 10000);
    if (w == 0) {
        std::fprintf(stderr, "xmeasure: no game window\n");
        return 1;
    }
    int damageEvent = 0, damageError = 0;
    if (!XDamageQueryExtension(d, &damageEvent, &damageError)) {
        std::fprintf(stderr, "xmeasure: the display has no DAMAGE extension\n");
        return 1;
    }
    const Damage damage = XDamageCreate(d, w, XDamageReportNonEmpty);
    XSync(d, False);
    // Damage from before the start does not count.
    XDamageSubtract(d, damage, None, None);
    XSync(d, False);
    while (XPending(d) > 0) {
        XEvent e;
        XNextEvent(d, &e);
    }

    if (kill(gamePid, 0) != 0) {
        std::fprintf(stderr, "xmeasure: the game (%d) is not running\n", gamePid);
        return 1;
    }
    const uint64_t game0 = ProcessCpuNs(gamePid);
    const uint64_t x0 = ProcessCpuNs(xPid);
    const auto start = Clock::now();
    const double totalMs = seconds * 1000.0;
    const double moveEveryMs = moveHz > 0 ? 1000.0 / moveHz : 0.0;
    double nextMoveMs = moveEveryMs;
    const double clickEveryMs = clickEveryS * 1000.0;
    double nextClickMs = clickEveryMs > 0 ? 0.0 : totalMs;
    int moves = 0;
    long frames = 0;
    const int fd = ConnectionNumber(d);
    for (;;) {
        const double now = MsSince(start);
        if (now >= totalMs) {
            break;
        }
        if (moveEveryMs > 0 && now >= nextMoveMs) {
            // Back and forth: 40 moves of 3 pixels one way, then back.
            const int dx = (moves / 40) % 2 == 0 ? 3 : -3;
            XTestFakeRelativeMotionEvent(d, dx, 0, CurrentTime);
            XFlush(d);
            ++moves;
            nextMoveMs += moveEveryMs;
        }
        if (now >= nextClickMs) {
            XTestFakeButtonEvent(d, 1, True, CurrentTime);
            XTestFakeButtonEvent(d, 1, False, 60);
            XFlush(d);
            nextClickMs += clickEveryMs;
        }
        while (XPending(d) > 0) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == damageEvent + XDamageNotify) {
                ++frames;
                XDamageSubtract(d, damage, None, None);
                XFlush(d);
            }
        }
        double waitMs = totalMs - MsSince(start);
        if (moveEveryMs > 0) {
            waitMs = std::min(waitMs, nextMoveMs - MsSince(start));
        }
        waitMs = std::min(waitMs, nextClickMs - MsSince(start));
        if (waitMs > 0) {
            fd_set set;
            FD_ZERO(&set);
            FD_SET(fd, &set);
            timeval tv{0, static_cast<suseconds_t>(waitMs * 1000.0)};
            select(fd + 1, &set, nullptr, nullptr, &tv);
        }
    }
    const double wallS = MsSince(start) / 1000.0;
    const uint64_t game1 = ProcessCpuNs(gamePid);
    const uint64_t x1 = ProcessCpuNs(xPid);
    XDamageDestroy(d, damage);
    XSync(d, False);
    if (game1 < game0 || x1 < x0 || kill(gamePid, 0) != 0) {
        std::fprintf(stderr, "xmeasure: the game (%d) or its X server ended while measured\n",
                     gamePid);
        return 1;
    }
    std::printf("game_ms_per_s %.2f\n", (game1 - game0) / 1e6 / wallS);
    std::printf("x_ms_per_s %.2f\n", (x1 - x0) / 1e6 / wallS);
    std::printf("frames_per_s %.1f\n", frames / wallS);
    std::printf("moves_per_s %.1f\n", moves / wallS);
    return 0;
}

// The seesaw's plank crosses window rows 398 to 413 wherever it stands.
constexpr int kStripTop = 398;
constexpr int kStripRows = 16;

int Latency(Display* d, int moves) {
    const Window w = FindGameWindow(d, 10000);
    if (w == 0) {
        std::fprintf(stderr, "xmeasure: no game window\n");
        return 1;
    }
    XWindowAttributes attributes;
    XGetWindowAttributes(d, w, &attributes);
    const int width = attributes.width;
    const int top = kStripTop * attributes.height / 480;
    std::mt19937 random(14);
    std::uniform_int_distribution<int> pause(15, 45);
    std::vector<double> latencies;
    int lost = 0;
    for (int i = 0; i < moves; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
        const std::vector<uint32_t> before = ReadRows(d, w, top, kStripRows, width);
        if (before.empty()) {
            std::fprintf(stderr, "xmeasure: the window cannot be read\n");
            return 1;
        }
        const int dx = (i / 20) % 2 == 0 ? 3 : -3;
        const auto start = Clock::now();
        XTestFakeRelativeMotionEvent(d, dx, 0, CurrentTime);
        XFlush(d);
        bool changed = false;
        while (MsSince(start) < 500.0) {
            if (ReadRows(d, w, top, kStripRows, width) != before) {
                changed = true;
                break;
            }
        }
        if (changed) {
            latencies.push_back(MsSince(start));
        } else {
            ++lost;
        }
    }
    double sum = 0.0;
    for (double l : latencies) {
        sum += l;
    }
    std::printf("latency_p10_ms %.2f\n", Percentile(latencies, 0.1));
    std::printf("latency_median_ms %.2f\n", Percentile(latencies, 0.5));
    std::printf("latency_p90_ms %.2f\n", Percentile(latencies, 0.9));
    std::printf("latency_p99_ms %.2f\n", Percentile(latencies, 0.99));
    std::printf("latency_mean_ms %.2f\n", latencies.empty() ? 0.0 : sum / latencies.size());
    std::printf("latency_moves %zu\n", latencies.size());
    std::printf("latency_unseen %d\n", lost);
    return 0;
}

int FirstFrame(Display* d, char** argv) {
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        return 1;
    }
    if (pid == 0) {
        // The game must not hold the caller's output open after we have gone.
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        execv(argv[0], argv);
        _exit(127);
    }
    const Window w = FindGameWindow(d, 15000);
    double shownMs = -1.0;
    while (w != 0 && MsSince(start) < 15000.0) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(d, w, &attributes) != 0 && attributes.map_state == IsViewable) {
            // A few rows across the middle: the logo has colour there.
            const std::vector<uint32_t> rows =
                ReadRows(d, w, attributes.height / 2 - 2, 4, attributes.width);
            if (std::any_of(rows.begin(), rows.end(),
                            [](uint32_t p) { return (p & 0xFFFFFF) != 0; })) {
                shownMs = MsSince(start);
                break;
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    std::printf("first_frame_ms %.1f\n", shownMs);
    std::fflush(stdout);
    // Killed a moment later (what a first start does right after its first
    // frame, the probe it starts then, is let happen): nothing is saved
    // before the menu.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    return shownMs < 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(
            stderr,
            "usage: tumbaroo_xmeasure window | cpu GAMEPID XPID SECONDS MOVEHZ [CLICKEVERY] | "
            "latency MOVES | firstframe GAME [ARGS...]\n");
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr) {
        std::fprintf(stderr, "xmeasure: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(IgnoreErrors);
    const std::string command = argv[1];
    int result = 2;
    if (command == "window") {
        const Window w = FindGameWindow(d, 15000);
        std::printf("%lu\n", static_cast<unsigned long>(w));
        result = w != 0 ? 0 : 1;
    } else if (command == "cpu" && (argc == 6 || argc == 7)) {
        result = Cpu(d, std::atoi(argv[2]), std::atoi(argv[3]), std::atof(argv[4]),
                     std::atof(argv[5]), argc == 7 ? std::atof(argv[6]) : 0.0);
    } else if (command == "latency" && argc == 3) {
        result = Latency(d, std::atoi(argv[2]));
    } else if (command == "firstframe" && argc >= 3) {
        result = FirstFrame(d, argv + 2);
    } else {
        std::fprintf(stderr, "xmeasure: bad arguments\n");
    }
    XCloseDisplay(d);
    return result;
}
