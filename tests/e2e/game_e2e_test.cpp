// The real game in a real window, played as a player would: on a virtual
// display of the test's own, with keys and clicks from xdotool and
// screenshots compared with the generated pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>

#include "e2e_harness.h"

namespace e2e {
namespace {

constexpr int kWindowWaitMs = 30000;
constexpr int kExitWaitMs = 15000;

// A high-score file whose entries are all empty with score 0: any score above
// 0 makes the table, and its first place is saved. Zero scores and empty names
// read back the same whatever the disguise of the file is.
std::string ZeroTableFile() {
    std::string text = "Version 6\n";
    for (int k = 0; k < 11; ++k) {
        text += "\n0\n";
    }
    return text;
}

class GameWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const char* binary = std::getenv("TUMBAROO_BINARY");
        const char* data = std::getenv("TUMBAROO_DATA_DIR");
        s_binary = binary != nullptr ? binary : "";
        s_data = data != nullptr ? data : "";
        std::string pattern = (fs::temp_directory_path() / "tumbaroo-e2e-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            s_setupError = "no temporary directory";
            return;
        }
        s_root = pattern;
        if (s_binary.empty() || !fs::exists(s_binary)) {
            s_setupError = "TUMBAROO_BINARY does not name the game's executable";
            return;
        }
        if (s_data.empty() || !fs::exists(fs::path(s_data) / "MainMenu.tga")) {
            s_setupError = "TUMBAROO_DATA_DIR does not hold the generated data files";
            return;
        }
        // Leaks inside the system libraries the game loads (X, fonts, D-Bus)
        // are not the game's; its own leaks still end it with a failure.
        {
            std::ofstream supp(s_root / "lsan.supp");
            for (const char* lib : {"libfontconfig", "libfreetype", "libX11", "libxcb", "libdbus",
                                    "libSDL2", "libpulse", "libasound", "libGLX", "libEGL",
                                    "libLLVM", "swrast_dri", "libGL", "libgallium"}) {
                supp << "leak:" << lib << "\n";
            }
        }
        s_display = std::make_unique<VirtualDisplay>();
        if (!s_display->Start(s_root, &s_setupError)) {
            s_display.reset();
            return;
        }
        // The pictures every screenshot is compared with.
        const std::vector<std::pair<std::string, std::string>> pictures = {
            {"logo", "LogoScreen2.bmp"},
            {"splash", "SplahScreen.tga"},
            {"menu", "MainMenu.tga"},
            {"credits", "CreditsScreen.tga"},
            {"background", "CircusBack2.bmp"}};
        for (const auto& [name, file] : pictures) {
            const fs::path out = s_root / (name + ".ppm");
            const CommandResult r =
                RunCommand({"convert", (fs::path(s_data) / file).string(), "-background", "black",
                            "-flatten", "-depth", "8", "ppm:" + out.string()},
                           MakeEnvironment({}), s_root, 20000);
            Image image = ReadPpm(out);
            if (r.exitCode != 0 || !image.Valid()) {
                s_setupError = "cannot convert " + file + ": " + r.output;
                return;
            }
            // Opaque magenta is the transparent colour: the black clear shows there.
            for (size_t i = 0; i + 2 < image.rgb.size(); i += 3) {
                if (image.rgb[i] == 255 && image.rgb[i + 1] == 0 && image.rgb[i + 2] == 255) {
                    image.rgb[i] = image.rgb[i + 1] = image.rgb[i + 2] = 0;
                }
            }
            s_references[name] = std::move(image);
        }
        Image black;
        black.width = 640;
        black.height = 480;
        black.rgb.assign(640 * 480 * 3, 0);
        s_references["black"] = std::move(black);
    }

    static void TearDownTestSuite() {
        if (s_display) {
            s_display->Stop();
            s_display.reset();
        }
        if (!s_root.empty() && std::getenv("TUMBAROO_E2E_KEEP") == nullptr) {
            std::error_code ignored;
            fs::remove_all(s_root, ignored);
        }
    }

    void SetUp() override {
        ASSERT_TRUE(s_setupError.empty()) << s_setupError;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = s_root / info->name();
        fs::create_directories(dir_);
        // The game's data directory (--data-dir): links to the data files.
        // The player's directories are beside it.
        for (const auto& entry : fs::directory_iterator(s_data)) {
            if (entry.path().filename() != "hiscores.txt") {
                fs::create_symlink(entry.path(), dir_ / entry.path().filename());
            }
        }
    }

    void TearDown() override {
        game_.Stop();
        if (HasFailure()) {
            std::ifstream log(dir_ / "game.log");
            std::ostringstream text;
            text << log.rdbuf();
            std::string tail = text.str();
            if (tail.size() > 4000) {
                tail = tail.substr(tail.size() - 4000);
            }
            std::cerr << "---- game output (" << dir_ << ") ----\n" << tail << "\n";
        }
    }

    std::vector<std::string> Env() const {
        return MakeEnvironment({{"DISPLAY", display_.empty() ? s_display->display() : display_},
                                {"XDG_DATA_HOME", (dir_ / "xdg-data").string()},
                                {"SDL_VIDEODRIVER", "x11"},
                                {"SDL_AUDIODRIVER", "dummy"},
                                // The settings file of the test's own, never the player's.
                                {"XDG_CONFIG_HOME", (dir_ / "config").string()},
                                // Full unwinding, so that a leak inside a system
                                // library unloaded at exit still shows the one
                                // that loaded it.
                                {"ASAN_OPTIONS", "detect_leaks=1:fast_unwind_on_malloc=0"},
                                {"LSAN_OPTIONS", "suppressions=" + (s_root / "lsan.supp").string() +
                                                     ":print_suppressions=0"}});
    }

    // The game's environment: Env() with the test's own changes.
    std::vector<std::string> GameEnv() const {
        std::vector<std::string> env = Env();
        for (const auto& [name, value] : envOverrides_) {
            const std::string prefix = name + "=";
            std::erase_if(env, [&](const std::string& e) { return e.rfind(prefix, 0) == 0; });
            env.push_back(prefix + value);
        }
        return env;
    }

    CommandResult Xdo(const std::vector<std::string>& args, int timeoutMs = 10000) {
        std::vector<std::string> argv = {"xdotool"};
        argv.insert(argv.end(), args.begin(), args.end());
        return RunCommand(argv, Env(), dir_, timeoutMs);
    }

    fs::path HighScoreFile() const { return dir_ / "xdg-data" / "tumbaroo" / "hiscores.txt"; }

    void WriteHighScores(const std::string& text) {
        fs::create_directories(HighScoreFile().parent_path());
        std::ofstream out(HighScoreFile(), std::ios::binary);
        out << text;
    }

