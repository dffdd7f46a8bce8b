// The SDL window system on the dummy video driver: dialogs and boxes driven by
// injected SDL events, the message queue, and the system services.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/Settings.h"
#include "common/Utf8.h"
#include "sdl/DialogSdl.h"
#include "sdl/SdlPlatform.h"
#include "sdl/WindowSdl.h"
#include "support/game_window.h"
#include "support/modal_idle.h"
#include "support/sdl_events.h"

namespace {

// One entry per call of TestWndProc, in order of arrival. duringModal is sampled at the moment of
// the call, so a test that looks at the list after a box has returned can still tell what came
// while it was open.
struct Seen {
    uint32_t message;
    WParam wParam;
    bool duringModal;
};
std::vector<Seen> g_seen;
bool g_keepOpen = false;  // the window ignores WM_CLOSE

// Records each message, then lets WM_CLOSE (unless g_keepOpen is set) and the rest fall through to
// DefWindowProc, which destroys the window on WM_CLOSE. That brings WM_DESTROY back here, and with
// it the quit.
LResult TestWndProc(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    g_seen.push_back(Seen{message, wParam, SdlWindows()->modal != nullptr});
    if (message == WM_DESTROY) {
        // The 3 comes back as the wParam of the message with which GetMessage returns 0, and the
        // closing tests look for it there.
        Win().PostQuitMessage(3);
        return 0;
    }
    // Stopped here, WM_CLOSE never gets to DefWindowProc, so the window outlives the request and a
    // test can go on using it.
    if (message == WM_CLOSE && g_keepOpen) {
        return 0;
    }
    if (message == WM_ACTIVATE || message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN) {
        return 0;
    }
    return Win().DefWindowProc(window, message, wParam, lParam);
}

// The helpers below stamp this id on the events they inject. It must follow the window: a test
// that creates a new one has to set it again before it sends anything.
Uint32 g_windowId = 0;

// Takes the event by value, so a caller can change the same struct and push it again, as Click
// does for its press and release.
void Push(SDL_Event event) {
    PushEvent(event);
}

void Key(SDL_Keycode key, SDL_Scancode scancode, uint16_t mod = 0) {
    PushKey(g_windowId, key, scancode, mod);
}

void Type(const std::string& text) {
    PushText(g_windowId, text);
}

// Clicks at half the height of the rectangle, and across it in the middle or, with dx of 0 or
// more, dx pixels from the left edge. For x = 100 and w = 50 the default lands on 125 and dx = 2
// on 102.
void Click(const SDL_Rect& at, int dx = -1) {
    const int x = dx < 0 ? at.x + at.w / 2 : at.x + dx;
    const int y = at.y + at.h / 2;
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = g_windowId;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.x = x;
    e.button.y = y;
    Push(e);
    // The coordinates and the button stay from the press, so the release falls on the same spot. A
    // release elsewhere does not count as a click.
    e.type = SDL_MOUSEBUTTONUP;
    e.button.state = SDL_RELEASED;
    Push(e);
}

void WindowEvent(Uint8 which) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = g_windowId;
    e.window.event = which;
    Push(e);
}

// Needs an open box, since it goes through the modal pointer: call it from g_input or from
// g_modalIdle.next, not before the box is opened. An id the box does not have fails the
// expectation, but the test runs on.
SDL_Rect ControlRect(int id) {
    SDL_Rect rect{};
    EXPECT_TRUE(SdlWindows()->modal->ControlRect(id, &rect));
    return rect;
}

void Enter() {
    Key(SDLK_RETURN, SDL_SCANCODE_RETURN);
}
void Escape() {
    Key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
}

// The name dialog: its procedure runs the test's input once it is open.
constexpr int kEdit = 1000;
// Runs inside WM_INITDIALOG, when the modal box can already be asked for its rectangles. It stays
// set after a dialog ends and runs again for the next one, so a test that wants a quiet opening
// sets it to null.
std::function<void()> g_input;
// What the edit held when NameProc ended the dialog. "(unset)" means the procedure never ended
// one, while an empty string means it did with nothing typed.
std::string g_name;
// Prepares the dialog, runs the test's input, and ends with the id of the command it got, which
// RunNameDialog then returns.
intptr_t NameProc(WindowHandle dialog, uint32_t message, WParam wParam, LParam) {
    if (message == WM_INITDIALOG) {
        Win().SetDlgItemText(dialog, 1004, "Second Place!");
        // 29 characters and the terminator fill the 30 bytes of the name buffer below. Change the
        // two together.
        Win().SendDlgItemMessage(dialog, kEdit, EM_LIMITTEXT, 29, 0);
        if (g_input) {
            g_input();
        }
        return 1;
    }
    // Cancel reads the edit just as OK does, which is why the Esc and close box cases still expect
    // the typed name.
    if (message == WM_COMMAND && (LoWord(wParam) == IDOK || LoWord(wParam) == IDCANCEL)) {
        char name[30];
        Win().GetDlgItemText(dialog, kEdit, name, sizeof name);
        g_name = name;
        Win().EndDialog(dialog, LoWord(wParam));
        return 1;
    }
    return 0;
}

// Only OK and the edit are tab stops, so one Tab from the edit reaches OK. The numbers after each
// id are x, y, width and height in dialog units, not pixels. Two controls share IDC_STATIC, so
// that id does not single one out.
DialogTemplate NameTemplate() {
    DialogTemplate t;
    t.id = 101;
    t.title = "New High Score";
    t.width = 186;
    t.height = 126;
    t.fontName = "MS Sans Serif";
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    t.controls = {
        {DLGCTL_DEFPUSHBUTTON, IDOK, 65, 97, 50, 14, "OK", WS_TABSTOP},
        {DLGCTL_STATIC, 1001, 25, 11, 137, 8, "Congratulations, you got a new high score!!",
         SS_LEFT},
        {DLGCTL_STATIC, IDC_STATIC, 17, 74, 77, 8, "Please enter your name:", SS_LEFT},
        {DLGCTL_EDIT, kEdit, 99, 68, 66, 14, "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
        {DLGCTL_STATIC, 1004, 41, 50, 119, 8, "XXXth place", SS_RIGHT},
        {DLGCTL_GROUPBOX, IDC_STATIC, 5, 5, 176, 26, "", 0},
    };
    return t;
}

// A gamepad button pressed and let go, as SDL reports it.
void PadButton(SDL_GameControllerButton button) {
    // Controller events have no window id, so this pushes straight to SDL without g_windowId.
    for (Uint32 type : {SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLERBUTTONUP}) {
        SDL_Event e{};
        e.type = type;
        e.cbutton.button = static_cast<Uint8>(button);
        e.cbutton.state = type == SDL_CONTROLLERBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&e);
    }
}

// Gives each test a shown window with a 640 x 480 client area, an empty SDL queue and reset
// globals. The usual pattern is to queue input in g_input or g_modalIdle.next and then open a box,
// because the opening call does not return until the box has ended.
class WinSdlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(InstallSdlWindowSystem());
        // These globals outlive a test, so whatever the last one left has to go before the window
        // starts sending messages.
        g_seen.clear();
        g_keepOpen = false;
        g_input = nullptr;
        g_name = "(unset)";
        // From here on g_modalIdle.next can feed input to an open box while it waits. TearDown
        // takes the hook out again.
        InstallModalIdle();
        WindowClassDesc desc;
        desc.proc = TestWndProc;
        desc.className = "Tumbaroo";
        ASSERT_NE(Win().RegisterClassEx(desc), 0);
        window = Win().CreateWindowEx(0, "Tumbaroo", "Tumbaroo v1.0", WS_OVERLAPPEDWINDOW, 50, 50,
                                      640, 480, Win().GetDesktopWindow(), nullptr);
        ASSERT_NE(window, nullptr);
        Rect w, c;
        ASSERT_TRUE(Win().GetWindowRect(window, &w));
        ASSERT_TRUE(Win().GetClientRect(window, &c));
        // CreateWindowEx was given the outer size, so the frame is measured and added to the
        // wanted client size. The client rectangle starts at 0, so its right is its width: an
        // outer width of 640 with a client width of 624 gives 640 - 624 + 640 = 656.
        ASSERT_TRUE(Win().MoveWindow(window, w.left, w.top, w.right - w.left - c.right + 640,
                                     w.bottom - w.top - c.bottom + 480, true));
        Win().ShowWindow(window, SW_SHOW);
        context = SdlContextOf(window);
        ASSERT_NE(context, nullptr);
        g_windowId = SDL_GetWindowID(context->window);
        // Creating, moving and showing the window may have queued SDL events of their own. They
        // are dropped so that a test sees just what it injects. A WM_PAINT still owed is not an
        // SDL event, hence the ValidateRect calls in the tests that read the queue.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        RemoveModalIdle();
        CloseTestWindows();
    }
    // Blocks until NameProc calls EndDialog and returns IDOK or IDCANCEL.
    intptr_t RunNameDialog() {
        return Win().DialogBoxParam(nullptr, NameTemplate(), window, NameProc, 0);
    }
    // Both go stale once a test lets the window be destroyed. The test that carries on after that
    // creates a new window and looks its context up again.
    WindowHandle window = nullptr;
    SdlWindowContext* context = nullptr;
};

