// The error reporter: the box's exact text and title, OK and Cancel, silent
// reports, the state dump and the trace channel.
#include <gtest/gtest.h>

#include <string>

#include "double/WindowDouble.h"
#include "game/GameState.h"
#include "platform/Status.h"
#include "report/ErrorReport.h"
#include "shell/TumbarooMain.h"
#include "support/game_globals.h"

namespace {

// Every test gets a fresh window double, which records message boxes and traces instead of showing
// them, so a test reads back what the reporter sent.
class ErrorReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        win_ = &InstallWindowDouble();
        ResetGameGlobals();
        // Set after the reset so that it stays. The silent-report and state-dump tests compare
        // against it, and the dump test also needs the reset to leave g_lastState at STATE_GNONE.
        g_gameState = STATE_RUNNING;
    }
    // The Cancel test ends with g_quit true, and later tests in this process must not inherit
    // that.
    void TearDown() override { ResetGameGlobals(); }

    WindowDouble* win_ = nullptr;
};

// The line number comes in as text, so the caller does the formatting. No break follows the label:
// the box text ends with it.
std::string ExpectedText(const char* file, const std::string& line, const char* name,
                         const char* description, const char* label) {
    return std::string("Tumbaroo has experienced a potentially nasty error condition.\n") +
           "Detailed information follows - please let us know about this problem!\n\n" +
           "Press OK to try to continue playing, or CANCEL to exit.\n\n" + "Error Details:\n" +
           "  Filename: " + file + "\n" + "  Line Num: " + line + "\n" + "  Error: " + name + "\n" +
           "  Error Desc: " + description + "\n" + "  Extra Info: " + label;
}

TEST_F(ErrorReportTest, ShownReportComposesTheWholeText) {
    struct Case {
        const char* file;
        int line;
        Status result;
        const char* label;
    };
    // The edges are a result of 0, a six-digit line, a negative line and an empty label, which
    // leaves the text ending in the space after "Extra Info:".
    const Case cases[] = {
        {"SpriteImg", 214, ERR_INVALIDCALL, "SetTexture(SEESAW)"},
        {"TumbarooMain", 7, 0, "RegQueryValueEx() for DirectX version"},
        {"ClownObj", 100000, ERR_FILENOTFOUND, "CreateTextureFromFileEx(Death01.tga)"},
        {"Input", -3, ERR_INPUTLOST, ""},
    };
    for (const Case& c : cases) {
        // The double keeps its records between cases. Without this the second case would find two
        // boxes, and index 0 would be the first case's.
        win_->messageBoxes.clear();
        ReportError(c.file, c.line, c.result, c.label, true);
        ASSERT_EQ(win_->messageBoxes.size(), 1u) << c.label;
        const MessageBoxRecord& box = win_->messageBoxes[0];
        // The error texts are whatever the platform gives for the code, 0 included.
        const std::string name = win_->ErrorString(c.result);
        // Name and description come from the same double the reporter asks, so this checks where
        // they stand in the text, not their wording.
        const std::string description = win_->ErrorDescription(c.result);
        EXPECT_EQ(box.text, ExpectedText(c.file, std::to_string(c.line), name.c_str(),
                                         description.c_str(), c.label));
        EXPECT_EQ(box.title, "Tumbaroo encountered an error!");
        EXPECT_EQ(box.style, 0x11u);
        EXPECT_EQ(box.owner, g_hWnd);
        EXPECT_FALSE(g_quit);  // OK goes on
    }
}

TEST_F(ErrorReportTest, ExtraInfoIsTheLastLineWithoutABreak) {
    ReportError("SpriteImg", 12, ERR_FAIL, "Lock(Sprite)", true);
    ASSERT_EQ(win_->messageBoxes.size(), 1u);
    const std::string& text = win_->messageBoxes[0].text;
    // The label holds no break of its own, so everything after the last one is the whole final
    // line.
    const std::size_t lastBreak = text.rfind('\n');
    EXPECT_EQ(text.substr(lastBreak + 1), "  Extra Info: Lock(Sprite)");
    // The breaks on both sides prove the number has a line to itself; 123 would not match.
    EXPECT_NE(text.find("\n  Line Num: 12\n"), std::string::npos);
}

TEST_F(ErrorReportTest, CancelEndsTheGameAndSilencesLaterReports) {
    // The answer must be scripted first, because ReportError gets it from the box before it
    // returns.
    win_->ScriptMessageBox(IDCANCEL);
    ReportError("SpriteImg", 1, ERR_FAIL, "DrawPrimitive(RBALL3)", true);
    EXPECT_TRUE(g_quit);
    ReportError("SpriteImg", 2, ERR_FAIL, "DrawPrimitive(RBALL4)", true);
    // Both ways of reporting must stay quiet after a Cancel, so the count remains at the first
    // box.
    ReportErrorFormat("SpriteImg", 3, ERR_FAIL, true, "DrawPrimitive(RBALL%d)", 5);
    EXPECT_EQ(win_->messageBoxes.size(), 1u);
    EXPECT_TRUE(g_quit);
}

