#pragma once
// What the end-to-end tests need to play the real game as a player would: a
// virtual X display of their own (Xvfb), the game started in a directory of
// its own, keys and mouse through xdotool, and screenshots of the window
// compared loosely with the generated pictures.
//
// Every process is started by pid and stopped by pid (also when a test
// fails), every wait has a deadline, nothing is written outside a temporary
// directory.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace e2e {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

inline void SleepMs(int ms) {
    std::this_thread::sleep_for(milliseconds(ms));
}

// The environment of this process with some variables replaced or added.
inline std::vector<std::string> MakeEnvironment(const std::map<std::string, std::string>& set) {
    std::vector<std::string> env;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (set.count(name) == 0) {
            env.push_back(entry);
        }
    }
    for (const auto& [name, value] : set) {
        env.push_back(name + "=" + value);
    }
    return env;
}

// One child process, started with fork and exec, stopped and reaped by pid.
class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { Stop(); }

    // Starts argv[0] (searched on PATH) in `dir` with `env`; its standard
    // output and error go to `logFile`. keepFd stays open in the child.
    bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               const fs::path& dir, const fs::path& logFile, int keepFd = -1) {
        std::vector<char*> args;
        for (const std::string& a : argv) {
            args.push_back(const_cast<char*>(a.c_str()));
        }
        args.push_back(nullptr);
        std::vector<char*> envp;
        for (const std::string& e : env) {
            envp.push_back(const_cast<char*>(e.c_str()));
        }
        envp.push_back(nullptr);
        const pid_t pid = fork();
        if (pid < 0) {
            return false;
        }
        if (pid == 0) {
            if (!dir.empty() && chdir(dir.c_str()) != 0) {
                _exit(126);
            }
            const int log = open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            const int null = open("/dev/null", O_RDONLY);
            if (log >= 0) {
                dup2(log, 1);
                dup2(log, 2);
            }
            if (null >= 0) {
                dup2(null, 0);
            }
            for (int fd = 3; fd < 1024; ++fd) {
                if (fd != keepFd) {
                    close(fd);
                }
            }
            execvpe(args[0], args.data(), envp.data());
            _exit(127);
        }
        pid_ = pid;
        exited_ = false;
        return true;
    }

    pid_t pid() const { return pid_; }
    bool Running() {
        Poll();
        return pid_ > 0 && !exited_;
    }
    // The exit code once it ended (128 + signal when killed), or nothing.
    std::optional<int> ExitCode() {
        Poll();
        if (pid_ > 0 && exited_) {
            return exitCode_;
        }
        return std::nullopt;
    }
    // Waits at most `timeoutMs` for the process to end by itself.
    std::optional<int> WaitExit(int timeoutMs) {
        const auto deadline = Clock::now() + milliseconds(timeoutMs);
        while (Clock::now() < deadline) {
            if (auto code = ExitCode()) {
                return code;
            }
            SleepMs(20);
        }
        return ExitCode();
    }
    // Ends the process if it still runs: SIGTERM, then SIGKILL, and reaps it.
    void Stop() {
        if (pid_ <= 0 || !Running()) {
            return;
        }
        kill(pid_, SIGTERM);
        if (!WaitExit(3000)) {
            kill(pid_, SIGKILL);
            WaitExit(3000);
        }
    }

private:
    void Poll() {
        if (pid_ <= 0 || exited_) {
            return;
        }
        int status = 0;
        const pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            exited_ = true;
            exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        } else if (r < 0) {
            exited_ = true;
            exitCode_ = -1;
        }
    }

    pid_t pid_ = -1;
    bool exited_ = false;
    int exitCode_ = -1;
};

struct CommandResult {
    int exitCode = -1;  // -1: did not finish in time (it was stopped)
    std::string output;
};

// Runs a short command to its end, at most timeoutMs; its output is returned.
inline CommandResult RunCommand(const std::vector<std::string>& argv,
                                const std::vector<std::string>& env, const fs::path& workDir,
                                int timeoutMs = 10000) {
    static int counter = 0;
    const fs::path out = workDir / ("command-" + std::to_string(getpid()) + "-" +
                                    std::to_string(counter++) + ".out");
    CommandResult result;
    {
        Child child;
        if (!child.Start(argv, env, workDir, out)) {
            return result;
        }
        if (auto code = child.WaitExit(timeoutMs)) {
            result.exitCode = *code;
        }
        child.Stop();
    }
    std::ifstream in(out);
    std::ostringstream text;
    text << in.rdbuf();
    result.output = text.str();
    std::error_code ignored;
    fs::remove(out, ignored);
    return result;
}

// An RGB picture, 8 bits per channel.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
    bool Valid() const {
        return width > 0 && height > 0 && rgb.size() == size_t(width) * height * 3;
    }
    const uint8_t* At(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
};

// Reads a binary PPM (P6, maximum 255).
inline Image ReadPpm(const fs::path& path) {
    Image image;
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic;
    auto skipComments = [&] {
        in >> std::ws;
        while (in.peek() == '#') {
            std::string line;
            std::getline(in, line);
            in >> std::ws;
        }
    };
    skipComments();
    in >> image.width;
    skipComments();
    in >> image.height;
    skipComments();
    in >> maxValue;
    in.get();
    if (magic != "P6" || maxValue != 255 || image.width <= 0 || image.height <= 0 ||
        image.width > 8192 || image.height > 8192) {
        return Image{};
    }
    image.rgb.resize(size_t(image.width) * image.height * 3);
    in.read(reinterpret_cast<char*>(image.rgb.data()), std::streamsize(image.rgb.size()));
    if (!in) {
        return Image{};
    }
    return image;
}

