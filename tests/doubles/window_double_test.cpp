// The window system's test double: what game tests rely on it for.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "WindowDouble.h"

namespace {

// Global because the window procedure is a plain function that cannot reach the fixture; SetUp
// empties it for each test.
std::vector<Msg> g_seen;

// Records each message before acting on it. Exit code 7 is what the queue test later finds in
// WM_QUIT. WM_ACTIVATE stops here, and the rest goes to DefWindowProc, which destroys the window
// on WM_CLOSE and so brings WM_DESTROY back into this procedure.
LResult RecordingProc(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    Msg msg;
    msg.window = window;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    g_seen.push_back(msg);
    if (message == WM_DESTROY) {
        Win().PostQuitMessage(7);
        return 0;
    }
    if (message == WM_ACTIVATE) {
        return 0;
    }
    return Win().DefWindowProc(window, message, wParam, lParam);
}

// A name-entry dialog procedure: limits the edit, reads it back on OK/Cancel.
int g_limit = 0;
// Room for 29 bytes and the terminator, which is what cuts a 40-letter name to 29.
char g_name[30];
// Returns 1 for what it handled and 0 otherwise. OK and Cancel share one path: both store the
// name, and the button's id becomes the dialog's result. A g_limit of 0 sends no limit at all,
// leaving only the read buffer to shorten the text.
intptr_t NameProc(WindowHandle dialog, uint32_t message, WParam wParam, LParam) {
    if (message == WM_INITDIALOG) {
        Win().SetDlgItemText(dialog, 1004, "Second Place!");
        if (g_limit > 0) {
            Win().SendDlgItemMessage(dialog, 1000, EM_LIMITTEXT, static_cast<WParam>(g_limit), 0);
        }
        return 1;
    }
    if (message == WM_COMMAND && (LoWord(wParam) == IDOK || LoWord(wParam) == IDCANCEL)) {
        Win().GetDlgItemText(dialog, 1000, g_name, sizeof g_name);
        Win().EndDialog(dialog, LoWord(wParam));
        return 1;
    }
    return 0;
}

// Ids 1000 and 1004 must match those in NameProc. The static's placeholder text is replaced during
// WM_INITDIALOG.
DialogTemplate NameTemplate() {
    DialogTemplate t;
    t.id = 101;
    t.title = "New High Score";
    t.controls = {{DLGCTL_DEFPUSHBUTTON, IDOK, 65, 97, 50, 14, "OK", WS_TABSTOP},
                  {DLGCTL_EDIT, 1000, 99, 68, 66, 14, "", WS_BORDER | WS_TABSTOP},
                  {DLGCTL_STATIC, 1004, 41, 50, 119, 8, "XXXth place", SS_RIGHT}};
    return t;
}

class WinDoubleTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_seen.clear();
        g_limit = 0;
        // Fills the buffer with non-zero bytes, so an expected name can only come from what
        // GetDlgItemText copied.
        std::memset(g_name, 'x', sizeof g_name);
        win = &InstallWindowDouble();
        WindowClassDesc desc;
        desc.proc = RecordingProc;
        desc.className = "Tumbaroo";
        ASSERT_NE(win->RegisterClassEx(desc), 0);
        // Creating the window leaves g_seen empty, and the tests below rely on that when they
        // count messages.
        window = win->CreateWindowEx(0, "Tumbaroo", "Tumbaroo v1.0", WS_OVERLAPPEDWINDOW, 50, 50,
                                     640, 480, win->GetDesktopWindow(), win->module());
        ASSERT_NE(window, nullptr);
    }
    WindowDouble* win = nullptr;
    WindowHandle window = nullptr;
};