TEST_F(ErrorReportTest, OkLeavesLaterReportsShown) {
    win_->ScriptMessageBox(IDOK);
    ReportError("ClownObj", 1, ERR_FAIL, "first", true);
    ReportError("ClownObj", 2, ERR_FAIL, "second", true);
    EXPECT_EQ(win_->messageBoxes.size(), 2u);
    EXPECT_FALSE(g_quit);
}

TEST_F(ErrorReportTest, SilentReportShowsNothingAndChangesNothing) {
    // The final false makes a report silent; the formatted form takes the flag before its format
    // string.
    ReportError("Input", 10, ERR_FAIL, "Acquire(MOUSE)", false);
    ReportErrorFormat("Input", 11, ERR_FAIL, false, "Q hit %d", 1);
    EXPECT_TRUE(win_->messageBoxes.empty());
    EXPECT_FALSE(g_quit);
    EXPECT_EQ(g_gameState, STATE_RUNNING);
}

TEST_F(ErrorReportTest, FormattedLabelIsComposedIntoTheText) {
    ReportErrorFormat("BalloonRows", 40, ERR_INVALIDCALL, true, "DrawPrimitive(RBALL%d)", 7);
    ASSERT_EQ(win_->messageBoxes.size(), 1u);
    const std::string& text = win_->messageBoxes[0].text;
    EXPECT_EQ(text.substr(text.rfind('\n') + 1), "  Extra Info: DrawPrimitive(RBALL7)");
}

TEST_F(ErrorReportTest, StateDumpNamesBothStatesAndIsSilent) {
    EXPECT_EQ(StateDumpText(), "State:STATE_RUNNING LastState:STATE_GNONE");
    g_gameState = STATE_PAUSED;
    g_lastState = STATE_RUNNING;
    EXPECT_EQ(StateDumpText(), "State:STATE_PAUSED LastState:STATE_RUNNING");
    // 42 is no state, so the dump must fall back to the unknown name rather than read past the
    // known ones.
    g_lastState = 42;
    EXPECT_EQ(StateDumpText(), "State:STATE_PAUSED LastState:WHO_KNOWS|?");
    g_lastState = STATE_RUNNING;
    DumpStates();
    EXPECT_TRUE(win_->messageBoxes.empty());
    EXPECT_EQ(g_gameState, STATE_PAUSED);
    EXPECT_EQ(g_lastState, STATE_RUNNING);
}

TEST_F(ErrorReportTest, TraceGoesToTheTraceChannelOnly) {
    Trace("TumbarooMain", 77, "Received WM_PAINT msg");
    ASSERT_EQ(win_->traces.size(), 1u);
    EXPECT_EQ(win_->traces[0].file, "TumbarooMain");
    EXPECT_EQ(win_->traces[0].line, 77);
    // Trace takes no result code, and its record carries 0.
    EXPECT_EQ(win_->traces[0].code, 0);
    EXPECT_EQ(win_->traces[0].text, "Received WM_PAINT msg");
    EXPECT_TRUE(win_->messageBoxes.empty());
}

// The macros below are given no file name; they pick up this constant by its name, so it must be
// in scope where they are used.
constexpr const char* kSourceName = "ErrorReportTest";

TEST_F(ErrorReportTest, ConvenienceFormsPassTheCallersNameAndLine) {
    // REPORT_ERROR must stay on the very next line, or the expected number is wrong.
    const int line = __LINE__ + 1;
    REPORT_ERROR(ERR_OUTOFMEMORY, "CreateVertexBuffer(Sprite)");
    REPORT_SILENT(ERR_FAIL, "About to ReinitMouse");
    // Two reports were made, but the silent one adds no box.
    ASSERT_EQ(win_->messageBoxes.size(), 1u);
    const std::string& text = win_->messageBoxes[0].text;
    EXPECT_NE(text.find("  Filename: ErrorReportTest\n  Line Num: " + std::to_string(line) + "\n"),
              std::string::npos);
    TRACE("Click detected, but thrown away");
    ASSERT_EQ(win_->traces.size(), 1u);
    EXPECT_EQ(win_->traces[0].file, "ErrorReportTest");
}

TEST(StateNames, EveryStateHasItsNameAndOthersAreUnknown) {
    // The position is the state's value: names[2] must be state 2. A new state needs its name here
    // and a higher bound in the loop and the last check.
    const char* names[] = {"STATE_BEGIN",       "STATE_RUNNING",    "STATE_PAUSED",
                           "STATE_CLOWNDEATH",  "STATE_GAMEOVER",   "STATE_MENU",
                           "STATE_SPLASH",      "STATE_SPLASHLOGO", "STATE_INACTIVE",
                           "STATE_GAMEOVERING", "STATE_EXTWINDOW",  "STATE_GNONE"};
    for (int state = 0; state < 12; ++state) {
        EXPECT_STREQ(StateName(state), names[state]);
    }
    // -1 and 12 lie just outside the valid range 0 to 11.
    EXPECT_STREQ(StateName(-1), "WHO_KNOWS|?");
    EXPECT_STREQ(StateName(12), "WHO_KNOWS|?");
}

}  // namespace