inline void WritePpm(const Image& image, const fs::path& path) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << image.width << " " << image.height << "\n255\n";
    out.write(reinterpret_cast<const char*>(image.rgb.data()), std::streamsize(image.rgb.size()));
}

struct Region {
    int x = 0, y = 0, width = 0, height = 0;
    bool Contains(int px, int py) const {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
};

// Mean absolute difference per channel (0-255) over a grid of sampled pixels,
// leaving out `exclude`. Pictures of different sizes differ by 255.
inline double MeanDifference(const Image& a, const Image& b,
                             const std::vector<Region>& exclude = {}, int step = 4) {
    if (!a.Valid() || !b.Valid() || a.width != b.width || a.height != b.height) {
        return 255.0;
    }
    double sum = 0.0;
    long count = 0;
    for (int y = step / 2; y < a.height; y += step) {
        for (int x = step / 2; x < a.width; x += step) {
            bool skip = false;
            for (const Region& r : exclude) {
                skip = skip || r.Contains(x, y);
            }
            if (skip) {
                continue;
            }
            const uint8_t* p = a.At(x, y);
            const uint8_t* q = b.At(x, y);
            for (int c = 0; c < 3; ++c) {
                sum += std::abs(int(p[c]) - int(q[c]));
            }
            count += 3;
        }
    }
    return count > 0 ? sum / double(count) : 255.0;
}

// The same difference restricted to one region.
inline double RegionDifference(const Image& a, const Image& b, const Region& region, int step = 2) {
    if (!a.Valid() || !b.Valid() || a.width != b.width || a.height != b.height) {
        return 255.0;
    }
    double sum = 0.0;
    long count = 0;
    for (int y = region.y; y < region.y + region.height && y < a.height; y += step) {
        for (int x = region.x; x < region.x + region.width && x < a.width; x += step) {
            const uint8_t* p = a.At(x, y);
            const uint8_t* q = b.At(x, y);
            for (int c = 0; c < 3; ++c) {
                sum += std::abs(int(p[c]) - int(q[c]));
            }
            count += 3;
        }
    }
    return count > 0 ? sum / double(count) : 255.0;
}

// The number of pixels in `region` whose colours differ clearly (by more than
// `threshold` in some channel): thin text shows here where a mean would not.
inline long DifferingPixels(const Image& a, const Image& b, const Region& region,
                            int threshold = 48) {
    if (!a.Valid() || !b.Valid() || a.width != b.width || a.height != b.height) {
        return long(region.width) * region.height;
    }
    long count = 0;
    for (int y = region.y; y < region.y + region.height && y < a.height; ++y) {
        for (int x = region.x; x < region.x + region.width && x < a.width; ++x) {
            const uint8_t* p = a.At(x, y);
            const uint8_t* q = b.At(x, y);
            for (int c = 0; c < 3; ++c) {
                if (std::abs(int(p[c]) - int(q[c])) > threshold) {
                    ++count;
                    break;
                }
            }
        }
    }
    return count;
}

// A virtual display of our own, on a free display number that Xvfb picks.
class VirtualDisplay {
public:
    bool Start(const fs::path& workDir, std::string* error,
               const std::string& screen = "1024x768x24") {
        int fds[2];
        if (pipe(fds) != 0) {
            *error = "pipe failed";
            return false;
        }
        const std::vector<std::string> argv = {"Xvfb",      "-displayfd", std::to_string(fds[1]),
                                               "-screen",   "0",          screen,
                                               "-nolisten", "tcp",        "-noreset"};
        if (!xvfb_.Start(argv, MakeEnvironment({}), workDir, workDir / ("xvfb-" + screen + ".log"),
                         fds[1])) {
            close(fds[0]);
            close(fds[1]);
            *error = "could not start Xvfb";
            return false;
        }
        close(fds[1]);
        std::string number;
        const auto deadline = Clock::now() + milliseconds(20000);
        while (Clock::now() < deadline && number.find('\n') == std::string::npos) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, 100) > 0) {
                char buffer[32];
                const ssize_t n = read(fds[0], buffer, sizeof buffer);
                if (n <= 0) {
                    break;
                }
                number.append(buffer, size_t(n));
            }
            if (!xvfb_.Running()) {
                break;
            }
        }
        close(fds[0]);
        if (number.empty() || number.find('\n') == std::string::npos) {
            *error = "Xvfb did not report a display number";
            xvfb_.Stop();
            return false;
        }
        display_ = ":" + number.substr(0, number.find('\n'));
        return true;
    }
    void Stop() { xvfb_.Stop(); }
    // The server dies at once, as a crash would end it: no client is told.
    void Kill() {
        if (xvfb_.Running()) {
            kill(xvfb_.pid(), SIGKILL);
            xvfb_.WaitExit(3000);
        }
    }
    const std::string& display() const { return display_; }

private:
    Child xvfb_;
    std::string display_;
};

}  // namespace e2e