TEST_F(WinSdlTest, WindowHasItsClientAreaAndTitle) {
    Rect client;
    ASSERT_TRUE(Win().GetClientRect(window, &client));
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);
    EXPECT_STREQ(SDL_GetWindowTitle(context->window), "Tumbaroo v1.0");
    EXPECT_EQ(SdlMainContext(), context);
    // The arrow belongs to the system, not to the program: asked of the program's own module it is
    // not found, asked with a null module it is.
    EXPECT_EQ(Win().LoadCursor(Win().GetModuleHandle(nullptr), IDC_ARROW), nullptr);
    EXPECT_NE(Win().LoadCursor(nullptr, IDC_ARROW), nullptr);
    // The program's icon is a data file the generator makes.
    EXPECT_NE(Win().LoadIcon(Win().GetModuleHandle(nullptr), 104), nullptr);
    // An id with no icon gives null and leaves the reason in GetLastError, which has to be read
    // before another call can replace it.
    EXPECT_EQ(Win().LoadIcon(Win().GetModuleHandle(nullptr), 999), nullptr);
    EXPECT_EQ(Win().GetLastError(), SYSERR_RESOURCE_NAME_NOT_FOUND);
}

// Each case opens a dialog of its own on the same window. The expected name is what the edit held
// at the end, so a case checks both the way out and the editing.
TEST_F(WinSdlTest, NameDialogEditing) {
    struct Case {
        const char* what;
        std::function<void()> input;
        intptr_t result;
        std::string name;
    };
    const Case cases[] = {
        {"typed, Enter",
         [] {
             Type("Alice");
             Enter();
         },
         IDOK, "Alice"},
        {"Backspace",
         [] {
             Type("Bobx");
             Key(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE);
             Enter();
         },
         IDOK, "Bob"},
        {"caret keys",
         [] {
             // Traced with | as the caret: "ac|", Left "a|c", b "ab|c", End and d "abcd|", Home
             // and Delete "|bcd", Right "b|cd", and the dash gives "b-cd".
             Type("ac");
             Key(SDLK_LEFT, SDL_SCANCODE_LEFT);
             Type("b");
             Key(SDLK_END, SDL_SCANCODE_END);
             Type("d");
             Key(SDLK_HOME, SDL_SCANCODE_HOME);
             Key(SDLK_DELETE, SDL_SCANCODE_DELETE);
             Key(SDLK_RIGHT, SDL_SCANCODE_RIGHT);
             Type("-");
             Enter();
         },
         IDOK, "b-cd"},
        {"length limit",
         [] {
             // All 40 letters come as one piece of text. The edit has to keep the first 29 and
             // drop the rest, not refuse the whole piece.
             Type(std::string(40, 'n'));
             Enter();
         },
         IDOK, std::string(29, 'n')},
        {"Esc keeps the name",
         [] {
             Type("Eve");
             Escape();
         },
         IDCANCEL, "Eve"},
        {"click on OK",
         [] {
             Type("Max");
             Click(ControlRect(IDOK));
         },
         IDOK, "Max"},
        {"close box",
         [] {
             Type("Zed");
             Click(SdlWindows()->modal->CloseBox());
         },
         IDCANCEL, "Zed"},
        {"Tab to OK, Space",
         [] {
             // Tab takes the focus from the edit to OK, so the Space presses the button and adds
             // nothing to the name.
             Type("Tab");
             Key(SDLK_TAB, SDL_SCANCODE_TAB);
             Key(SDLK_SPACE, SDL_SCANCODE_SPACE);
         },
         IDOK, "Tab"},
        {"control characters are not text",
         [] {
             // The tab and the DEL byte come inside the text itself, not as keys, and are left out
             // while the letters around them stay.
             Type("a\tb\x7f");
             Enter();
         },
         IDOK, "ab"},
        {"click into the edit puts the caret there",
         [] {
             Type("bc");
             // One pixel in from the left edge is before the first letter, so the caret goes to
             // the start and the "a" makes "abc". With the caret left at the end it would be
             // "bca".
             Click(ControlRect(kEdit), 1);
             Type("a");
             Enter();
         },
         IDOK, "abc"},
    };
    for (const Case& c : cases) {
        // g_name needs no reset between cases, since each one ends through NameProc, which writes
        // it anew.
        g_input = c.input;
        EXPECT_EQ(RunNameDialog(), c.result) << c.what;
        EXPECT_EQ(g_name, c.name) << c.what;
    }
}

// A button answers only when press and release both fall on it. Here the press is on OK and the
// release 20 pixels past its right edge, so the dialog must stay open until Esc.
TEST_F(WinSdlTest, PressOnOkReleasedOutsideDoesNothing) {
    g_input = [] {
        Type("Kim");
        const SDL_Rect ok = ControlRect(IDOK);
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.windowID = g_windowId;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = ok.x + 2;
        e.button.y = ok.y + 2;
        Push(e);
        e.type = SDL_MOUSEBUTTONUP;
        e.button.x = ok.x + ok.w + 20;
        Push(e);
        // Esc is sent only once the box is idle, after the press and release have been handled.
        // Had they set off OK, the result would be IDOK and not IDCANCEL.
        g_modalIdle.next = [] { Escape(); };
    };
    EXPECT_EQ(RunNameDialog(), IDCANCEL);
    EXPECT_EQ(g_name, "Kim");
}

// Each button, key and pad route out of a message box, with the answer it gives. A box with OK
// alone has no Cancel to report, so Esc and its close box answer IDOK.
TEST_F(WinSdlTest, MessageBoxButtons) {
    struct Case {
        const char* what;
        uint32_t style;
        std::function<void()> input;
        int result;
    };
    const Case cases[] = {
        {"Enter on OK/Cancel", MB_OKCANCEL | MB_ICONHAND, [] { Enter(); }, IDOK},
        {"Esc on OK/Cancel", MB_OKCANCEL | MB_ICONHAND, [] { Escape(); }, IDCANCEL},
        {"Tab to Cancel, Enter", MB_OKCANCEL,
         [] {
             // The focus starts on OK, so one Tab reaches Cancel, and Enter then answers for the
             // focused button, not for the default one.
             Key(SDLK_TAB, SDL_SCANCODE_TAB);
             Enter();
         },
         IDCANCEL},
        {"click on Cancel", MB_OKCANCEL | MB_ICONHAND, [] { Click(ControlRect(IDCANCEL)); },
         IDCANCEL},
        {"Esc on OK only", MB_OK, [] { Escape(); }, IDOK},
        {"pad A on OK/Cancel", MB_OKCANCEL, [] { PadButton(SDL_CONTROLLER_BUTTON_A); }, IDOK},
        {"pad B on OK/Cancel", MB_OKCANCEL, [] { PadButton(SDL_CONTROLLER_BUTTON_B); }, IDCANCEL},
        {"pad right to Cancel, A", MB_OKCANCEL,
         [] {
             // The d-pad moves the focus as Tab does, and A presses the focused button, as Enter
             // does.
             PadButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
             PadButton(SDL_CONTROLLER_BUTTON_A);
         },
         IDCANCEL},
        {"close box on OK only", MB_OK | MB_ICONINFORMATION,
         [] { Click(SdlWindows()->modal->CloseBox()); }, IDOK},
    };
    for (const Case& c : cases) {
        // A message box has no procedure of the test's own to run g_input, so the input goes in
        // through the idle hook once the box is open.
        g_modalIdle.next = c.input;
        EXPECT_EQ(Win().MessageBox(window, "Tumbaroo has experienced an error.\nDetails follow.",
                                   "Tumbaroo encountered an error!", c.style),
                  c.result)
            << c.what;
    }
}

