// The two dialog templates, control by control. Positions and sizes are in
// dialog units of the templates' font.
#include "resources/Resources.h"

#include <string>
#include <utility>

namespace {

// Both templates share this style: a captioned popup with a system menu and a modal frame.
constexpr uint32_t kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr const char* kDialogFont = "MS Sans Serif";

// The arguments are positional, with x, y, width and height as neighbouring ints, so a swapped
// pair still compiles. The text is taken by value and moved in, which lets literals and built
// strings share one signature.
DialogControl Control(DialogControlKind kind, int id, int x, int y, int width, int height,
                      std::string text, uint32_t style) {
    DialogControl control;
    control.kind = kind;
    control.id = id;
    control.x = x;
    control.y = y;
    control.width = width;
    control.height = height;
    control.text = std::move(text);
    control.style = style;
    return control;
}

// The points and place lines both end at x = 160 (42 + 118 and 41 + 119), so their right-aligned
// texts line up; keep that sum when moving either.
DialogTemplate BuildNewHighScore() {
    DialogTemplate dialog;
    dialog.id = IDD_NEWHIGHSCORE;
    dialog.title = "New High Score";
    dialog.width = 186;
    dialog.height = 126;
    dialog.fontName = kDialogFont;
    dialog.fontPoints = 8;
    dialog.style = kDialogStyle;
    dialog.controls = {
        // The name field comes first, so it has the keyboard focus when the
        // dialog opens; Enter in it presses the default button.
        Control(DLGCTL_EDIT, IDC_NAME_EDIT, 99, 68, 66, 14, "",
                WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL),
        Control(DLGCTL_DEFPUSHBUTTON, IDOK, 65, 97, 50, 14, "OK", WS_TABSTOP),
        Control(DLGCTL_STATIC, IDC_CONGRATS_TEXT, 25, 11, 137, 8,
                "Congratulations, you got a new high score!!", SS_LEFT),
        Control(DLGCTL_STATIC, IDC_STATIC, 17, 74, 77, 8, "Please enter your name:", SS_LEFT),
        Control(DLGCTL_STATIC, IDC_POINTS_TEXT, 42, 35, 118, 8, "XXXXX points", SS_RIGHT),
        Control(DLGCTL_STATIC, IDC_PLACE_TEXT, 41, 50, 119, 8, "XXXth place", SS_RIGHT),
    };
    return dialog;
}

// Places 1 to 10 fill the left half and 11 to 20 the right, the same split at which the identifier
// functions change formula. Identifiers are unique only within one dialog: the name of place 1 has
// 1002, which is also IDC_POINTS_TEXT in the other template.
DialogTemplate BuildHighScoreList() {
    DialogTemplate dialog;
    dialog.id = IDD_HIGHSCORELIST;
    dialog.title = "High Scores List";
    dialog.width = 368;
    dialog.height = 225;
    dialog.fontName = kDialogFont;
    dialog.fontPoints = 8;
    dialog.style = kDialogStyle;
    auto& c = dialog.controls;
    c.push_back(Control(DLGCTL_DEFPUSHBUTTON, IDOK, 311, 204, 50, 14, "OK", WS_TABSTOP));
    c.push_back(Control(DLGCTL_STATIC, IDC_STATIC, 14, 13, 42, 8, "High Scores:", SS_LEFT));
    for (int place = 1; place <= 10; ++place) {
        // Rows are 15 units apart: place 1 is at y = 30 and place 10 at 165.
        const int y = 30 + 15 * (place - 1);
        c.push_back(Control(DLGCTL_STATIC, HighScoreNameId(place), 30, y, 73, 8,
                            "Name" + std::to_string(place), SS_LEFTNOWORDWRAP));
    }
    for (int place = 1; place <= 10; ++place) {
        const int y = 30 + 15 * (place - 1);
        // The sixth score sits a little further right, in a narrower box.
        const int x = place == 6 ? 120 : 115;
        // Both variants end at x = 166 (120 + 46 and 115 + 51), so the right-aligned sixth score
        // still lines up with the others.
        const int width = place == 6 ? 46 : 51;
        c.push_back(Control(DLGCTL_STATIC, HighScoreScoreId(place), x, y, width, 8,
                            "Score" + std::to_string(place), SS_RIGHT));
    }
    // An untitled group box 5 units wide serves as a vertical divider between the halves; it spans
    // y = 20 to 177, past the last row's end at 173.
    c.push_back(Control(DLGCTL_GROUPBOX, IDC_STATIC, 183, 20, 5, 157, "", 0));
    for (int place = 11; place <= 20; ++place) {
        // Counting restarts at 11, so place 11 is level with place 1.
        const int y = 30 + 15 * (place - 11);
        c.push_back(Control(DLGCTL_STATIC, HighScoreNameId(place), 210, y, 73, 8,
                            "Name" + std::to_string(place), SS_LEFTNOWORDWRAP));
        c.push_back(Control(DLGCTL_STATIC, HighScoreScoreId(place), 300, y, 48, 8,
                            "Score" + std::to_string(place), SS_RIGHT));
    }
    c.push_back(Control(DLGCTL_STATIC, IDC_STATIC, 75, 197, 216, 11,
                        "(Press F2 or click a mouse-button to play again!)", SS_CENTER));
    return dialog;
}

}  // namespace

// The local static lives until the program ends, so callers may keep the reference; it is const
// because all callers share the one object.
const DialogTemplate& NewHighScoreTemplate() {
    static const DialogTemplate dialog = BuildNewHighScore();
    return dialog;
}

const DialogTemplate& HighScoreListTemplate() {
    static const DialogTemplate dialog = BuildHighScoreList();
    return dialog;
}