    std::string ReadHighScores() {
        std::ifstream in(HighScoreFile(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Starts the game in the test's directory and waits for its window.
    void StartGame() { StartProgram({s_binary, "--data-dir", dir_.string()}, dir_); }

    // Starts `argv` in `workDir` and waits for the game's window.
    void StartProgram(const std::vector<std::string>& argv, const fs::path& workDir) {
        window_.clear();
        ASSERT_TRUE(game_.Start(argv, GameEnv(), workDir, dir_ / "game.log"));
        const auto deadline = Clock::now() + milliseconds(kWindowWaitMs);
        while (Clock::now() < deadline && game_.Running()) {
            const CommandResult r = Xdo({"search", "--name", "^Tumbaroo v1\\.0$"});
            if (r.exitCode == 0 && !r.output.empty()) {
                window_ = r.output.substr(0, r.output.find('\n'));
                break;
            }
            SleepMs(100);
        }
        ASSERT_FALSE(window_.empty()) << "no window titled \"Tumbaroo v1.0\" appeared";
        // No window manager: the window gets the keyboard focus from us, once.
        Focus();
    }

    void Focus() {
        Xdo({"windowraise", window_});
        Xdo({"windowfocus", window_});
    }

    // A key held long enough for the game's once-a-frame keyboard poll.
    void Key(const std::string& key, int holdMs = 80) {
        Xdo({"keydown", key});
        SleepMs(holdMs);
        Xdo({"keyup", key});
        SleepMs(50);
    }

    void Click(int holdMs = 80) {
        Xdo({"mousedown", "1"});
        SleepMs(holdMs);
        Xdo({"mouseup", "1"});
        SleepMs(50);
    }

    // Relative motion in steps of at most 3 pixels, below the pointer
    // acceleration threshold, so the game sees exactly dx, dy.
    void MoveRelative(int dx, int dy) {
        std::vector<std::string> args;
        while (dx != 0 || dy != 0) {
            const int sx = std::clamp(dx, -3, 3);
            const int sy = std::clamp(dy, -3, 3);
            args.insert(args.end(), {"mousemove_relative", "--", std::to_string(sx),
                                     std::to_string(sy), "sleep", "0.004"});
            dx -= sx;
            dy -= sy;
            if (args.size() > 600) {
                Xdo(args, 30000);
                args.clear();
            }
        }
        if (!args.empty()) {
            Xdo(args, 30000);
        }
        SleepMs(100);
    }

    // The hand to a menu position, from the clamped bottom-left corner (-235, -250).
    void HandTo(int x, int y) {
        MoveRelative(-700, 700);
        MoveRelative(x + 235, -(y + 250));
    }

    Image Screenshot() {
        static int counter = 0;
        const fs::path out = dir_ / ("shot-" + std::to_string(counter++) + ".ppm");
        const CommandResult r =
            RunCommand({"import", "-window", window_, "-depth", "8", "ppm:" + out.string()}, Env(),
                       dir_, 15000);
        if (r.exitCode == 0 && frameIn_) {
            // The game's frame where it stands in a larger window, brought
            // back to 640 x 480 to compare with the pictures.
            const Region& f = *frameIn_;
            const std::string crop = std::to_string(f.width) + "x" + std::to_string(f.height) +
                                     "+" + std::to_string(f.x) + "+" + std::to_string(f.y);
            RunCommand({"convert", out.string(), "-crop", crop, "+repage", "-resize", "640x480!",
                        "-depth", "8", "ppm:" + out.string()},
                       Env(), dir_, 15000);
        }
        Image image = r.exitCode == 0 ? ReadPpm(out) : Image{};
        std::error_code ignored;
        if (std::getenv("TUMBAROO_E2E_KEEP") == nullptr) {
            fs::remove(out, ignored);
        }
        return image;
    }

    // The generated picture closest to the screenshot, if it is close enough.
    static std::string Classify(const Image& shot, double* distance = nullptr) {
        std::string best = "unknown";
        double bestDistance = 255.0;
        for (const auto& [name, picture] : s_references) {
            const double d = MeanDifference(shot, picture);
            if (d < bestDistance) {
                bestDistance = d;
                best = name;
            }
        }
        if (distance != nullptr) {
            *distance = bestDistance;
        }
        return bestDistance < 45.0 ? best : "unknown";
    }

    // Waits until the screenshot is classified as `name`.
    bool WaitForScreen(const std::string& name, int timeoutMs, Image* shot = nullptr) {
        const auto deadline = Clock::now() + milliseconds(timeoutMs);
        while (Clock::now() < deadline && game_.Running()) {
            Image image = Screenshot();
            if (Classify(image) == name) {
                if (shot != nullptr) {
                    *shot = std::move(image);
                }
                return true;
            }
            SleepMs(100);
        }
        return false;
    }

    // Nothing moves on the screen: a modal box or dialog is open (in play the
    // balloons drift all the time).
    bool ScreenIsStill(Image* shot = nullptr) {
        const Image a = Screenshot();
        SleepMs(350);
        const Image b = Screenshot();
        if (shot != nullptr) {
            *shot = b;
        }
        return a.Valid() && b.Valid() && MeanDifference(a, b, {}, 2) < 0.3;
    }

    bool WaitForStill(int timeoutMs, Image* shot = nullptr) {
        const auto deadline = Clock::now() + milliseconds(timeoutMs);
        while (Clock::now() < deadline && game_.Running()) {
            if (ScreenIsStill(shot)) {
                return true;
            }
        }
        return false;
    }

    bool WaitForMotion(int timeoutMs) {
        const auto deadline = Clock::now() + milliseconds(timeoutMs);
        while (Clock::now() < deadline && game_.Running()) {
            if (!ScreenIsStill()) {
                return true;
            }
        }
        return false;
    }

    // Starts a game from the menu with a click on the new-game area.
    void NewGameFromMenu() {
        ASSERT_TRUE(WaitForScreen("menu", kWindowWaitMs)) << "the menu did not appear";
        HandTo(90, -146);
        Click();
    }

    // Plays the game from its first frame until the last life is lost and the
    // name dialog stops it (the table must take any score): false if it does
    // not end within four minutes.
    bool LoseEveryLife() {
        // The plank a little right of the centre, so that the first clown, thrown
        // in by the left trampoline, lands on its raised left end and launches
        // the seated clown into the balloons.
        MoveRelative(25, 0);
        Click();  // the first clown rises
        SleepMs(6000);
        // Then far right, where the clowns that dive in for the next lives miss it.
        MoveRelative(200, 0);

        // Send in every next clown until the last life is lost and the name
        // dialog stops the game.
        bool dialog = false;
        const auto deadline = Clock::now() + milliseconds(240000);
        while (Clock::now() < deadline && game_.Running()) {
            if (ScreenIsStill()) {
                dialog = true;
                break;
            }
            // Click at the window's top-left corner, away from any dialog control
            // (an absolute move gives the game no motion).
            Xdo({"mousemove", "--window", window_, "4", "4"});
            Click();
            SleepMs(900);
        }
        return dialog;
    }

    // A player's desktop of the test's own: an X screen of `screen` (as Xvfb
    // takes it, "1920x1080x24") with a window manager that frames, places
    // and maximises windows as a desktop does.
    void StartDesktop(const std::string& screen, VirtualDisplay* desktop, Child* wm) {
        std::string error;
        ASSERT_TRUE(desktop->Start(dir_, &error, screen)) << error;
        display_ = desktop->display();
        ASSERT_TRUE(wm->Start({"openbox", "--sm-disable"}, Env(), dir_, dir_ / "openbox.log"));
        const auto deadline = Clock::now() + milliseconds(15000);
        while (Clock::now() < deadline &&
               RunCommand({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, Env(), dir_)
                       .output.find("window id") == std::string::npos) {
            SleepMs(100);
        }
    }

    // The game window's client area on the screen.
    Region WindowGeometry() {
        const CommandResult r = RunCommand({"xwininfo", "-id", window_}, Env(), dir_);
        Region g;
        auto value = [&](const std::string& label) {
            const size_t at = r.output.find(label);
            return at == std::string::npos ? -1 : std::atoi(r.output.c_str() + at + label.size());
        };
        g.x = value("Absolute upper-left X:");
        g.y = value("Absolute upper-left Y:");
        g.width = value("Width:");
        g.height = value("Height:");
        return g;
    }

    // What the window manager's frame adds around the client area (left, top,
    // right, bottom), from _NET_FRAME_EXTENTS; zeros without a frame.
    std::vector<int> FrameExtents() {
        const std::string text =
            RunCommand({"xprop", "-id", window_, "_NET_FRAME_EXTENTS"}, Env(), dir_).output;
        std::vector<int> lrtb;
        const size_t at = text.find('=');
        if (at != std::string::npos) {
            std::istringstream in(text.substr(at + 1));
            std::string part;
            while (std::getline(in, part, ',')) {
                lrtb.push_back(std::atoi(part.c_str()));
            }
        }
        if (lrtb.size() != 4) {
            return {0, 0, 0, 0};
        }
        return {lrtb[0], lrtb[2], lrtb[1], lrtb[3]};
    }

    // The window manager's state of the window (_NET_WM_STATE).
    std::string WindowState() {
        return RunCommand({"xprop", "-id", window_, "_NET_WM_STATE"}, Env(), dir_).output;
    }
    bool Maximised() {
        return WindowState().find("_NET_WM_STATE_MAXIMIZED_VERT") != std::string::npos;
    }

    // Waits until the client area is width x height (0: any) and, if asked, maximised or not.
    bool WaitForWindow(int width, int height, std::optional<bool> maximised, int timeoutMs,
                       Region* got = nullptr) {
        const auto deadline = Clock::now() + milliseconds(timeoutMs);
        Region g;
        while (Clock::now() < deadline && game_.Running()) {
            g = WindowGeometry();
            if ((width == 0 || g.width == width) && (height == 0 || g.height == height) &&
                (!maximised || Maximised() == *maximised)) {
                if (got != nullptr) {
                    *got = g;
                }
                return true;
            }
            SleepMs(150);
        }
        if (got != nullptr) {
            *got = g;
        }
        return false;
    }

    // The whole window (with its frame) lies on a screen of width x height.
    void ExpectOnScreen(int width, int height) {
        const Region g = WindowGeometry();
        const std::vector<int> f = FrameExtents();
        EXPECT_GE(g.x - f[0], 0) << g.x;
        EXPECT_GE(g.y - f[1], 0) << g.y;
        EXPECT_LE(g.x + g.width + f[2], width) << g.x << " + " << g.width;
        EXPECT_LE(g.y + g.height + f[3], height) << g.y << " + " << g.height;
    }

    // A double click on the middle of the window's title bar, as a player
    // maximises or restores a window (the desktop's pointer must be free: a
    // box is open, or the game is paused).
    void DoubleClickTitle() {
        const Region g = WindowGeometry();
        const std::vector<int> f = FrameExtents();
        Xdo({"mousemove", std::to_string(g.x + g.width / 2), std::to_string(g.y - f[1] / 2)});
        SleepMs(100);
        Xdo({"click", "--repeat", "2", "--delay", "80", "1"});
    }

    // Where the frame stands, smooth-scaled, in a client area of width x height.
    static Region SmoothFrame(int width, int height) {
        if (width * 3 > height * 4) {
            const int w = height * 4 / 3;
            return Region{(width - w) / 2, 0, w, height};
        }
        const int h = width * 3 / 4;
        return Region{0, (height - h) / 2, width, h};
    }

    std::string GameLog() {
        std::ifstream in(dir_ / "game.log");
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path SettingsFile() const { return dir_ / "config" / "tumbaroo" / "settings.ini"; }
    std::string ReadSettings() {
        std::ifstream in(SettingsFile());
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    void ExpectExitCode(int expected) {
        const std::optional<int> code = game_.WaitExit(kExitWaitMs);
        ASSERT_TRUE(code.has_value()) << "the game did not end";
        EXPECT_EQ(*code, expected);
    }

    std::string display_;            // a display of the test's own, or the suite's
    std::optional<Region> frameIn_;  // where the frame stands in the window, if scaled

    static inline std::string s_binary;
    static inline std::string s_data;
    static inline fs::path s_root;
    static inline std::string s_setupError;
    static inline std::unique_ptr<VirtualDisplay> s_display;
    static inline std::map<std::string, Image> s_references;

    fs::path dir_;
    Child game_;
    std::string window_;
    std::map<std::string, std::string> envOverrides_;  // for the game only
};

TEST_F(GameWindowTest, WindowLogoSplashMenuThenEscQuits) {
    WriteHighScores(ZeroTableFile());
    StartGame();

    const CommandResult name = Xdo({"getwindowname", window_});
    EXPECT_EQ(name.output, "Tumbaroo v1.0\n");
    const CommandResult geometry = Xdo({"getwindowgeometry", window_});
    EXPECT_NE(geometry.output.find("Geometry: 640x480"), std::string::npos) << geometry.output;

    // The screens of the start-up, in their order.
    std::vector<std::string> seen;
    const auto deadline = Clock::now() + milliseconds(kWindowWaitMs);
    while (Clock::now() < deadline && game_.Running()) {
        const std::string screen = Classify(Screenshot());
        if (screen != "unknown" && screen != "black" && (seen.empty() || seen.back() != screen)) {
            seen.push_back(screen);
        }
        if (screen == "menu") {
            break;
        }
        SleepMs(50);
    }
    std::string order;
    for (const std::string& s : seen) {
        order += s + " ";
    }
    EXPECT_EQ(order, "logo splash menu ");

    Key("Escape");
    ExpectExitCode(0);
}

TEST_F(GameWindowTest, FirstRunShowsHelpThenNewGameAndEscBackToMenu) {
    // No high-score file: a first run, so the help box greets the first game.
    StartGame();
    NewGameFromMenu();

    Image box;
    ASSERT_TRUE(WaitForStill(10000, &box)) << "no help box over the first game";
    EXPECT_NE(Classify(box), "menu");
    Key("Return");

    Image game;
    ASSERT_TRUE(WaitForScreen("background", 10000, &game)) << "the game did not show";
    EXPECT_TRUE(WaitForMotion(5000)) << "the game does not move";

    Key("Escape");
    ASSERT_TRUE(WaitForScreen("menu", 10000)) << "Esc did not return to the menu";
    Key("Escape");
    ExpectExitCode(0);
}

TEST_F(GameWindowTest, AReportBoxAtStartUpLeavesTheMenuWorking) {
    struct Case {
        const char* what;
        const char* audioDriver;
        const char* removed;            // a data file (or the table) taken away, or null
        const char* standIn = nullptr;  // in its place: "fifo", or what a link there names
    };
    const Case cases[] = {
        {"no sound device", "no-such-driver", nullptr},
        {"one picture missing", "dummy", "10000Small.tga"},
        {"a FIFO in place of a picture", "dummy", "10000Small.tga", "fifo"},
        {"a picture that is /dev/zero", "dummy", "10000Small.tga", "/dev/zero"},
        {"a FIFO in place of the table", "dummy", "hiscores.txt", "fifo"},
        {"a table that is /dev/zero", "dummy", "hiscores.txt", "/dev/zero"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        envOverrides_["SDL_AUDIODRIVER"] = c.audioDriver;
        WriteHighScores(ZeroTableFile());
        const bool table = c.removed != nullptr && std::string(c.removed) == "hiscores.txt";
        const fs::path removed = c.removed == nullptr ? fs::path()
                                 : table              ? HighScoreFile()
                                                      : dir_ / c.removed;
        if (c.removed != nullptr) {
            fs::remove(removed);
        }
        if (c.standIn != nullptr && std::string(c.standIn) == "fifo") {
            ASSERT_EQ(mkfifo(removed.c_str(), 0600), 0);
        } else if (c.standIn != nullptr) {
            fs::create_symlink(c.standIn, removed);
        }
        StartGame();

        // The report comes over the splash and waits there for OK.
        Image box;
        const auto deadline = Clock::now() + milliseconds(kWindowWaitMs);
        bool boxShown = false;
        while (!boxShown && Clock::now() < deadline && game_.Running()) {
            boxShown = ScreenIsStill(&box) && MeanDifference(box, s_references["splash"]) > 2.0 &&
                       MeanDifference(box, s_references["logo"]) > 2.0 &&
                       MeanDifference(box, s_references["black"]) > 2.0;
        }
        ASSERT_TRUE(boxShown) << "no report box at start-up";
        Key("Return");
        ASSERT_TRUE(WaitForScreen("menu", kWindowWaitMs)) << "the menu did not follow the box";

        // The hand follows the mouse onto the new-game sign ...
        const Image before = Screenshot();
        HandTo(90, -146);
        const Image after = Screenshot();
        const Region sign = {380, 356, 70, 70};
        EXPECT_GT(DifferingPixels(before, after, sign), 100) << "the hand does not move";
        // ... and a click there starts a game.
        Click();
        EXPECT_TRUE(WaitForScreen("background", 10000)) << "NEW GAME did not start a game";
        Key("q");
        ExpectExitCode(0);
        if (c.removed != nullptr) {
            fs::remove(removed);
            if (!table) {
                fs::create_symlink(fs::path(s_data) / c.removed, removed);
            }
        }
    }
}

TEST_F(GameWindowTest, SigtermDuringTheGameOverDialogsEndsTheGameAtOnceAfterTheSave) {
    // The second is the game's own way out; the sanitizer's search for leaks
    // at exit (seconds on a busy machine) is left to the other tests.
    envOverrides_["ASAN_OPTIONS"] = "detect_leaks=0";
    const std::string zeroTable = ZeroTableFile();
    WriteHighScores(zeroTable);
    StartGame();
    NewGameFromMenu();
    ASSERT_TRUE(WaitForScreen("background", 10000)) << "the game did not show";
    ASSERT_TRUE(LoseEveryLife()) << "the game did not end within four minutes";

    // The name dialog is open and the list would follow it: neither waits.
    kill(game_.pid(), SIGTERM);
    const std::optional<int> code = game_.WaitExit(1000);
    ASSERT_TRUE(code.has_value()) << "the game did not end within a second of SIGTERM";
    EXPECT_EQ(*code, 0);
    // The table with the new score was saved on the way out.
    const std::string saved = ReadHighScores();
    EXPECT_NE(saved, zeroTable) << "the game's score was not saved";
    EXPECT_EQ(saved.rfind("Version 6\n", 0), 0u);
}

TEST_F(GameWindowTest, SigtermOrSigintDuringTheLogoEndsTheGameAtOnce) {
    // The logo would stay a second more and the splash after it: neither waits.
    envOverrides_["ASAN_OPTIONS"] = "detect_leaks=0";
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        WriteHighScores(ZeroTableFile());
        StartGame();
        ASSERT_TRUE(WaitForScreen("logo", kWindowWaitMs)) << "no logo";
        kill(game_.pid(), signal);
        const std::optional<int> code = game_.WaitExit(1000);
        ASSERT_TRUE(code.has_value()) << "the game did not end within a second";
        EXPECT_EQ(*code, 0);
    }
}

TEST_F(GameWindowTest, TheXServerGoingAwayEndsTheGameWithAMessage) {
    VirtualDisplay own;
    std::string error;
    ASSERT_TRUE(own.Start(dir_, &error)) << error;
    envOverrides_["DISPLAY"] = own.display();
    WriteHighScores(ZeroTableFile());
    ASSERT_TRUE(
        game_.Start({s_binary, "--data-dir", dir_.string()}, GameEnv(), dir_, dir_ / "game.log"));
    // Its window on the display of this test only.
    bool shown = false;
    const auto deadline = Clock::now() + milliseconds(kWindowWaitMs);
    while (!shown && Clock::now() < deadline && game_.Running()) {
        const CommandResult r = RunCommand({"xdotool", "search", "--name", "^Tumbaroo v1\\.0$"},
                                           MakeEnvironment({{"DISPLAY", own.display()}}), dir_);
        shown = r.exitCode == 0 && !r.output.empty();
        SleepMs(100);
    }
    ASSERT_TRUE(shown) << "no window on the test's own display";
    SleepMs(4500);  // the menu is up

    own.Kill();
    const std::optional<int> code = game_.WaitExit(3000);
    ASSERT_TRUE(code.has_value()) << "the game did not end without its display";
    EXPECT_EQ(*code, 1);
    std::ifstream log(dir_ / "game.log");
    std::ostringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find("tumbaroo: the connection to the X display was lost"),
              std::string::npos)
        << text.str();
}

TEST_F(GameWindowTest, TheBossKeyWithoutADesktopToMinimiseIsNeverStuck) {
    // No window manager runs here, so nothing minimises the window.
    WriteHighScores(ZeroTableFile());
    StartGame();
    NewGameFromMenu();
    ASSERT_TRUE(WaitForScreen("background", 10000)) << "the game did not show";
    Key("space");
    SleepMs(1000);
    // The key brings the game back and does its own work: Esc, the menu.
    Key("Escape");
    ASSERT_TRUE(WaitForScreen("menu", 10000)) << "the game stayed inactive";
    Key("q");
    ExpectExitCode(0);
}

// A pointer that gives absolute places only (a tablet, a touchscreen, a
// remote desktop; xdotool's mousemove): the hand and the seesaw follow it.
TEST_F(GameWindowTest, AnAbsolutePointerMovesTheHandAndTheSeesaw) {
    WriteHighScores(ZeroTableFile());
    StartGame();
    ASSERT_TRUE(WaitForScreen("menu", kWindowWaitMs)) << "the menu did not appear";
    auto moveTo = [&](int fromX, int toX, int y) {
        const int step = toX > fromX ? 8 : -8;
        for (int x = fromX; step > 0 ? x <= toX : x >= toX; x += step) {
            Xdo({"mousemove", "--window", window_, std::to_string(x), std::to_string(y)});
        }
        SleepMs(300);
    };
    moveTo(300, 320, 240);
    const Image menuBefore = Screenshot();
    moveTo(320, 120, 240);
    const Image menuAfter = Screenshot();
    EXPECT_GT(DifferingPixels(menuBefore, menuAfter, {0, 0, 640, 480}), 500)
        << "the hand did not follow the pointer";

    // The hand onto NEW GAME with relative motion, as before, and a click.
    HandTo(90, -146);
    Click();
    ASSERT_TRUE(WaitForScreen("background", 10000)) << "the game did not show";
    const Region seesaw = {0, 330, 640, 90};
    moveTo(300, 320, 300);
    const Image before = Screenshot();
    moveTo(320, 120, 300);
    const Image after = Screenshot();
    EXPECT_GT(DifferingPixels(before, after, seesaw), 300) << "the seesaw did not move";
    Key("q");
    ExpectExitCode(0);
}

TEST_F(GameWindowTest, QEndsTheGameFromPlay) {
    WriteHighScores(ZeroTableFile());
    StartGame();
    NewGameFromMenu();
    ASSERT_TRUE(WaitForScreen("background", 10000)) << "the game did not show";

    Key("q");
    ExpectExitCode(0);
}

TEST_F(GameWindowTest, F1ShowsHelpAndEnterClosesIt) {
    WriteHighScores(ZeroTableFile());
    StartGame();
    NewGameFromMenu();
    Image game;
    ASSERT_TRUE(WaitForScreen("background", 10000, &game));
    ASSERT_TRUE(WaitForMotion(5000));

    Key("F1");
    Image box;
    ASSERT_TRUE(WaitForStill(5000, &box)) << "F1 opened no box";
    // The box covers part of the game.
    EXPECT_GT(MeanDifference(box, game), 3.0);

    Key("Return");
    EXPECT_TRUE(WaitForMotion(5000)) << "the game did not go on after the box";
    Key("q");
    ExpectExitCode(0);
}

// Enter on a sign of the menu chooses it as a click does; the box it opens
// waits for an Enter of its own (the press that chose the sign is not its
// answer), and that Enter brings the menu back.
TEST_F(GameWindowTest, EnterOnTheHelpOrTableSignOpensABoxThatWaitsForTheNextEnter) {
    WriteHighScores(ZeroTableFile());
    StartGame();
    ASSERT_TRUE(WaitForScreen("menu", kWindowWaitMs)) << "the menu did not appear";
    const struct {
        const char* sign;
        int x, y;
    } signs[] = {{"HELP", -60, -100}, {"HIGH SCORES", -180, -40}};
    for (const auto& sign : signs) {
        SCOPED_TRACE(sign.sign);
        HandTo(sign.x, sign.y);
        Image menu = Screenshot();
        Key("Return");
        SleepMs(1500);
        Image box;
        ASSERT_TRUE(ScreenIsStill(&box));
        EXPECT_GT(MeanDifference(box, menu), 1.0) << "Enter opened no box, or it closed at once";
        Key("Return");
        Image after;
        ASSERT_TRUE(WaitForStill(5000, &after));
        EXPECT_LT(MeanDifference(after, menu), 1.0) << "the second Enter did not close the box";
    }
    Key("Escape");
    ExpectExitCode(0);
}

TEST_F(GameWindowTest, WholeGameNameEntryAndTheListOnTheNextStart) {
    const std::string zeroTable = ZeroTableFile();
    WriteHighScores(zeroTable);
    StartGame();
    NewGameFromMenu();
    ASSERT_TRUE(WaitForScreen("background", 10000)) << "the game did not show";

    // The list as it is before the game: all places empty.
    Key("F3");
    Image emptyList;
    ASSERT_TRUE(WaitForStill(5000, &emptyList)) << "F3 opened no list";
    Key("Return");
    ASSERT_TRUE(WaitForMotion(5000));

    ASSERT_TRUE(LoseEveryLife()) << "the game did not end within four minutes";

    Image nameDialog;
    ASSERT_TRUE(ScreenIsStill(&nameDialog));
    Xdo({"type", "--delay", "80", "Tester"});
    SleepMs(300);
    Key("Return");

    // The list follows, with the new entry.
    Image list;
    ASSERT_TRUE(WaitForStill(5000, &list));
    EXPECT_GT(MeanDifference(list, nameDialog), 1.0) << "the list did not follow the name dialog";
    Key("Return");
    ASSERT_TRUE(WaitForMotion(5000)) << "the game over did not go on after the list";

    const std::string saved = ReadHighScores();
    EXPECT_NE(saved, zeroTable) << "hiscores.txt was not written";
    EXPECT_EQ(saved.rfind("Version 6\n", 0), 0u);
    Key("Escape");
    ASSERT_TRUE(WaitForScreen("menu", 10000));
    Key("Escape");
    ExpectExitCode(0);

    // The next start reads the table: F3 shows the same list again.
    StartGame();
    NewGameFromMenu();
    ASSERT_TRUE(WaitForScreen("background", 10000));
    Key("F3");
    Image again;
    ASSERT_TRUE(WaitForStill(5000, &again));
    // Kept with the test's files for a look when this fails.
    WritePpm(emptyList, dir_ / "list-before.ppm");
    WritePpm(list, dir_ / "list-at-end.ppm");
    WritePpm(again, dir_ / "list-next-start.ppm");
    // The left column of the list dialog: places 1 to 10, names and scores.
    const Region places = {50, 100, 260, 250};
    EXPECT_GT(DifferingPixels(emptyList, list, places), 30)
        << "the list at the game's end looks like the empty one";
    EXPECT_LT(DifferingPixels(again, list, places), 10)
        << "the next start does not show the entered name in the list";
    Key("Return");
    Key("q");
    ExpectExitCode(0);
}

TEST_F(GameWindowTest, InstalledGameFromAnotherDirectoryKeepsItsTableForThePlayer) {
    // `make install DESTDIR=<stage>` of this build.
    const fs::path stage = dir_ / "stage";
    const fs::path build = fs::path(s_binary).parent_path();
    const CommandResult install =
        RunCommand({"cmake", "--install", build.string(), "--prefix", "/usr/local"},
                   MakeEnvironment({{"DESTDIR", stage.string()}}), dir_, 120000);
    ASSERT_EQ(install.exitCode, 0) << install.output;
    const fs::path prefix = stage / "usr" / "local";
    const fs::path game = prefix / "games" / "tumbaroo";
    ASSERT_TRUE(fs::exists(game));

    // The installed tree holds the game and its helper, and no other program.
    std::vector<std::string> programs;
    for (const auto& entry : fs::recursive_directory_iterator(stage)) {
        if (entry.is_regular_file() &&
            (entry.status().permissions() & fs::perms::owner_exec) != fs::perms::none) {
            programs.push_back(fs::relative(entry.path(), prefix).string());
        }
    }
    std::sort(programs.begin(), programs.end());
    EXPECT_EQ(programs,
              (std::vector<std::string>{"games/tumbaroo", "libexec/tumbaroo/tumbaroo_glprobe"}));

    // Started from an unrelated directory, with no --data-dir: the game finds
    // its data beside itself, and the first run greets with the help box.
    const fs::path elsewhere = dir_ / "elsewhere";
    fs::create_directories(elsewhere);
    StartProgram({game.string()}, elsewhere);
    NewGameFromMenu();
    ASSERT_TRUE(WaitForStill(10000)) << "no help box over the first game";
    Key("Return");
    ASSERT_TRUE(WaitForScreen("background", 10000)) << "the game did not show";
    ASSERT_TRUE(WaitForMotion(5000));

    ASSERT_TRUE(LoseEveryLife()) << "the game did not end within four minutes";
    Xdo({"type", "--delay", "80", "Installed"});
    SleepMs(300);
    Key("Return");
    ASSERT_TRUE(WaitForStill(5000)) << "no list after the name dialog";
    Key("Return");
    ASSERT_TRUE(WaitForMotion(5000)) << "the game over did not go on after the list";

    // The table is in $XDG_DATA_HOME/tumbaroo, and nowhere else.
    EXPECT_EQ(ReadHighScores().rfind("Version 6\n", 0), 0u) << "no table in " << HighScoreFile();
    EXPECT_TRUE(fs::is_empty(elsewhere));
    EXPECT_FALSE(fs::exists(prefix / "share" / "tumbaroo" / "hiscores.txt"));
    Key("Escape");
    ASSERT_TRUE(WaitForScreen("menu", 10000));
    Key("Escape");
    ExpectExitCode(0);
}

}  // namespace

// Pixels of the prompts' gold lettering within a region.
long GoldPixels(const Image& image, const Region& region) {
    long count = 0;
    for (int y = region.y; y < region.y + region.height && y < image.height; ++y) {
        for (int x = region.x; x < region.x + region.width && x < image.width; ++x) {
            const uint8_t* p = image.At(x, y);
            count += p[0] > 220 && p[1] > 180 && p[1] < 235 && p[2] < 80 ? 1 : 0;
        }
    }
    return count;
}

// Pixels of the boxes' cream face within the frame.
long CreamPixels(const Image& image) {
    long count = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = image.At(x, y);
            count += p[0] > 245 && p[1] > 233 && p[1] < 253 && p[2] > 200 && p[2] < 228 ? 1 : 0;
        }
    }
    return count;
}

// F4 on the menu opens the options box; the keyboard alone works it: the
// scaling and the volume changed and OK writes them, and the window shows the
// new scaling at once. A second box changed and cancelled leaves the file as
// it was, byte for byte.
TEST_F(GameWindowTest, F4OnTheMenuOpensTheOptionsBoxWorkedWithTheKeyboardAlone) {
    WriteHighScores(ZeroTableFile());
    fs::create_directories(SettingsFile().parent_path());
    std::ofstream(SettingsFile()) << "[window]\nwidth = 1024\nheight = 768\nscaling = smooth\n";
    StartGame();
    ASSERT_TRUE(WaitForWindow(1024, 768, std::nullopt, kWindowWaitMs)) << "not 1024 x 768";
    frameIn_ = SmoothFrame(1024, 768);
    ASSERT_TRUE(WaitForScreen("menu", kWindowWaitMs)) << "the menu did not appear";
    const Image menu = Screenshot();
    ASSERT_LT(CreamPixels(menu), 20000);

    Key("F4");
    Image box;
    ASSERT_TRUE(WaitForStill(5000, &box)) << "F4 opened no box";
    // The box's cream face covers most of the frame.
    EXPECT_GT(CreamPixels(box), 150000) << "no box over the menu";

    // The raw window: smooth fills it; sharp shows the frame once, with black
    // bars beside it (1024 - 640 = 2 x 192 columns).
    auto leftBarBlack = [this] {
        const std::optional<Region> frame = frameIn_;
        frameIn_.reset();
        const Image raw = Screenshot();
        frameIn_ = frame;
        Image black = raw;
        std::fill(black.rgb.begin(), black.rgb.end(), 0);
        return raw.Valid() && RegionDifference(raw, black, {0, 0, 180, 768}) < 1.0;
    };
    EXPECT_FALSE(leftBarBlack());
    // Fullscreen has the focus; Tab to the scaling, Right to "Sharp".
    Key("Tab");
    Key("Right");
    SleepMs(500);
    EXPECT_TRUE(leftBarBlack()) << "the sharp scaling did not show at once";
    // Tab past the size, frames, music and effects to the volume: one step down.
    for (int i = 0; i < 5; ++i) {
        Key("Tab");
    }
    Key("Left");
    Key("Tab");  // OK
    Key("Return");
    SleepMs(800);
    frameIn_ = Region{192, 144, 640, 480};  // the frame, sharp: once, in the middle
    EXPECT_LT(CreamPixels(Screenshot()), 20000) << "OK did not close the box";
    const std::string kept = ReadSettings();
    EXPECT_NE(kept.find("scaling = sharp"), std::string::npos) << kept;
    EXPECT_NE(kept.find("volume = 90"), std::string::npos) << kept;
    EXPECT_TRUE(leftBarBlack()) << "the window lost the sharp scaling after OK";

    // Changed, then cancelled with Esc: the file is as it was.
    Key("F4");
    ASSERT_TRUE(WaitForStill(5000)) << "F4 opened no second box";
    Key("Tab");
    Key("Left");  // back to smooth, shown at once
    SleepMs(500);
    EXPECT_FALSE(leftBarBlack());
    Key("Escape");
    SleepMs(800);
    EXPECT_TRUE(leftBarBlack()) << "Esc did not give the sharp scaling back";
    EXPECT_EQ(ReadSettings(), kept);
    Key("q");
    ExpectExitCode(0);
    EXPECT_EQ(ReadSettings(), kept);
}

// F4 during play: the game waits behind the box, and OK lets it go on.
TEST_F(GameWindowTest, F4DuringPlayWaitsTheGameBehindTheBoxAndOkLetsItGoOn) {
    WriteHighScores(ZeroTableFile());
    StartGame();
    NewGameFromMenu();
    ASSERT_TRUE(WaitForScreen("background", 10000));
    ASSERT_TRUE(WaitForMotion(5000));
    Key("F4");
    Image box;
    ASSERT_TRUE(WaitForStill(5000, &box)) << "the game did not wait behind the box";
    EXPECT_GT(CreamPixels(box), 150000) << "no box over the game";
    SleepMs(1000);
    EXPECT_TRUE(ScreenIsStill()) << "the game moved behind the box";
    // From the first control, Shift+Tab twice reaches OK.
    Key("shift+Tab");
    Key("shift+Tab");
    Key("Return");
    EXPECT_TRUE(WaitForMotion(5000)) << "the game did not go on after OK";
    EXPECT_EQ(Classify(Screenshot()), "background");
    Key("q");
    ExpectExitCode(0);
}

TEST_F(GameWindowTest, AGamePlayedWithTheKeyboardOnly) {
    WriteHighScores(ZeroTableFile());
    StartGame();
    ASSERT_TRUE(WaitForScreen("menu", kWindowWaitMs)) << "the menu did not appear";

    // Right takes the hand from the screen's centre to the next sign that
    // way, NEW GAME; Enter chooses.
    Key("Right");
    Key("Return");
    Image begin;
    const bool started = WaitForScreen("background", 4000, &begin);
    ASSERT_TRUE(started) << "Enter did not start a game";
    SleepMs(300);
    begin = Screenshot();
    const Region prompt = {20, 240, 600, 80};
    EXPECT_GT(GoldPixels(begin, prompt), 200) << "no prompt before the first clown";

    // The seesaw slides with the arrow keys.
    const Region seesaw = {0, 330, 640, 90};
    Key("Left", 400);
    const Image left = Screenshot();
    Key("Right", 400);
    const Image right = Screenshot();
    EXPECT_GT(DifferingPixels(left, right, seesaw), 300) << "the seesaw did not move";

    // Enter sends in the first clown: the prompt goes.
    Key("Return");
    SleepMs(400);
    const Image running = Screenshot();
    EXPECT_LT(GoldPixels(running, prompt), GoldPixels(begin, prompt) / 4)
        << "the prompt stayed after the clown was sent in";

    // The pause key pauses (the game stands still, PAUSED shows) and resumes.
    Key("grave");
    Image paused;
    ASSERT_TRUE(WaitForStill(5000, &paused)) << "the game did not pause";
    EXPECT_GT(GoldPixels(paused, prompt), 100) << "no PAUSED prompt";
    Key("grave");
    EXPECT_TRUE(WaitForMotion(5000)) << "the game did not resume";
    EXPECT_LT(GoldPixels(Screenshot(), prompt), GoldPixels(paused, prompt) / 4);

    Key("Escape");
    ASSERT_TRUE(WaitForScreen("menu", 10000)) << "Esc did not return to the menu";
    Key("Escape");
    ExpectExitCode(0);
}

// The width of the white hint line under a prompt's title, in pixels.
int HintWidth(const Image& image) {
    int left = image.width, right = -1;
    for (int y = 284; y < 312 && y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = image.At(x, y);
            if (p[0] > 235 && p[1] > 235 && p[2] > 235) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    return right >= left ? right - left + 1 : 0;
}

// A whole game with the keyboard alone: paused, the prompt names the key,
// and over, it names Enter ("Press Enter to play again", 25 characters, not
// the 19 of "Click to play again").
TEST_F(GameWindowTest, AGameEndedWithTheKeyboardAloneNamesEnterToPlayAgain) {
    WriteHighScores(ZeroTableFile());
    StartGame();
    ASSERT_TRUE(WaitForScreen("menu", kWindowWaitMs)) << "the menu did not appear";
    Key("Right");
    Key("Return");
    ASSERT_TRUE(WaitForScreen("background", 5000)) << "Enter did not start a game";
    Key("grave");
    Image paused;
    ASSERT_TRUE(WaitForStill(5000, &paused)) << "the game did not pause";
    const double perCharacter = HintWidth(paused) / 16.0;  // "Press ` to go on"
    ASSERT_GT(perCharacter, 4.0);
    Key("grave");
    // Every clown sent in with Enter falls to the floor (or pops a balloon
    // by luck); the boxes of the table stop the game at its end.
    bool list = false;
    const auto deadline = Clock::now() + milliseconds(120000);
    while (!list && Clock::now() < deadline && game_.Running()) {
        list = ScreenIsStill();
        if (!list) {
            Key("Return");
            SleepMs(600);
        }
    }
    ASSERT_TRUE(list) << "the game did not end within two minutes";
    // The name entry first when the score made the table (Enter keeps
    // "Unknown"), then the list; Enter closes each.
    for (int box = 0; box < 3 && ScreenIsStill(); ++box) {
        Key("Return");
        SleepMs(1200);
    }
    SleepMs(300);
    const Image over = Screenshot();
    WritePpm(over, dir_ / "game-over.ppm");
    const double characters = HintWidth(over) / perCharacter;
    EXPECT_GT(characters, 22.0) << "the game-over prompt does not name Enter";
    EXPECT_LT(characters, 28.0);
    Key("Escape");
    ASSERT_TRUE(WaitForScreen("menu", 10000));
    Key("Escape");
    ExpectExitCode(0);
}

}  // namespace e2e

namespace e2e {
namespace {

// A player's desktop: a 1920 x 1080 screen with a window manager. F11 makes
// the window fullscreen: the menu is shown scaled with black bars, a game
// starts with the hand as usual, the help box of the first game is drawn
// scaled and its OK button answers the desktop pointer at its scaled place,
// and F11 again brings the window back.
TEST_F(GameWindowTest, FullscreenAt1080pShowsTheGameScaledAndItsBoxAnswersTheScaledPointer) {
    VirtualDisplay desktop;
    Child wm;
    StartDesktop("1920x1080x24", &desktop, &wm);

    // No high-score file: a first run, whose first game opens the help box.
    StartGame();
    ASSERT_TRUE(WaitForScreen("menu", kWindowWaitMs)) << "the menu did not appear";
    Key("F11");
    Image full;
    {
        const auto deadline = Clock::now() + milliseconds(10000);
        while (Clock::now() < deadline && !(full.width == 1920 && full.height == 1080)) {
            SleepMs(200);
            full = Screenshot();
        }
    }
    ASSERT_EQ(full.width, 1920) << "F11 did not make the window fullscreen";
    ASSERT_EQ(full.height, 1080);
    SleepMs(500);
    full = Screenshot();

    // The menu, scaled as large as fits (1440 x 1080), black bars beside it;
    // compared with the menu picture scaled the same way.
    const Region frame{240, 0, 1440, 1080};
    WritePpm(s_references["menu"], dir_ / "menu.ppm");
    const CommandResult scaled =
        RunCommand({"convert", (dir_ / "menu.ppm").string(), "-resize", "1440x1080!", "-background",
                    "black", "-gravity", "center", "-extent", "1920x1080", "-depth", "8",
                    "ppm:" + (dir_ / "menu-1080.ppm").string()},
                   Env(), dir_, 20000);
    ASSERT_EQ(scaled.exitCode, 0) << scaled.output;
    const Image menu1080 = ReadPpm(dir_ / "menu-1080.ppm");
    EXPECT_LT(MeanDifference(full, menu1080, {}, 4), 25.0) << "not the menu, scaled";
    Image black = menu1080;
    std::fill(black.rgb.begin(), black.rgb.end(), 0);
    EXPECT_LT(RegionDifference(full, black, {0, 0, 240, 1080}), 1.0) << "left bar";
    EXPECT_LT(RegionDifference(full, black, {1680, 0, 240, 1080}), 1.0) << "right bar";
    EXPECT_GT(RegionDifference(full, black, frame), 20.0) << "the frame is not black";

    // A new game from the menu, with the hand as usual.
    frameIn_ = frame;
    NewGameFromMenu();
    Image box;
    ASSERT_TRUE(WaitForStill(10000, &box)) << "no help box over the first game";
    EXPECT_NE(Classify(box), "menu");

    // The box's OK button sits centred below its text: the desktop pointer
    // goes up the box's middle, in steps smaller than a button, each step at
    // its scaled place, until a click closes the box.
    int closedAt = -1;
    for (int y = 470; y > 240 && closedAt < 0; y -= 6) {
        const int sx = frame.x + (320 * frame.width + frame.width / 2) / 640;
        const int sy = frame.y + (y * frame.height + frame.height / 2) / 480;
        Xdo({"mousemove", std::to_string(sx), std::to_string(sy)});
        Click();
        if (WaitForMotion(700)) {
            closedAt = y;
        }
    }
    ASSERT_GT(closedAt, 0) << "no click at the scaled place closed the box";
    ASSERT_TRUE(WaitForScreen("background", 10000)) << "the game did not show after the box";

    // F11 again: back to the 640 x 480 window.
    frameIn_.reset();
    Key("F11");
    Image window;
    {
        const auto deadline = Clock::now() + milliseconds(10000);
        while (Clock::now() < deadline && !(window.width == 640 && window.height == 480)) {
            SleepMs(200);
            window = Screenshot();
        }
    }
    EXPECT_EQ(window.width, 640) << "F11 did not bring the window back";
    EXPECT_EQ(window.height, 480);
    EXPECT_TRUE(WaitForScreen("background", 10000)) << "the game is not in the window";

    Key("Escape");
    ASSERT_TRUE(WaitForScreen("menu", 10000)) << "Esc did not return to the menu";
    Key("Escape");
    ExpectExitCode(0);
    // The player's last choice is kept for the next start.
    std::ifstream in(dir_ / "config" / "tumbaroo" / "settings.ini");
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("fullscreen = false"), std::string::npos) << text.str();
    wm.Stop();
    desktop.Stop();
}

// A bare X session (a cabinet started with xinit): no window manager answers
// a request for fullscreen, so the window fills the screen by itself. F11
// fills a 1920 x 1080 screen with the menu, scaled, and gives the window
// back; --fullscreen starts so.
TEST_F(GameWindowTest, FullscreenFillsTheScreenWithoutAWindowManager) {
    VirtualDisplay bare;
    std::string error;
    ASSERT_TRUE(bare.Start(dir_, &error, "1920x1080x24")) << error;
    display_ = bare.display();
    WriteHighScores(ZeroTableFile());

    auto expectFilled = [&](const char* how) {
        Region g;
        EXPECT_TRUE(WaitForWindow(1920, 1080, std::nullopt, 10000, &g))
            << how << ": " << g.width << " x " << g.height;
        EXPECT_EQ(g.x, 0) << how;
        EXPECT_EQ(g.y, 0) << how;
        frameIn_ = Region{240, 0, 1440, 1080};
        EXPECT_TRUE(WaitForScreen("menu", 10000)) << how << ": the menu is not shown scaled";
        frameIn_.reset();
    };

    StartGame();
    ASSERT_TRUE(WaitForScreen("menu", kWindowWaitMs)) << "the menu did not appear";
    Key("F11");
    expectFilled("F11");
    Key("F11");
    Region g;
    EXPECT_TRUE(WaitForWindow(640, 480, std::nullopt, 10000, &g)) << g.width << " x " << g.height;
    EXPECT_TRUE(WaitForScreen("menu", 10000));
    Key("Escape");
    ExpectExitCode(0);

    StartProgram({s_binary, "--data-dir", dir_.string(), "--fullscreen"}, dir_);
    expectFilled("--fullscreen");
    Key("Escape");
    ExpectExitCode(0);
    bare.Stop();
}

// A small screen (1366 x 768) with a window manager: a --scale that does not
// fit opens at the largest that does and says so, a remembered size larger
// than the screen is fitted into it (and kept for a larger one), and a window
// the player maximises opens maximised next time, comes back maximised from
// fullscreen, and restored has the size it had before; left fullscreen and
// maximised, it starts fullscreen and F11 gives the maximised window.
TEST_F(GameWindowTest, OnASmallScreenTheWindowFitsAndOpensMaximisedWhenItWasLeftSo) {
    VirtualDisplay desktop;
    Child wm;
    StartDesktop("1366x768x24", &desktop, &wm);
    WriteHighScores(ZeroTableFile());  // no help box over the first game

    StartProgram({s_binary, "--data-dir", dir_.string(), "--scale", "3"}, dir_);
    ASSERT_TRUE(WaitForScreen("menu", kWindowWaitMs)) << "the menu did not appear";
    EXPECT_EQ(WindowGeometry().width, 640);
    EXPECT_EQ(WindowGeometry().height, 480);
    ExpectOnScreen(1366, 768);
    EXPECT_NE(GameLog().find("--scale 3 (1920 x 1440) does not fit the desktop's usable area of "
                             "1366 x 768; scale 1 (640 x 480) is used"),
              std::string::npos)
        << GameLog();
    Key("Escape");
    ExpectExitCode(0);
    EXPECT_FALSE(fs::exists(SettingsFile())) << "an option was saved: " << ReadSettings();

    // A size remembered from a larger screen: fitted with its shape, and kept.
    fs::create_directories(SettingsFile().parent_path());
    std::ofstream(SettingsFile()) << "[window]\nwidth = 1900\nheight = 1000\n";
    StartGame();
    Region g;
    ASSERT_TRUE(WaitForWindow(0, 0, false, 10000, &g));
    SleepMs(1000);  // the window manager's frame is known and looked at
    g = WindowGeometry();
    EXPECT_LE(g.width, 1366);
    EXPECT_NEAR(double(g.width) / g.height, 1.9, 0.01) << g.width << " x " << g.height;
    ExpectOnScreen(1366, 768);
    frameIn_ = SmoothFrame(g.width, g.height);
    ASSERT_TRUE(WaitForScreen("menu", kWindowWaitMs)) << "the menu is not in the fitted window";
    frameIn_.reset();
    Key("Escape");
    ExpectExitCode(0);
    EXPECT_NE(ReadSettings().find("width = 1900\nheight = 1000\n"), std::string::npos)
        << ReadSettings();

    // Maximised by the player (a double click on the title bar while a box
    // frees the pointer), and the game quit from play.
    fs::remove(SettingsFile());
    StartGame();
    NewGameFromMenu();
    ASSERT_TRUE(WaitForScreen("background", 10000)) << "the game did not show";
    Key("F1");
    ASSERT_TRUE(WaitForStill(5000)) << "F1 opened no box";
    DoubleClickTitle();
    ASSERT_TRUE(WaitForWindow(1366, 0, true, 10000, &g)) << "the window was not maximised";
    Key("Return");
    ASSERT_TRUE(WaitForMotion(5000)) << "the game did not go on after the box";
    Key("q");
    ExpectExitCode(0);
    EXPECT_NE(ReadSettings().find("width = auto\nheight = auto\nmaximised = true\n"),
              std::string::npos)
        << ReadSettings();

    // The next start: maximised at once, the menu scaled into it.
    StartGame();
    ASSERT_TRUE(WaitForWindow(1366, 0, true, 10000, &g)) << "the window did not open maximised";
    const int maximisedHeight = g.height;
    frameIn_ = SmoothFrame(g.width, g.height);
    ASSERT_TRUE(WaitForScreen("menu", kWindowWaitMs)) << "the menu is not in the maximised window";
    // Fullscreen and back: maximised again, not the restored size.
    frameIn_.reset();
    Key("F11");
    ASSERT_TRUE(WaitForWindow(1366, 768, std::nullopt, 10000)) << "F11 did not go fullscreen";
    Key("F11");
    ASSERT_TRUE(WaitForWindow(1366, g.height, true, 10000))
        << "leaving fullscreen did not bring the maximised window back";
    frameIn_ = SmoothFrame(g.width, g.height);
    // Restored by the player: the size of before (the game's own, here).
    NewGameFromMenu();
    ASSERT_TRUE(WaitForScreen("background", 10000)) << "the game did not show";
    Key("F1");
    ASSERT_TRUE(WaitForStill(5000)) << "F1 opened no box";
    DoubleClickTitle();
    ASSERT_TRUE(WaitForWindow(640, 480, false, 10000, &g))
        << "restored, the window is " << g.width << " x " << g.height;
    frameIn_.reset();
    ExpectOnScreen(1366, 768);
    Key("Return");
    ASSERT_TRUE(WaitForMotion(5000)) << "the game did not go on after the box";
    Key("q");
    ExpectExitCode(0);
    EXPECT_NE(ReadSettings().find("maximised = false\n"), std::string::npos) << ReadSettings();

    // Left fullscreen and maximised: fullscreen at once, and F11 gives the
    // maximised window.
    std::ofstream(SettingsFile()) << "[window]\nmaximised = true\nfullscreen = true\n";
    StartGame();
    ASSERT_TRUE(WaitForWindow(1366, 768, std::nullopt, kWindowWaitMs)) << "not fullscreen";
    frameIn_ = SmoothFrame(1366, 768);
    ASSERT_TRUE(WaitForScreen("menu", kWindowWaitMs)) << "the menu did not appear";
    frameIn_.reset();
    Key("F11");
    ASSERT_TRUE(WaitForWindow(1366, maximisedHeight, true, 10000))
        << "leaving fullscreen did not give the maximised window";
    frameIn_ = SmoothFrame(1366, maximisedHeight);
    ASSERT_TRUE(WaitForScreen("menu", 10000)) << "the menu is not in the maximised window";
    Key("Escape");
    ExpectExitCode(0);
    EXPECT_NE(ReadSettings().find("maximised = true\nfullscreen = false\n"), std::string::npos)
        << ReadSettings();
    wm.Stop();
    desktop.Stop();
}

// A 4K desktop (3840 x 2160) with a window manager: with nothing in the
// settings the window opens at twice the frame, the menu scaled into it; a
// desktop that says it is three times as dense (Xft.dpi 288) gets three
// times; --scale 5 does not fit and gets 4.
TEST_F(GameWindowTest, OnA4KDesktopTheWindowOpensAtASizeForTheScreen) {
    VirtualDisplay desktop;
    Child wm;
    StartDesktop("3840x2160x24", &desktop, &wm);

    StartGame();
    ASSERT_TRUE(WaitForWindow(1280, 960, false, kWindowWaitMs))
        << "the window is " << WindowGeometry().width << " x " << WindowGeometry().height;
    ExpectOnScreen(3840, 2160);
    frameIn_ = Region{0, 0, 1280, 960};
    ASSERT_TRUE(WaitForScreen("menu", kWindowWaitMs)) << "the menu did not appear";
    frameIn_.reset();
    SleepMs(500);
    const Image shot = Screenshot();
    WritePpm(s_references["menu"], dir_ / "menu.ppm");
    ASSERT_EQ(RunCommand({"convert", (dir_ / "menu.ppm").string(), "-resize", "1280x960!", "-depth",
                          "8", "ppm:" + (dir_ / "menu-2x.ppm").string()},
                         Env(), dir_, 20000)
                  .exitCode,
              0);
    EXPECT_LT(MeanDifference(shot, ReadPpm(dir_ / "menu-2x.ppm"), {}, 4), 25.0)
        << "not the menu at twice its size";
    Key("Escape");
    ExpectExitCode(0);
    EXPECT_FALSE(fs::exists(SettingsFile())) << "nothing was changed, yet: " << ReadSettings();

    ASSERT_EQ(RunCommand({"xprop", "-root", "-f", "RESOURCE_MANAGER", "8s", "-set",
                          "RESOURCE_MANAGER", "Xft.dpi:\t288\n"},
                         Env(), dir_)
                  .exitCode,
              0);
    StartGame();
    ASSERT_TRUE(WaitForWindow(1920, 1440, false, kWindowWaitMs))
        << "the window is " << WindowGeometry().width << " x " << WindowGeometry().height;
    ExpectOnScreen(3840, 2160);
    frameIn_ = Region{0, 0, 1920, 1440};
    ASSERT_TRUE(WaitForScreen("menu", kWindowWaitMs)) << "the menu did not appear";
    Key("Escape");
    ExpectExitCode(0);

    StartProgram({s_binary, "--data-dir", dir_.string(), "--scale", "5"}, dir_);
    ASSERT_TRUE(WaitForWindow(2560, 1920, false, kWindowWaitMs))
        << "the window is " << WindowGeometry().width << " x " << WindowGeometry().height;
    ExpectOnScreen(3840, 2160);
    EXPECT_NE(GameLog().find("scale 4 (2560 x 1920) is used"), std::string::npos) << GameLog();
    frameIn_ = Region{0, 0, 2560, 1920};
    ASSERT_TRUE(WaitForScreen("menu", kWindowWaitMs)) << "the menu did not appear";
    Key("Escape");
    ExpectExitCode(0);
    wm.Stop();
    desktop.Stop();
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// A Wayland desktop: weston, on its X11 backend in a 1024 x 768 window on
// the test's own Xvfb, and the game on SDL's Wayland video driver (with
// libdecor's title bar). It starts and draws; F11 fills weston's output with
// the menu, scaled; Right and a click start a game; F11 gives the window
// back; Q quits, and the settings are written. (Weston's headless backend
// offers no input seat, on which SDL 2.26 crashes: not the game's.)
TEST_F(GameWindowTest, OnAWaylandDesktopTheGameStartsPlaysSwitchesAndQuits) {
    VirtualDisplay x;
    std::string error;
    ASSERT_TRUE(x.Start(dir_, &error, "1024x768x24")) << error;
    display_ = x.display();
    const fs::path runtime = dir_ / "runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    {
        std::ofstream ini(dir_ / "weston.ini");
        ini << "[core]\nidle-time=0\n[shell]\npanel-position=none\nlocking=false\n"
               "background-color=0xff202020\n";
    }
    const std::string socket = "tumbaroo-" + std::to_string(getpid());
    Child weston;
    ASSERT_TRUE(weston.Start(
        {"weston", "--config=" + (dir_ / "weston.ini").string(), "--backend=x11-backend.so",
         "--socket=" + socket, "--width=1024", "--height=768"},
        MakeEnvironment({{"DISPLAY", x.display()}, {"XDG_RUNTIME_DIR", runtime.string()}}), dir_,
        dir_ / "weston.log"));
    const auto deadline = Clock::now() + milliseconds(15000);
    while (Clock::now() < deadline && weston.Running() && !fs::exists(runtime / socket)) {
        SleepMs(100);
    }
    ASSERT_TRUE(fs::exists(runtime / socket)) << "weston did not start";

    // The sanitizer's slow unwinding at every allocation deadlocks with the
    // software renderer's compiler registering its code (EGL on Wayland):
    // the usual fast unwinding here.
    envOverrides_ = {{"SDL_VIDEODRIVER", "wayland"},
                     {"WAYLAND_DISPLAY", socket},
                     {"XDG_RUNTIME_DIR", runtime.string()},
                     {"ASAN_OPTIONS", "detect_leaks=0"}};
    WriteHighScores(ZeroTableFile());
    ASSERT_TRUE(
        game_.Start({s_binary, "--data-dir", dir_.string()}, GameEnv(), dir_, dir_ / "game.log"));
    // weston's output is the X screen: the game is seen there. The pointer
    // in weston's window gives it the keys.
    window_ = "root";
    Xdo({"mousemove", "512", "384"});
    const Image desktop = [&] {
        Image black;
        black.width = 1024;
        black.height = 768;
        black.rgb.assign(size_t(1024) * 768 * 3, 0x20);
        return black;
    }();
    bool drawn = false;
    {
        const auto until = Clock::now() + milliseconds(kWindowWaitMs);
        while (!drawn && Clock::now() < until && game_.Running()) {
            // The menu, 640 x 480, somewhere on weston's dark desktop.
            const Image shot = Screenshot();
            drawn = shot.Valid() &&
                    DifferingPixels(shot, desktop, {0, 0, 1024, 768}) > 640 * 480 * 3 / 4;
            SleepMs(200);
        }
    }
    ASSERT_TRUE(drawn) << "the game drew nothing";
    SleepMs(4000);  // the logo and the splash

    // Fullscreen: the frame fills the 4:3 output.
    frameIn_ = Region{0, 0, 1024, 768};
    Key("F11");
    EXPECT_TRUE(WaitForScreen("menu", 10000)) << "F11 did not fill the output with the menu";
    Key("Right");
    Xdo({"click", "1"});
    EXPECT_TRUE(WaitForScreen("background", 10000)) << "the click did not start a game";
    Key("F11");
    SleepMs(1500);
    EXPECT_NE(Classify(Screenshot()), "background") << "F11 did not give the window back";
    Key("q");
    ExpectExitCode(0);
    EXPECT_NE(ReadSettings().find("fullscreen = false"), std::string::npos) << ReadSettings();
    weston.Stop();
    x.Stop();
}

}  // namespace
}  // namespace e2e