// The key or pad button whose press opened a box (Enter on a menu sign, the
// pad's A) is still waiting, or held, when the box opens: it answers nothing
// until it is let go, so the box waits for a press of its own.
TEST_F(WinSdlTest, APressWaitingWhenABoxOpensCountsOnlyAfterItsRelease) {
    // Sends just one half of a key press, so that a key can be down when the box opens and come up
    // later.
    auto keyEvent = [](Uint32 type, SDL_Keycode key, SDL_Scancode scancode) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = g_windowId;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = key;
        e.key.keysym.scancode = scancode;
        Push(e);
    };
    // The pad's counterpart of keyEvent: one half of a button press, so a button can be held
    // across the opening of a box.
    auto padEvent = [](Uint32 type, SDL_GameControllerButton button) {
        SDL_Event e{};
        e.type = type;
        e.cbutton.button = static_cast<Uint8>(button);
        e.cbutton.state = type == SDL_CONTROLLERBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        Push(e);
    };
    struct Case {
        const char* what;
        std::function<void()> before;   // queued before the box opens
        std::function<void()> release;  // once it is open
    };
    const Case cases[] = {
        {"Enter held", [&] { keyEvent(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN); },
         [&] { keyEvent(SDL_KEYUP, SDLK_RETURN, SDL_SCANCODE_RETURN); }},
        {"keypad Enter held", [&] { keyEvent(SDL_KEYDOWN, SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER); },
         [&] { keyEvent(SDL_KEYUP, SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER); }},
        {"Enter tapped",
         [&] {
             keyEvent(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN);
             keyEvent(SDL_KEYUP, SDLK_RETURN, SDL_SCANCODE_RETURN);
         },
         [] {}},
        {"Esc held", [&] { keyEvent(SDL_KEYDOWN, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE); },
         [&] { keyEvent(SDL_KEYUP, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE); }},
        {"pad A held", [&] { padEvent(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A); },
         [&] { padEvent(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_A); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Queued before MessageBox is called, so the box finds the press already waiting.
        c.before();
        // Open, the box moves its focus to Cancel; the left-over press then
        // comes up, and the player's own Enter answers with the focused Cancel.
        g_modalIdle.next = [&c] {
            // Tab still works while the other key is held back. For Enter and the pad's A this
            // also shows who answered: the left-over press would have met the focus on OK and
            // given IDOK.
            Key(SDLK_TAB, SDL_SCANCODE_TAB);
            c.release();
            // Set from inside the hook, so the Enter comes in a later idle round, when the release
            // has been dealt with.
            g_modalIdle.next = [] { Enter(); };
        };
        EXPECT_EQ(
            Win().MessageBox(window, "Instructions", "Tumbaroo Instructions, v1.0", MB_OKCANCEL),
            IDCANCEL);
    }
    // The same key pressed again after its release answers as usual.
    keyEvent(SDL_KEYDOWN, SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER);
    // No Tab this time: the focus stays on OK, so the second press of the key answers IDOK.
    g_modalIdle.next = [&] {
        keyEvent(SDL_KEYUP, SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER);
        g_modalIdle.next = [] { Key(SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER); };
    };
    EXPECT_EQ(Win().MessageBox(window, "Instructions", "Tumbaroo Instructions, v1.0", MB_OKCANCEL),
              IDOK);
}

// A dialog with a tick box and a choice of three: what each key, click and
// pad button does to them, as the procedure hears it and as they end.
constexpr int kTick = 10;
constexpr int kChoice = 11;
// One pair for each change the procedure is told of: the control's id and its new value, which is
// BST_CHECKED or BST_UNCHECKED for the tick box and the index of the item for the choice.
std::vector<std::pair<int, LParam>> g_changes;
bool g_endTicked = false;
// Starts at -2, which is neither an item's index nor the -1 that stands for no selection, so a box
// that never ended cannot pass for one that did.
LResult g_endChoice = -2;

// What the box's procedure read of the window each time it heard of a switch.
WindowHandle g_settingsOwner = nullptr;
std::vector<bool> g_fullscreenHeard;

// Keeps three records for the tests: each switch to or from fullscreen, each change of a control,
// and the controls' final values when the box ends.
intptr_t SettingsProc(WindowHandle dialog, uint32_t message, WParam wParam, LParam lParam) {
    if (message == WM_OWNERSHAPECHANGED) {
        WindowShape shape;
        // Asked from inside the message, so the list shows that the window has already changed by
        // the time the box hears of it.
        EXPECT_TRUE(Win().GetWindowShape(g_settingsOwner, &shape));
        g_fullscreenHeard.push_back(shape.fullscreen);
        return 1;
    }
    if (message == WM_INITDIALOG) {
        for (const char* item : {"one", "two", "three"}) {
            Win().SendDlgItemMessage(dialog, kChoice, CB_ADDSTRING, 0,
                                     reinterpret_cast<LParam>(item));
        }
        // Setting the selection from the program sends no CBN_SELCHANGE. If it did, each expected
        // list of changes would have to begin with {kChoice, 0}.
        Win().SendDlgItemMessage(dialog, kChoice, CB_SETCURSEL, 0, 0);
        if (g_input) {
            g_input();
        }
        return 1;
    }
    if (message != WM_COMMAND) {
        return 0;
    }
    const int id = LoWord(wParam);
    if (id == IDOK || id == IDCANCEL) {
        // The values are read while the dialog is still open, and on Cancel as well as OK, so a
        // case that ends with Esc can check them too.
        g_endTicked = Win().SendDlgItemMessage(dialog, kTick, BM_GETCHECK, 0, 0) == BST_CHECKED;
        g_endChoice = Win().SendDlgItemMessage(dialog, kChoice, CB_GETCURSEL, 0, 0);
        Win().EndDialog(dialog, id);
        return 1;
    }
    // The notice arrives packed: the control's id in the low word of wParam, the kind of notice in
    // the high word. Any id but kTick is taken for the choice, so a new control needs a case of
    // its own here.
    const uint32_t code = static_cast<uint32_t>(HiWord(wParam));
    EXPECT_EQ(code, id == kTick ? BN_CLICKED : CBN_SELCHANGE);
    g_changes.emplace_back(id, lParam);
    return 1;
}

// The order of the list is the order of the Tab key: tick box, choice, OK, Cancel. The tick box
// has the focus at the start, so the tests need one Tab to reach the choice and two to reach OK.
DialogTemplate SettingsTemplate() {
    DialogTemplate t;
    t.id = 103;
    t.title = "Options";
    t.width = 200;
    t.height = 80;
    t.fontName = "MS Sans Serif";
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    t.controls = {
        {DLGCTL_CHECKBOX, kTick, 10, 10, 80, 10, "Fullscreen", WS_TABSTOP},
        {DLGCTL_CHOICE, kChoice, 10, 30, 90, 12, "", WS_TABSTOP},
        {DLGCTL_DEFPUSHBUTTON, IDOK, 90, 60, 50, 14, "OK", WS_TABSTOP},
        {DLGCTL_PUSHBUTTON, IDCANCEL, 144, 60, 50, 14, "Cancel", WS_TABSTOP},
    };
    return t;
}

// Each case opens a new box with the tick clear and the choice at 0, sends its input and ends with
// Esc. It then compares the changes in the order they were heard, and the values at the end.
TEST_F(WinSdlTest, TickBoxesAndChoicesAnswerTheKeysTheMouseAndThePad) {
    using Changes = std::vector<std::pair<int, LParam>>;
    auto space = [] { Key(SDLK_SPACE, SDL_SCANCODE_SPACE); };
    auto tab = [] { Key(SDLK_TAB, SDL_SCANCODE_TAB); };
    auto right = [] { Key(SDLK_RIGHT, SDL_SCANCODE_RIGHT); };
    auto down = [] { Key(SDLK_DOWN, SDL_SCANCODE_DOWN); };
    struct Case {
        const char* what;
        std::function<void()> input;  // then Esc
        Changes changes;
        bool ticked;
        LResult choice;
    };
    const Case cases[] = {
        {"Space ticks the box", [&] { space(); }, {{kTick, BST_CHECKED}}, true, 0},
        {"Enter ticks it and clears it again, leaving the box open",
         [] {
             // On the tick box Enter switches the tick and does not press the default button, so
             // the first one leaves the box open for the second.
             Enter();
             Enter();
         },
         {{kTick, BST_CHECKED}, {kTick, BST_UNCHECKED}},
         false,
         0},
        {"Tab, then Right steps the choice up to its last",
         [&] {
             // The choice goes from 0 to 1 to 2. The third Right finds it at its last item,
             // changes nothing and sends no notice, so only two changes are expected.
             tab();
             right();
             right();
             right();
         },
         {{kChoice, 1}, {kChoice, 2}},
         false,
         2},
        {"Down, then Space goes round",
         [&] {
             // Down on the tick box moves the focus to the choice without changing it. Space then
             // goes round, 1, 2 and back to 0, where the arrow keys stop at the ends.
             down();
             space();
             space();
             space();
         },
         {{kChoice, 1}, {kChoice, 2}, {kChoice, 0}},
         false,
         0},
        {"Left at the first does nothing",
         [&] {
             // The choice is already at 0, and Left neither wraps to the last item nor reports a
             // change.
             tab();
             Key(SDLK_LEFT, SDL_SCANCODE_LEFT);
         },
         {},
         false,
         0},
        {"a click on the tick box", [] { Click(ControlRect(kTick)); }, {{kTick, 1}}, true, 0},
        {"a click on the choice's right, then its left arrow",
         [] {
             // A click near the right edge steps on, one near the left edge steps back, and one in
             // the middle steps on as well: 0, 1, 0, 1.
             const SDL_Rect r = ControlRect(kChoice);
             Click(r, r.w - 3);
             Click(r, 2);
             Click(r, r.w / 2);
         },
         {{kChoice, 1}, {kChoice, 0}, {kChoice, 1}},
         false,
         1},
        {"the pad: d-pad down and right, A on the tick box after d-pad up",
         [] {
             // Down moves to the choice, Right steps it to 1, Up goes back to the tick box and A
             // ticks it. Up and down move the focus, while left and right change the value.
             PadButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
             PadButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
             PadButton(SDL_CONTROLLER_BUTTON_DPAD_UP);
             PadButton(SDL_CONTROLLER_BUTTON_A);
         },
         {{kChoice, 1}, {kTick, 1}},
         true,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_changes.clear();
        g_input = [&c] { c.input(); };
        // Esc waits for the box to be idle, so the case's own input has been handled before the
        // box closes.
        g_modalIdle.next = [] { Escape(); };
        EXPECT_EQ(Win().DialogBoxParam(nullptr, SettingsTemplate(), window, SettingsProc, 0),
                  IDCANCEL);
        EXPECT_EQ(g_changes, c.changes);
        EXPECT_EQ(g_endTicked, c.ticked);
        EXPECT_EQ(g_endChoice, c.choice);
    }
    // A Space still down when the box opens (it chose the box) ticks nothing;
    // it counts once let go and pressed again.
    SDL_Event held{};
    held.type = SDL_KEYDOWN;
    held.key.windowID = g_windowId;
    held.key.state = SDL_PRESSED;
    held.key.keysym.sym = SDLK_SPACE;
    held.key.keysym.scancode = SDL_SCANCODE_SPACE;
    Push(held);
    g_changes.clear();
    g_input = nullptr;
    // The lambda keeps its own copy of the event and turns it into the release, which is why it is
    // mutable.
    g_modalIdle.next = [held]() mutable {
        held.type = SDL_KEYUP;
        held.key.state = SDL_RELEASED;
        Push(held);
        g_modalIdle.next = [] {
            Key(SDLK_SPACE, SDL_SCANCODE_SPACE);
            Escape();
        };
    };
    EXPECT_EQ(Win().DialogBoxParam(nullptr, SettingsTemplate(), window, SettingsProc, 0), IDCANCEL);
    // Just one change is right. Had the held Space counted too, it would have ticked the box and
    // the second press would have cleared it, giving two.
    EXPECT_EQ(g_changes, (Changes{{kTick, BST_CHECKED}}));

    // B is Cancel, and on OK (reached by Tab) the box ends with it.
    g_input = [] { PadButton(SDL_CONTROLLER_BUTTON_B); };
    EXPECT_EQ(Win().DialogBoxParam(nullptr, SettingsTemplate(), window, SettingsProc, 0), IDCANCEL);
    // Two Tabs pass the choice and reach OK, where Enter ends the box instead of switching a tick.
    g_input = [&] {
        tab();
        tab();
        Enter();
    };
    EXPECT_EQ(Win().DialogBoxParam(nullptr, SettingsTemplate(), window, SettingsProc, 0), IDOK);
}

// F11 and Alt+Enter in a box switch the window as they do outside it, and the
// box's procedure hears of each switch with the window as it is then; the
// box stays open.
TEST_F(WinSdlTest, TheFullscreenKeysInABoxSwitchTheWindowAndTellTheBox) {
    // SettingsProc asks this window for its shape, so it must be set before the box opens.
    g_settingsOwner = window;
    g_fullscreenHeard.clear();
    g_changes.clear();
    // The window starts out windowed, so the three keys take it to fullscreen, back, and to
    // fullscreen again: true, false, true.
    g_input = [] {
        Key(SDLK_F11, SDL_SCANCODE_F11);
        Key(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT);
        Key(SDLK_F11, SDL_SCANCODE_F11);
    };
    g_modalIdle.next = [] { Escape(); };
    EXPECT_EQ(Win().DialogBoxParam(nullptr, SettingsTemplate(), window, SettingsProc, 0), IDCANCEL);
    EXPECT_EQ(g_fullscreenHeard, (std::vector<bool>{true, false, true}));
    // The tick box has the focus throughout, and a plain Enter would switch it. With Alt held,
    // Enter must go to the window alone.
    EXPECT_TRUE(g_changes.empty());
    WindowShape shape;
    ASSERT_TRUE(Win().GetWindowShape(window, &shape));
    EXPECT_TRUE(shape.fullscreen);
    EXPECT_TRUE(TheSettings().saved.fullscreen);  // the switch keys keep what they did
}

// The same through a pad SDL sees plugged in (one of its virtual controllers),
// its buttons pressed and let go while the box is open.
TEST_F(WinSdlTest, ARealPadWorksTheTickBoxesAndChoices) {
    // The dummy video driver gives no window the focus.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    // The result is a device index, negative on failure. The same index opens the controller here
    // and detaches it at the end.
    const int index = SDL_JoystickAttachVirtual(
        SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_GameController* pad = SDL_GameControllerOpen(index);
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    // The virtual buttons are set on the joystick underneath the controller, and SDL turns their
    // changes into controller events.
    SDL_Joystick* stick = SDL_GameControllerGetJoystick(pad);
    // Each entry is a button and its state, 1 for down and 0 for up. Five presses make ten steps.
    std::vector<std::pair<SDL_GameControllerButton, int>> steps;
    for (SDL_GameControllerButton b : {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_DPAD_DOWN,
                                       SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
                                       SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_BUTTON_B}) {
        steps.emplace_back(b, 1);
        steps.emplace_back(b, 0);
    }
    size_t next = 0;
    // Makes one change in each idle round and arms itself for the next, so each press and each
    // release is noticed on its own. Setting both in one round could leave nothing to notice.
    // After the last step it runs once more, finds nothing to do and stops.
    std::function<void()> step = [&] {
        if (next < steps.size()) {
            SDL_JoystickSetVirtualButton(stick, steps[next].first,
                                         static_cast<Uint8>(steps[next].second));
            ++next;
            g_modalIdle.next = step;
        }
    };
    g_changes.clear();
    g_input = nullptr;
    g_modalIdle.next = step;
    EXPECT_EQ(Win().DialogBoxParam(nullptr, SettingsTemplate(), window, SettingsProc, 0), IDCANCEL);
    // A ticks the box, Down reaches the choice, and the two Rights step it to 1 and then 2. The
    // last button, B, ends the box with Cancel and so adds no change.
    EXPECT_EQ(g_changes, (std::vector<std::pair<int, LParam>>{
                             {kTick, BST_CHECKED}, {kChoice, 1}, {kChoice, 2}}));
    EXPECT_TRUE(g_endTicked);
    EXPECT_EQ(g_endChoice, 2);
    // Undone in the reverse order: the controller is closed before its device is detached, and the
    // subsystem goes last.
    SDL_GameControllerClose(pad);
    SDL_JoystickDetachVirtual(index);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// The window's shape for the options box: asked and changed, nothing saved.
TEST_F(WinSdlTest, TheWindowsShapeIsShownAndChangedWithoutSavingAnything) {
    WindowShape shape;
    ASSERT_TRUE(Win().GetWindowShape(window, &shape));
    EXPECT_FALSE(shape.fullscreen);
    EXPECT_GE(shape.largestScale, 1);
    // A copy, not a reference, so that it can be compared after the shape has changed.
    const Settings saved = TheSettings().saved;
    ASSERT_TRUE(Win().SetWindowShape(window, WindowShape{false, 1280, 960, 0}));
    int w = 0, h = 0;
    SDL_GetWindowSize(context->window, &w, &h);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 960);
    ASSERT_TRUE(Win().GetWindowShape(window, &shape));
    EXPECT_EQ(shape.width, 1280);
    EXPECT_EQ(shape.height, 960);
    // The new width shows up in the current settings, while the saved ones must equal the copy
    // taken before.
    EXPECT_EQ(TheSettings().current.windowWidth, 1280);
    EXPECT_TRUE(TheSettings().saved == saved);
    // A null window has no shape, and the call says so with false.
    EXPECT_FALSE(Win().GetWindowShape(nullptr, &shape));
}

TEST_F(WinSdlTest, MessageBoxShowsPathsWithSlashes) {
    // The label the game passes joins the start-up directory and the file name
    // with a backslash; the player reads one kind of separator.
    std::string shown;
    // The text is copied while the box is open, since there is no modal box to ask after
    // MessageBox returns. If the box has no such text, the copy is empty and the search below
    // fails.
    g_modalIdle.next = [&] {
        const std::string* text = SdlWindows()->modal->ItemText(IDC_STATIC);
        shown = text != nullptr ? *text : "";
        Enter();
    };
    EXPECT_EQ(Win().MessageBox(window,
                               "  Extra Info: D3DXCreateTextureFromFileEx(SEESAW_MID, "
                               "/home/me/tumbaroo\\SeaSaw2.dds)",
                               "Tumbaroo encountered an error!", MB_OK),
              IDOK);
    EXPECT_NE(shown.find("(SEESAW_MID, /home/me/tumbaroo/SeaSaw2.dds)"), std::string::npos)
        << shown;
}

TEST_F(WinSdlTest, LongNamesInTheListEndInAnEllipsisBetweenCharacters) {
    // Name columns of the high-score list: 73 x 8 units, left-aligned, no word wrap.
    const std::string full = "Zw\u00f6lfbaum-\u00d6hlenschl\u00e4ger the Great";
    // Four rows: a name that fits, one that is too long, one that stops after the first byte of a
    // two-byte UTF-8 letter, and one whose leading spaces have to survive.
    const struct {
        int id;
        std::string text;
    } names[] = {{1002, "Clown"}, {1003, full}, {1004, "ab\xC3"}, {1005, "  (Default)"}};
    DialogTemplate t;
    t.id = 102;
    t.title = "High Scores List";
    t.width = 368;
    t.height = 225;
    t.fontName = "MS Sans Serif";
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    t.controls = {{DLGCTL_DEFPUSHBUTTON, IDOK, 311, 204, 50, 14, "OK", WS_TABSTOP}};
    // Each row is 15 units below the last, at y = 30, 45, 60 and 75, so the 8-unit rows do not
    // overlap.
    for (size_t i = 0; i < std::size(names); ++i) {
        t.controls.push_back({DLGCTL_STATIC, names[i].id, 30, 30 + 15 * static_cast<int>(i), 73, 8,
                              names[i].text, SS_LEFTNOWORDWRAP});
    }
    std::map<int, std::string> shown;
    std::map<int, SDL_Rect> areas;
    // Collects the text as drawn, not as stored, and the areas in pixels. Both can be asked for
    // only while the box is open.
    g_modalIdle.next = [&] {
        for (const auto& n : names) {
            shown[n.id] = SdlWindows()->modal->ShownText(n.id);
            areas[n.id] = ControlRect(n.id);
        }
        Enter();
    };
    auto proc = [](WindowHandle dialog, uint32_t message, WParam wParam, LParam) -> intptr_t {
        if (message == WM_COMMAND && LoWord(wParam) == IDOK) {
            Win().EndDialog(dialog, IDOK);
            return 1;
        }
        return message == WM_INITDIALOG ? 1 : 0;
    };
    ASSERT_EQ(Win().DialogBoxParam(nullptr, t, window, proc, 0), IDOK);
    EXPECT_EQ(shown[1002], "Clown");
    EXPECT_EQ(shown[1004], "ab");  // the last letter's bytes are not all there
    EXPECT_EQ(shown[1005], "  (Default)");
    // The long name: a start of it cut between two letters, then the ellipsis,
    // and no wider than its column.
    const std::string ellipsis = "\u2026";
    const std::string& cut = shown[1003];
    // Comes before the substr because the subtraction is unsigned: a text shorter than the
    // ellipsis would wrap round to a huge position. Being strictly longer also means that some of
    // the name is left.
    ASSERT_GT(cut.size(), ellipsis.size());
    ASSERT_EQ(cut.substr(cut.size() - ellipsis.size()), ellipsis) << cut;
    const std::string head = cut.substr(0, cut.size() - ellipsis.size());
    // Searching backwards from position 0 can match nowhere but at 0, so this tests that head is
    // the beginning of full.
    EXPECT_EQ(full.rfind(head, 0), 0u) << cut;
    EXPECT_LT(head.size(), full.size());
    EXPECT_EQ(Utf8CutPoint(head, head.size()), head.size()) << "cut inside a letter";
    EXPECT_GE(head.size(), 6u);
    // The cut text, ellipsis included, is measured in the dialog's font at size 8 and compared
    // with the pixel width the control had on screen.
    const SdlDialogFont& font = SdlGetDialogFont("MS Sans Serif", 8);
    int width = 0;
    ASSERT_EQ(TTF_SizeUTF8(font.regular, cut.c_str(), &width, nullptr), 0);
    EXPECT_LE(width, areas[1003].w);
}

// Eighty long lines need far more room than 640 x 480. The box, OK and Cancel must all lie inside
// the window, and the click on Cancel shows that the button works from where it is drawn.
TEST_F(WinSdlTest, BoxTooBigForTheWindowKeepsItsButtonsInView) {
    std::string text;
    for (int i = 0; i < 80; ++i) {
        text += "A line of a long text that keeps going well past the edge of the window " +
                std::to_string(i) + "\n";
    }
    SDL_Rect box{}, ok{}, cancel{};
    g_modalIdle.next = [&] {
        box = SdlWindows()->modal->BoxRect();
        ok = ControlRect(IDOK);
        cancel = ControlRect(IDCANCEL);
        Click(cancel);
    };
    EXPECT_EQ(Win().MessageBox(window, text.c_str(), "Long", MB_OKCANCEL), IDCANCEL);
    const SDL_Rect screen{0, 0, 640, 480};
    SDL_Rect inside;
    // The part of a rectangle inside the screen equals the whole rectangle only when none of it
    // sticks out.
    for (const SDL_Rect& r : {box, ok, cancel}) {
        ASSERT_TRUE(SDL_IntersectRect(&r, &screen, &inside));
        EXPECT_TRUE(SDL_RectEquals(&inside, &r));
    }
}

TEST_F(WinSdlTest, FocusChangesDuringADialogReachTheWindowProcedure) {
    // Set by hand, since the dummy driver gives no window the focus. Without it there would be no
    // activation for the dialog to take away.
    context->hasFocus = true;
    g_input = [] {
        WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
        // Typing starts in a later round than the focus loss, which shows that the dialog goes on
        // working after it.
        g_modalIdle.next = [] {
            Type("Ann");
            Enter();
        };
    };
    EXPECT_EQ(RunNameDialog(), IDOK);
    std::vector<std::pair<WParam, bool>> activations;
    for (const Seen& s : g_seen) {
        if (s.message == WM_ACTIVATE) {
            activations.push_back({s.wParam, s.duringModal});
        }
    }
    // The dialog takes the activation while open; the focus loss arrives while
    // it is open; with the window out of focus it gets no activation back.
    const std::vector<std::pair<WParam, bool>> expected = {{WA_INACTIVE, true},
                                                           {WA_INACTIVE, true}};
    EXPECT_EQ(activations, expected);
    EXPECT_FALSE(context->hasFocus);
    EXPECT_EQ(g_name, "Ann");
}

TEST_F(WinSdlTest, WindowEventsWaitingWhenABoxOpensStillReachTheWindow) {
    // The window has just been shown and put in front, and a box opens (a
    // start-up report) before the main loop has read a single event. A second
    // box opens after the first one: the queue must not be lost either time.
    for (int box = 0; box < 2; ++box) {
        SCOPED_TRACE(box);
        // Each round starts from the same state: no messages recorded and a window that does not
        // yet know it has the focus.
        g_seen.clear();
        context->hasFocus = false;
        WindowEvent(SDL_WINDOWEVENT_SHOWN);
        WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
        g_modalIdle.next = [] { Enter(); };
        EXPECT_EQ(Win().MessageBox(window, "No sound", "title", MB_OKCANCEL), IDOK);
        EXPECT_TRUE(context->hasFocus) << "the window does not know it is in front";
        std::vector<std::pair<WParam, bool>> activations;
        for (const Seen& s : g_seen) {
            if (s.message == WM_ACTIVATE) {
                activations.push_back({s.wParam, s.duringModal});
            }
        }
        // The box kept the activation while it was open and hands it back.
        const std::vector<std::pair<WParam, bool>> expected = {{WA_ACTIVE, false}};
        EXPECT_EQ(activations, expected);
        Msg msg;
        ASSERT_TRUE(Win().PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
        EXPECT_EQ(msg.message, WM_PAINT) << "the window was shown: it is painted";
        // Clears the paint still owed, so that the WM_PAINT of the second round comes from its own
        // SHOWN event.
        Win().ValidateRect(window, nullptr);
    }
}

TEST_F(WinSdlTest, ClosingTheWindowDuringABoxCancelsItAndClosesAfterwards) {
    g_modalIdle.next = [] { WindowEvent(SDL_WINDOWEVENT_CLOSE); };
    EXPECT_EQ(Win().MessageBox(window, "text", "title", MB_OKCANCEL), IDCANCEL);
    EXPECT_TRUE(SdlContextOf(window) != nullptr) << "the window stays while the box is open";
    Msg msg;
    // The close request outlived the box. It ends the box as Cancel, waits in the queue and
    // reaches the window through the ordinary loop.
    ASSERT_EQ(Win().GetMessage(&msg, nullptr, 0, 0), 1);
    EXPECT_EQ(msg.message, WM_CLOSE);
    Win().DispatchMessage(&msg);
    // Dispatching went through TestWndProc to DefWindowProc, which destroyed the window, so its
    // context can no longer be found. WM_DESTROY then posted the quit that the next GetMessage
    // returns as 0.
    EXPECT_EQ(SdlContextOf(window), nullptr);
    EXPECT_EQ(Win().GetMessage(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(WinSdlTest, AfterACloseRequestEveryBoxClosesAtOnceUntilTheWindowHasIt) {
    // The game over opens the name dialog, then the list, then maybe a report:
    // a request to close during the first must not leave the next one waiting
    // for a click. SIGTERM and SIGINT come as SDL's quit event.
    struct Case {
        const char* what;
        std::function<void()> request;
    };
    const Case cases[] = {
        {"the close box", [] { WindowEvent(SDL_WINDOWEVENT_CLOSE); }},
        {"the quit event",
         [] {
             SDL_Event quit{};
             quit.type = SDL_QUIT;
             Push(quit);
         }},
        {"SIGTERM", [] { raise(SIGTERM); }},
        {"SIGINT", [] { raise(SIGINT); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (SdlContextOf(window) == nullptr) {  // the last case closed it
            // The class registered in SetUp still stands, so creating the window is enough. The
            // context and the SDL id belonged to the old window and have to be taken anew.
            window = Win().CreateWindowEx(0, "Tumbaroo", "Tumbaroo v1.0", WS_OVERLAPPEDWINDOW, 50,
                                          50, 640, 480, Win().GetDesktopWindow(), nullptr);
            ASSERT_NE(window, nullptr);
            Win().ShowWindow(window, SW_SHOW);
            context = SdlContextOf(window);
            g_windowId = SDL_GetWindowID(context->window);
        }
        // The request is armed from inside the dialog, so it arrives when the dialog is open and
        // waiting, not before.
        g_input = [&c] { g_modalIdle.next = c.request; };
        // Reset so that the empty name below proves NameProc ran and read an empty edit. A dialog
        // torn down without its procedure would leave "(unset)".
        g_name = "(unset)";
        EXPECT_EQ(RunNameDialog(), IDCANCEL);
        EXPECT_EQ(g_name, "") << "the dialog's own procedure ends it as with Cancel";
        // Nothing answers these: they end by themselves, without waiting.
        g_input = nullptr;
        // Opens a box and checks that it never went idle. The counter is reset first because the
        // dialog before it did wait.
        auto atOnce = [](const std::function<intptr_t()>& open) {
            g_modalIdle.waits = 0;
            const intptr_t result = open();
            EXPECT_EQ(g_modalIdle.waits, 0) << "a box waited for input";
            return result;
        };
        EXPECT_EQ(atOnce([&] { return RunNameDialog(); }), IDCANCEL);
        EXPECT_EQ(atOnce([&] { return Win().MessageBox(window, "report", "", MB_OKCANCEL); }),
                  IDCANCEL);
        // A box with OK alone closes at once too, with the one answer it can give.
        EXPECT_EQ(atOnce([&] { return Win().MessageBox(window, "help", "", MB_OK); }), IDOK);
        // The window gets its WM_CLOSE (once) and closes.
        Msg msg;
        ASSERT_EQ(Win().GetMessage(&msg, nullptr, 0, 0), 1);
        EXPECT_EQ(msg.message, WM_CLOSE);
        Win().DispatchMessage(&msg);
        EXPECT_EQ(SdlContextOf(window), nullptr);
        // The message after WM_CLOSE is the quit, so the request was delivered once, however many
        // boxes it had closed.
        ASSERT_EQ(Win().GetMessage(&msg, nullptr, 0, 0), 0);
        // The old context went with its window. The next case creates a new window and sets this
        // again.
        context = nullptr;
    }
}

// The start-up's waits handle no message, yet end on a close request: the
// window system sees one without handling anything, until the window has its
// WM_CLOSE.
TEST_F(WinSdlTest, ACloseRequestIsSeenWithoutHandlingAnyMessage) {
    // The window ignores each WM_CLOSE, so one window serves all three cases.
    g_keepOpen = true;
    struct Case {
        const char* what;
        std::function<void()> request;
    };
    const Case cases[] = {
        {"the close box", [] { WindowEvent(SDL_WINDOWEVENT_CLOSE); }},
        {"SIGTERM", [] { raise(SIGTERM); }},
        {"SIGINT", [] { raise(SIGINT); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Also checks the case before: its request must not linger once its WM_CLOSE has been
        // handled.
        EXPECT_FALSE(Win().CloseRequested());
        c.request();
        EXPECT_TRUE(Win().CloseRequested());
        EXPECT_TRUE(Win().CloseRequested()) << "looking took the request away";
        // The WM_CLOSE still waits for the window, behind what came before it.
        Msg msg;
        // Takes messages until WM_CLOSE and dispatches those ahead of it, so that none is lost on
        // the way.
        do {
            ASSERT_EQ(Win().GetMessage(&msg, nullptr, 0, 0), 1);
            if (msg.message != WM_CLOSE) {
                Win().DispatchMessage(&msg);
            }
        } while (msg.message != WM_CLOSE);
        Win().DispatchMessage(&msg);
        // The request is over once the WM_CLOSE has been taken and dispatched, even though the
        // window chose to stay open.
        EXPECT_FALSE(Win().CloseRequested());
    }
    g_keepOpen = false;
}

// The window turns the request down first. From then on a box must no longer close by itself, or
// the player could never answer one again.
TEST_F(WinSdlTest, ABoxAfterAnIgnoredCloseRequestWaitsForThePlayerAgain) {
    g_keepOpen = true;
    WindowEvent(SDL_WINDOWEVENT_CLOSE);
    Msg msg;
    ASSERT_EQ(Win().GetMessage(&msg, nullptr, 0, 0), 1);
    ASSERT_EQ(msg.message, WM_CLOSE);
    Win().DispatchMessage(&msg);
    ASSERT_NE(SdlContextOf(window), nullptr);
    // Closed at once the box would answer Cancel; the player's Enter gives OK.
    g_modalIdle.next = [] { Enter(); };
    EXPECT_EQ(Win().MessageBox(window, "report", "title", MB_OKCANCEL), IDOK);
    g_keepOpen = false;
}

TEST_F(WinSdlTest, AMinimiseTheDesktopIgnoresEndsAtTheNextKeyOrClick) {
    // The dummy desktop, like a tiling one, never minimises: no focus change
    // follows the boss key, so the next key or click is the way back.
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.windowID = g_windowId;
    press.button.button = SDL_BUTTON_LEFT;
    press.button.state = SDL_PRESSED;
    SDL_Event space{};
    space.type = SDL_KEYDOWN;
    space.key.windowID = g_windowId;
    space.key.keysym.sym = SDLK_SPACE;
    space.key.keysym.scancode = SDL_SCANCODE_SPACE;
    struct Case {
        const char* what;
        bool lostFocus;  // the desktop did put the window away
        std::vector<SDL_Event> events;
        std::vector<std::pair<uint32_t, WParam>> messages;
        std::vector<std::pair<uint32_t, WParam>> afterwards;  // at one more key
    };
    // The same Space as SDL reports it while the key is held down. Only a fresh press may count as
    // the way back.
    SDL_Event repeat = space;
    repeat.key.repeat = 1;
    const Case cases[] = {
        {"a key", false, {space}, {{WM_ACTIVATE, WA_ACTIVE}}, {}},
        {"a click", false, {press}, {{WM_ACTIVATE, WA_CLICKACTIVE}}, {}},
        {"the boss key held down repeats: no return yet",
         false,
         {repeat},
         {},
         {{WM_ACTIVATE, WA_ACTIVE}}},
        {"minimised after all", true, {space, press}, {{WM_ACTIVATE, WA_INACTIVE}}, {}},
    };
    // A case has two stages: what arrives by the end of its own events, and what one more key
    // brings. After the ignored repeat that key is the return. After a real focus loss no key
    // brings the window back.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        context->hasFocus = true;
        context->mouseExclusive = true;  // the game held the mouse when Space came
        Win().ValidateRect(window, nullptr);
        Win().ShowWindow(window, SW_MINIMIZE);
        if (c.lostFocus) {
            WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
        }
        // The key that asked for it, and one right after it, are no return.
        Push(space);
        std::vector<std::pair<uint32_t, WParam>> early;
        Msg msg;
        // WM_PAINT stays owed until the window is validated, so PeekMessage would return it again
        // and again. Stopping at it is what ends the loop.
        while (Win().PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE) && msg.message != WM_PAINT) {
            early.push_back({msg.message, msg.wParam});
        }
        // Lets the short time pass in which a key after the minimise does not count as a return.
        // The events pushed after it do count.
        SDL_Delay(350);
        for (const SDL_Event& e : c.events) {
            Push(e);
        }
        // Starts from what came early, so a message sent before the delay is compared as well.
        std::vector<std::pair<uint32_t, WParam>> seen = early;
        while (Win().PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE) && msg.message != WM_PAINT) {
            seen.push_back({msg.message, msg.wParam});
        }
        EXPECT_EQ(seen, c.messages);
        // Once: the key after the return is an ordinary one again.
        Push(space);
        std::vector<std::pair<uint32_t, WParam>> after;
        while (Win().PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE) && msg.message != WM_PAINT) {
            after.push_back({msg.message, msg.wParam});
        }
        EXPECT_EQ(after, c.afterwards);
    }
    context->mouseExclusive = false;
}

// Walks through the queue in one long sequence, where each step relies on the one before having
// left it empty.
TEST_F(WinSdlTest, QueueTurnsWindowEventsIntoMessages) {
    Msg msg;
    // Showing the window left a paint owed. Without this the queue would not be empty at the
    // start.
    Win().ValidateRect(window, nullptr);
    EXPECT_FALSE(Win().PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));

    WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    ASSERT_TRUE(Win().PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
    // PM_NOREMOVE only looks, so the same message is found a second time and then once more by
    // GetMessage.
    ASSERT_TRUE(Win().PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));  // still there
    ASSERT_EQ(Win().GetMessage(&msg, nullptr, 0, 0), 1);
    EXPECT_EQ(msg.message, WM_ACTIVATE);
    EXPECT_TRUE(msg.wParam == WA_ACTIVE || msg.wParam == WA_CLICKACTIVE);
    EXPECT_TRUE(context->hasFocus);

    // Button presses are messages only while the mouse is not held.
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.windowID = g_windowId;
    press.button.button = SDL_BUTTON_RIGHT;
    press.button.x = 10;
    press.button.y = 20;
    context->mouseExclusive = true;
    Push(press);
    EXPECT_FALSE(Win().PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
    context->mouseExclusive = false;
    Push(press);
    ASSERT_EQ(Win().GetMessage(&msg, nullptr, 0, 0), 1);
    EXPECT_EQ(msg.message, WM_RBUTTONDOWN);
    // The position is packed with x in the low word and y in the high word: 10 + 20 * 65536 =
    // 1310720 + 10.
    EXPECT_EQ(msg.lParam, MakeLParam(10, 20));

    // A key press is no message: the keyboard is polled.
    Key(SDLK_a, SDL_SCANCODE_A);
    EXPECT_FALSE(Win().PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));

    // Exposed: WM_PAINT until validated.
    WindowEvent(SDL_WINDOWEVENT_EXPOSED);
    ASSERT_EQ(Win().GetMessage(&msg, nullptr, 0, 0), 1);
    EXPECT_EQ(msg.message, WM_PAINT);
    // GetMessage has just returned WM_PAINT, and it is still there: taking it does not settle the
    // paint, only ValidateRect does.
    ASSERT_TRUE(Win().PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_PAINT);
    Win().ValidateRect(window, nullptr);
    EXPECT_FALSE(Win().PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));

    // Closing: WM_CLOSE, DefWindowProc destroys, WM_DESTROY posts the quit.
    WindowEvent(SDL_WINDOWEVENT_CLOSE);
    ASSERT_EQ(Win().GetMessage(&msg, nullptr, 0, 0), 1);
    EXPECT_EQ(msg.message, WM_CLOSE);
    Win().DispatchMessage(&msg);
    EXPECT_EQ(g_seen.back().message, WM_DESTROY);
    EXPECT_EQ(Win().GetMessage(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(WinSdlTest, ActivationTellsAClickAndAHeldMouseSendsNoButtonMessages) {
    // Returns the event instead of pushing it, so that the cases can hold whole sequences.
    auto focus = [](Uint8 which) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = g_windowId;
        e.window.event = which;
        return e;
    };
    auto press = [](Uint8 button) {
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.windowID = g_windowId;
        e.button.button = button;
        e.button.state = SDL_PRESSED;
        e.button.x = 30;
        e.button.y = 40;
        return e;
    };
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = g_windowId;
    motion.motion.xrel = 3;
    // WM_SETCURSOR carries the window's own handle in its wParam.
    const WParam self = reinterpret_cast<WParam>(window);
    using Messages = std::vector<std::pair<uint32_t, WParam>>;
    struct Case {
        const char* what;
        bool held;  // the mouse is used exclusively
        std::vector<SDL_Event> events;
        Messages messages;
    };
    const Case cases[] = {
        {"focus back without a click",
         false,
         {focus(SDL_WINDOWEVENT_FOCUS_GAINED)},
         {{WM_ACTIVATE, WA_ACTIVE}}},
        {"focus back by a left click",
         false,
         {focus(SDL_WINDOWEVENT_FOCUS_GAINED), press(SDL_BUTTON_LEFT)},
         {{WM_ACTIVATE, WA_CLICKACTIVE}, {WM_LBUTTONDOWN, 0x0001}}},
        {"focus back by a right click",
         false,
         {focus(SDL_WINDOWEVENT_FOCUS_GAINED), press(SDL_BUTTON_RIGHT)},
         {{WM_ACTIVATE, WA_CLICKACTIVE}, {WM_RBUTTONDOWN, 0x0002}}},
        {"a click on a held mouse",
         true,
         {focus(SDL_WINDOWEVENT_FOCUS_GAINED), press(SDL_BUTTON_LEFT)},
         {{WM_ACTIVATE, WA_CLICKACTIVE}}},
        {"focus lost", false, {focus(SDL_WINDOWEVENT_FOCUS_LOST)}, {{WM_ACTIVATE, WA_INACTIVE}}},
        {"the middle button is no message", false, {press(SDL_BUTTON_MIDDLE)}, {}},
        {"the free pointer asks for its cursor once",
         false,
         {motion, motion, motion},
         {{WM_SETCURSOR, self}}},
        {"a held pointer asks for none", true, {motion}, {}},
    };
    // The cases share one window and run in order, so the paint and the mouse state are set again
    // for each.
    for (const Case& c : cases) {
        Win().ValidateRect(window, nullptr);
        context->mouseExclusive = c.held;
        // The whole sequence is queued before the first PeekMessage. A focus gain counts as
        // WA_CLICKACTIVE when a press is waiting behind it, which can be seen only if that press
        // is already there.
        for (const SDL_Event& e : c.events) {
            Push(e);
        }
        Messages seen;
        Msg msg;
        while (Win().PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE) && msg.message != WM_PAINT) {
            seen.push_back({msg.message, msg.wParam});
        }
        EXPECT_EQ(seen, c.messages) << c.what;
    }
    context->mouseExclusive = false;
}

// Runs the same trace with output off and on. Standard output must stay empty both times, and
// standard error may have text only when it was asked for.
TEST_F(WinSdlTest, TraceGoesNowhereUnlessAskedForThenOneLineEachToStandardError) {
    for (const bool on : {false, true}) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        SdlSetTraceOutput(on);
        Win().Trace("TumbarooMain.cpp", 234, 0, "Received WM_ACTIVATE msg");
        // Switched off again at once, so that a failing expectation below does not leave tracing
        // on for later tests.
        SdlSetTraceOutput(false);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(err.empty(), !on) << err;
    }
    testing::internal::CaptureStderr();
    SdlSetTraceOutput(true);
    Win().Trace("Input.cpp", 42, 0, "Click detected, but thrown away");
    // The line break inside the text must come out as a space, or one trace would fill two lines.
    // The status is one with a name, which has to appear in the line as well.
    Win().Trace("Sound.cpp", 7, ERR_SND_NODRIVER, "two\nlines");
    SdlSetTraceOutput(false);
    const std::string err = testing::internal::GetCapturedStderr();
    // Keeps the line break with the first line, so the rest starts exactly at the second. With no
    // line break at all, npos + 1 is 0 and first is empty, and the checks on it fail.
    const std::string first = err.substr(0, err.find('\n') + 1);
    const std::string second = err.substr(first.size());
    EXPECT_NE(first.find("Input.cpp(42)"), std::string::npos) << err;
    EXPECT_NE(first.find("Click detected, but thrown away"), std::string::npos) << err;
    EXPECT_NE(second.find("Sound.cpp(7)"), std::string::npos) << err;
    EXPECT_NE(second.find("two lines"), std::string::npos) << err;
    EXPECT_NE(second.find("SOUND_NODRIVER"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
}

TEST_F(WinSdlTest, RegistryDirectoryClockAndErrors) {
    RegKeyHandle key = nullptr;
    ASSERT_EQ(Win().RegOpenKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\DirectX", &key), 0);
    uint8_t value[256] = {};
    // Goes in as the room in the buffer and comes out as the length of the value.
    uint32_t size = 255;
    ASSERT_EQ(Win().RegQueryValueEx(key, "Version", value, &size), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(value), "4.08.01.0810");
    // The version has 12 characters, and the terminator is counted too.
    EXPECT_EQ(size, 13u);
    // 4 bytes cannot hold the 13 of the value, so the call reports that there is more and does not
    // pass a cut value off as whole.
    size = 4;
    EXPECT_EQ(Win().RegQueryValueEx(key, "Version", value, &size),
              static_cast<int32_t>(SYSERR_MORE_DATA));
    EXPECT_EQ(Win().RegQueryValueEx(key, "Other", value, &size),
              static_cast<int32_t>(SYSERR_FILE_NOT_FOUND));
    EXPECT_EQ(Win().RegCloseKey(key), 0);
    EXPECT_EQ(Win().RegOpenKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Other", &key),
              static_cast<int32_t>(SYSERR_FILE_NOT_FOUND));

    char dir[4096];
    char expected[4096];
    ASSERT_NE(getcwd(expected, sizeof expected), nullptr);
    EXPECT_EQ(Win().GetCurrentDirectory(sizeof dir, dir), std::string(expected).size());
    EXPECT_STREQ(dir, expected);
    // When the buffer is too small the result is the size needed, terminator included, where a
    // call that fits returns the length without it. For "/tmp" that is 5 against 4.
    EXPECT_EQ(Win().GetCurrentDirectory(2, dir), std::string(expected).size() + 1);

    const uint32_t before = Win().TimeGetTime();
    Win().Sleep(2);
    // Both are unsigned, so the difference stays right even if the clock wraps round between the
    // two readings.
    EXPECT_GE(Win().TimeGetTime() - before, 2u);

    // Without a procedure there is nothing that could end the dialog. The call refuses with 0 and
    // sets the error instead of opening a box.
    EXPECT_EQ(Win().DialogBoxParam(nullptr, NameTemplate(), nullptr, nullptr, 0), 0);
    EXPECT_EQ(Win().GetLastError(), SYSERR_INVALID_PARAMETER);
    EXPECT_STREQ(Win().ErrorString(static_cast<Status>(SYSERR_RESOURCE_NAME_NOT_FOUND)),
                 "ERROR_RESOURCE_NAME_NOT_FOUND");
    EXPECT_STREQ(Win().ErrorString(ERR_FAIL), "E_FAIL");
}

// File failures carry errno values: they read as the matching system error
// code where there is one, and otherwise as the system's own name and text,
// never as another code that happens to have the same number.
TEST_F(WinSdlTest, FileErrorsReadAsTheirCodeOrTheSystemsOwnText) {
    struct Case {
        int error;
        const char* name;
        const char* description;
    };
    const Case cases[] = {
        {EACCES, "ERROR_ACCESS_DENIED", "Access is denied."},
        {ENOENT, "ERROR_FILE_NOT_FOUND", "The system cannot find the file specified."},
        {ENOTDIR, "ERROR_PATH_NOT_FOUND", "The system cannot find the path specified."},
        {ENOSPC, "ERROR_DISK_FULL", "There is not enough space on the disk."},
        {EROFS, "ERROR_WRITE_PROTECT", "The media is write protected."},
        {EIO, "EIO", "Input/output error"},  // 5, the number of ERROR_ACCESS_DENIED
        {EISDIR, "EISDIR", "Is a directory"},
    };
    for (const Case& c : cases) {
        const Status code = static_cast<Status>(SystemErrorFromErrno(c.error));
        // These codes are not negative, so they count as success when read as a Status.
        // ErrorString still has to name them, and so cannot depend on the failure bit.
        EXPECT_TRUE(Succeeded(code)) << c.name;
        EXPECT_STREQ(Win().ErrorString(code), c.name);
        EXPECT_STREQ(Win().ErrorDescription(code), c.description);
    }
    // No error in errno is no error as a system code either.
    EXPECT_EQ(SystemErrorFromErrno(0), SYSERR_SUCCESS);

    // The working directory removed from under the program.
    char previous[4096];
    // Remembered because the working directory belongs to the whole process. It is restored at the
    // end, or later tests would run in a directory that no longer exists.
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    std::string gone = (std::filesystem::temp_directory_path() / "tumbaroo-cwd-XXXXXX").string();
    // mkdtemp writes the real name over the six X's in place, so gone is the directory's name from
    // here on.
    ASSERT_NE(mkdtemp(gone.data()), nullptr);
    ASSERT_EQ(chdir(gone.c_str()), 0);
    // The directory is empty and may be removed while the process is still in it. After that
    // getcwd fails with ENOENT, which reads as SYSERR_FILE_NOT_FOUND.
    ASSERT_EQ(rmdir(gone.c_str()), 0);
    char dir[256];
    // A return of 0 marks the failure. It cannot be mistaken for a length, since a path has at
    // least one character.
    EXPECT_EQ(Win().GetCurrentDirectory(sizeof dir, dir), 0u);
    EXPECT_EQ(Win().GetLastError(), SYSERR_FILE_NOT_FOUND);
    ASSERT_EQ(chdir(previous), 0);
}

}  // namespace