TEST_F(WinDoubleTest, DialogTypingRespectsEditLimitAndReadBuffer) {
    struct Case {
        std::string typed;
        int limit;
        int button;
        std::string stored;
    };
    const std::string forty(40, 'a');
    const Case cases[] = {
        {"Alice", 0, IDOK, "Alice"},
        {forty, 0, IDOK, std::string(29, 'a')},       // the 30-byte buffer keeps 29
        {"Bartholomew", 4, IDCANCEL, "Bart"},         // the edit's own limit
        {"\xc3\xa9t\xc3\xa9", 2, IDOK, "\xc3\xa9t"},  // limits count characters
    };
    // Two limits apply in turn: the edit counts characters, then the read buffer counts bytes. In
    // the last case the limit of 2 keeps an accented letter and a t, which is 3 bytes of UTF-8.
    for (const Case& c : cases) {
        g_limit = c.limit;
        win->ScriptDialog({.typed = c.typed, .button = c.button});
        intptr_t result = win->DialogBoxParam(win->module(), NameTemplate(), window, NameProc, 0);
        EXPECT_EQ(result, c.button) << c.typed;
        EXPECT_EQ(std::string(g_name), c.stored) << c.typed;
    }
    ASSERT_EQ(win->dialogs.size(), 4u);
    const DialogRecord& first = win->dialogs[0];
    EXPECT_EQ(first.templateId, 101);
    ASSERT_EQ(first.setTexts.size(), 1u);
    EXPECT_EQ(first.setTexts[0].id, 1004);
    EXPECT_EQ(first.finalTexts.at(1004), "Second Place!");
    // The record holds what the edit accepted, not what was scripted: 4 letters of "Bartholomew".
    EXPECT_EQ(win->dialogs[2].typedIntoEdit, "Bart");
    EXPECT_TRUE(first.endedByProc);
}

TEST_F(WinDoubleTest, DialogThatIsNotCreatedOrNeverEnds) {
    // A dialog that cannot be created returns 0 and leaves the scripted error in GetLastError.
    win->ScriptDialog({.failCreate = true, .createError = 1812});
    EXPECT_EQ(win->DialogBoxParam(win->module(), NameTemplate(), window, NameProc, 0), 0);
    EXPECT_EQ(win->GetLastError(), 1812u);

    auto ignoring = [](WindowHandle, uint32_t, WParam, LParam) -> intptr_t { return 0; };
    // The script above is used up, so this dialog gets the default answer, a click on OK. The
    // procedure ignores it and never calls EndDialog, which gives -1 instead of hanging the test.
    EXPECT_EQ(win->DialogBoxParam(win->module(), NameTemplate(), window, ignoring, 0), -1);
    EXPECT_FALSE(win->dialogs.back().endedByProc);
    EXPECT_EQ(win->dialogs.back().commands.at(0), MakeWParam(IDOK, BN_CLICKED));
}

TEST_F(WinDoubleTest, MessageBoxAnswersAndActivation) {
    // Scripts are used in order, one per box. The second Cancel meets a box with only an OK
    // button, so IDOK comes back.
    win->ScriptMessageBox(IDCANCEL);
    win->ScriptMessageBox(IDCANCEL);
    MessageBoxScript withFocusLoss;
    withFocusLoss.whileOpen = {Msg{nullptr, WM_ACTIVATE, WA_INACTIVE, 0, 0}};
    win->ScriptMessageBox(withFocusLoss);

    EXPECT_EQ(win->MessageBox(window, "text", "title", MB_OKCANCEL | MB_ICONHAND), IDCANCEL);
    EXPECT_EQ(win->MessageBox(window, "help", "Help", MB_OK), IDOK);  // no Cancel button
    EXPECT_EQ(win->MessageBox(window, "x", "y", MB_OK), IDOK);
    EXPECT_EQ(win->MessageBox(window, "z", "w", MB_OK), IDOK);  // unscripted

    ASSERT_EQ(win->messageBoxes.size(), 4u);
    EXPECT_EQ(win->messageBoxes[0].style, 0x11u);
    EXPECT_EQ(win->messageBoxes[1].text, "help");
    // Each box takes the activation from its owner while open; the third also
    // delivered a focus loss to the window procedure while open.
    std::vector<WParam> activations;
    for (const Msg& m : g_seen) {
        ASSERT_EQ(m.message, WM_ACTIVATE);
        activations.push_back(m.wParam);
    }
    // By box: 0, 1, then 0, 1, then 0, 0, 1 with the scripted loss in the middle, then 0, 1.
    EXPECT_EQ(activations, (std::vector<WParam>{0, 1, 0, 1, 0, 0, 1, 0, 1}));

    // Error 5 for one call: that box returns 0, and the next one works again.
    win->Fail("MessageBox", 5, 1);
    EXPECT_EQ(win->MessageBox(window, "a", "b", MB_OK), 0);
    EXPECT_EQ(win->MessageBox(window, "a", "b", MB_OK), IDOK);
}

TEST_F(WinDoubleTest, QueuePeekGetAndQuit) {
    Msg msg;
    EXPECT_FALSE(win->PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
    win->PostMessage(window, WM_PAINT, 0, 0);
    win->PostMessage(window, WM_CLOSE, 0, 0);
    ASSERT_TRUE(win->PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
    // Peeking with PM_NOREMOVE leaves the message in place, so the second peek and the following
    // GetMessage all see the same WM_PAINT.
    ASSERT_TRUE(win->PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_PAINT);
    EXPECT_EQ(win->GetMessage(&msg, nullptr, 0, 0), 1);
    EXPECT_EQ(msg.message, WM_PAINT);
    win->DispatchMessage(&msg);
    EXPECT_EQ(win->GetMessage(&msg, nullptr, 0, 0), 1);
    win->DispatchMessage(&msg);  // WM_CLOSE -> DefWindowProc destroys -> WM_DESTROY -> quit
    EXPECT_FALSE(win->IsWindow(window));
    ASSERT_TRUE(win->PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
    // GetMessage returns 0 for WM_QUIT, which is what ends a message loop, but still fills in the
    // message with the exit code.
    EXPECT_EQ(win->GetMessage(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 7u);
    // The procedure saw WM_PAINT, WM_CLOSE and WM_DESTROY. WM_QUIT belongs to the queue and never
    // reaches it.
    ASSERT_EQ(g_seen.size(), 3u);
    EXPECT_EQ(g_seen[2].message, WM_DESTROY);
}

TEST_F(WinDoubleTest, RectsClockDirectoryAndRegistry) {
    Rect w, c;
    ASSERT_TRUE(win->GetWindowRect(window, &w));
    ASSERT_TRUE(win->GetClientRect(window, &c));
    // The client rectangle starts at 0, so its right edge is its width. If the frame took 8
    // pixels, a window from 50 to 690 would have a client width of 632, and 690 - 632 + 640 = 698
    // makes the client exactly 640 wide.
    const int right = w.right - c.right + 640;
    const int bottom = w.bottom - c.bottom + 480;
    ASSERT_TRUE(win->MoveWindow(window, w.left, w.top, right - w.left, bottom - w.top, true));
    ASSERT_TRUE(win->GetClientRect(window, &c));
    EXPECT_EQ(c.right, 640);
    EXPECT_EQ(c.bottom, 480);

    win->SetTime(0xFFFFFFF0u);
    win->Sleep(100);
    // The clock is 32 bits wide: 0xFFFFFFF0 + 0x64 passes the top and leaves 0x54.
    EXPECT_EQ(win->TimeGetTime(), 0x54u);  // wrapped

    win->currentDirectory = "/games/tumbaroo";
    char small[4];
    // The path has 15 characters. A buffer that is too small returns the size needed with the
    // terminator, 16, while success returns the length without it.
    EXPECT_EQ(win->GetCurrentDirectory(sizeof small, small), 16u);
    char dir[256];
    EXPECT_EQ(win->GetCurrentDirectory(sizeof dir, dir), 15u);
    EXPECT_STREQ(dir, "/games/tumbaroo");

    RegKeyHandle key = nullptr;
    ASSERT_EQ(win->RegOpenKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\DirectX", &key), 0);
    uint8_t value[256] = {};
    // One less than the zeroed array, so the text stays terminated whatever is copied. The query
    // also writes the length back here, hence the reset before the next use.
    uint32_t size = 255;
    ASSERT_EQ(win->RegQueryValueEx(key, "Version", value, &size), 0);
    EXPECT_STREQ(reinterpret_cast<char*>(value), "4.08.01.0810");
    EXPECT_EQ(win->RegCloseKey(key), 0);

    win->SetRegistryValue("SOFTWARE\\Microsoft\\DirectX", "Version", "4.07.00.0700");
    // Denies one query only, so the same call succeeds when repeated and returns the newly set
    // version.
    win->Fail("RegQueryValueEx", SYSERR_ACCESS_DENIED, 1);
    ASSERT_EQ(win->RegOpenKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\DirectX", &key), 0);
    size = 255;
    EXPECT_EQ(win->RegQueryValueEx(key, "Version", value, &size), 5);
    EXPECT_EQ(win->RegQueryValueEx(key, "Version", value, &size), 0);
    EXPECT_STREQ(reinterpret_cast<char*>(value), "4.07.00.0700");
    win->RemoveRegistryKey("SOFTWARE\\Microsoft\\DirectX");
    EXPECT_EQ(win->RegOpenKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\DirectX", &key),
              static_cast<int32_t>(SYSERR_FILE_NOT_FOUND));
}

}  // namespace
