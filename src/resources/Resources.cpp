// The dialog templates, control by control. Positions and sizes are in
// dialog units of the templates' font.
#include "resources/Resources.h"

#include <string>
#include <utility>

namespace {

// Describes the game's three dialogs (name entry, high-score list, options) as data: each builder
// fills in a DialogTemplate and its list of controls through the Control helper. The accessors at
// the end build each template on first use and then hand out the same constant object. The order
// of the controls matters as well as their positions, because keyboard focus and Tab follow it.
constexpr uint32_t kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
// Shared by all three templates, each at 8 points. Dialog units are measured from the font, so
// another face or size would rescale every position and width below.
constexpr const char* kDialogFont = "MS Sans Serif";

// Packs one row of a layout table into a control. The text is taken by value and moved in, so
// literals and composed strings such as "Name7" both work. Group boxes pass a style of 0.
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

DialogTemplate BuildNewHighScore() {
    DialogTemplate dialog;
    dialog.id = IDD_NEWHIGHSCORE;
    dialog.title = "New High Score";
    dialog.width = 186;
    dialog.height = 126;
    dialog.fontName = kDialogFont;
    dialog.fontPoints = 8;
    dialog.style = kDialogStyle;
    // The points and place lines are right-aligned and share a right edge at x 160 (42 + 118 and
    // 41 + 119), so keep those sums equal when moving either one.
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

// Lays out twenty places in two columns of ten, with names and scores as separate controls. Each
// gets its id from its place number, while the fixed labels share IDC_STATIC and cannot be told
// apart by id. The OK button is the only tab stop.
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
        // Rows are 15 units apart: place 1 is at y 30 and place 10 at 30 + 15 * 9 = 165, ending at
        // 173 with its height of 8.
        const int y = 30 + 15 * (place - 1);
        c.push_back(Control(DLGCTL_STATIC, HighScoreNameId(place), 30, y, 73, 8,
                            "Name" + std::to_string(place), SS_LEFTNOWORDWRAP));
    }
    for (int place = 1; place <= 10; ++place) {
        const int y = 30 + 15 * (place - 1);
        // The sixth score sits a little further right, in a narrower box.
        const int x = place == 6 ? 120 : 115;
        // Both shapes end at x 166 (115 + 51 and 120 + 46), so the right-aligned scores still line
        // up; a change to x needs the opposite change to the width.
        const int width = place == 6 ? 46 : 51;
        c.push_back(Control(DLGCTL_STATIC, HighScoreScoreId(place), x, y, width, 8,
                            "Score" + std::to_string(place), SS_RIGHT));
    }
    // A group box only 5 units wide and without a title serves as the dividing line between the
    // columns. It runs from y 20 to 177, past the last row's end at 173.
    c.push_back(Control(DLGCTL_GROUPBOX, IDC_STATIC, 183, 20, 5, 157, "", 0));
    for (int place = 11; place <= 20; ++place) {
        // Counting restarts at 11, so place 11 stands level with place 1 at y 30 and place 20
        // level with place 10 at y 165.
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

// Three group boxes stand side by side over the full-width key table, with 6 units between them
// and at both edges: 6 to 156, 162 to 272 and 278 to 398 in a width of 404. Widening one means
// shifting its neighbours and the controls inside them.
DialogTemplate BuildOptions() {
    DialogTemplate dialog;
    dialog.id = IDD_OPTIONS;
    dialog.title = "Options";
    dialog.width = 404;
    dialog.height = 264;
    dialog.fontName = kDialogFont;
    dialog.fontPoints = 8;
    dialog.style = kDialogStyle;
    constexpr uint32_t kTab = WS_TABSTOP;
    // Only the first nine controls are tab stops, ending with OK and Cancel; frames, labels and
    // key columns are passed over. Each of the four key columns is a single tall text control, so
    // its rows line up with its neighbours' only if all four texts break their lines alike. They
    // run from y 96 to 238, inside the group box that ends at 242.
    dialog.controls = {
        // The settings first, in the order Tab goes through them.
        Control(DLGCTL_CHECKBOX, IDC_OPT_FULLSCREEN, 14, 16, 130, 10, "Fullscreen", kTab),
        Control(DLGCTL_CHOICE, IDC_OPT_SCALING, 54, 30, 94, 12, "", kTab),
        Control(DLGCTL_CHOICE, IDC_OPT_SIZE, 54, 48, 94, 12, "", kTab),
        Control(DLGCTL_CHOICE, IDC_OPT_FRAMES, 170, 30, 94, 12, "", kTab),
        Control(DLGCTL_CHECKBOX, IDC_OPT_MUSIC, 286, 16, 104, 10, "Music", kTab),
        Control(DLGCTL_CHECKBOX, IDC_OPT_EFFECTS, 286, 30, 104, 10, "Sound effects", kTab),
        Control(DLGCTL_CHOICE, IDC_OPT_VOLUME, 322, 48, 68, 12, "", kTab),
        Control(DLGCTL_DEFPUSHBUTTON, IDOK, 288, 246, 50, 14, "OK", kTab),
        Control(DLGCTL_PUSHBUTTON, IDCANCEL, 344, 246, 50, 14, "Cancel", kTab),
        Control(DLGCTL_GROUPBOX, IDC_STATIC, 6, 4, 150, 66, "Window", 0),
        Control(DLGCTL_STATIC, IDC_STATIC, 14, 32, 38, 8, "Scaling", SS_LEFT),
        Control(DLGCTL_STATIC, IDC_STATIC, 14, 50, 38, 8, "Size", SS_LEFT),
        Control(DLGCTL_GROUPBOX, IDC_STATIC, 162, 4, 110, 66, "Frames", 0),
        Control(DLGCTL_STATIC, IDC_STATIC, 170, 16, 94, 8, "Draw a frame", SS_LEFT),
        Control(DLGCTL_GROUPBOX, IDC_STATIC, 278, 4, 120, 66, "Sound", 0),
        Control(DLGCTL_STATIC, IDC_STATIC, 286, 50, 34, 8, "Volume", SS_LEFT),
        Control(DLGCTL_GROUPBOX, IDC_STATIC, 6, 74, 392, 168, "Keys", 0),
        Control(DLGCTL_STATIC, IDC_STATIC, 146, 84, 62, 8, "Mouse", SS_LEFT),
        Control(DLGCTL_STATIC, IDC_STATIC, 212, 84, 92, 8, "Keyboard", SS_LEFT),
        Control(DLGCTL_STATIC, IDC_STATIC, 308, 84, 84, 8, "Gamepad", SS_LEFT),
        Control(DLGCTL_STATIC, IDC_OPT_KEYS_WHAT, 14, 96, 128, 142, "", SS_LEFT),
        Control(DLGCTL_STATIC, IDC_OPT_KEYS_MOUSE, 146, 96, 62, 142, "", SS_LEFT),
        Control(DLGCTL_STATIC, IDC_OPT_KEYS_KEYBOARD, 212, 96, 92, 142, "", SS_LEFT),
        Control(DLGCTL_STATIC, IDC_OPT_KEYS_PAD, 308, 96, 84, 142, "", SS_LEFT),
        Control(DLGCTL_STATIC, IDC_STATIC, 8, 249, 274, 8,
                "Changes show at once: OK keeps them, Cancel puts back what was there.", SS_LEFT),
    };
    return dialog;
}

}  // namespace

// The local static is built on the first call and lives until the program ends, so callers may
// keep the reference but all share one unchangeable template.
const DialogTemplate& OptionsTemplate() {
    static const DialogTemplate dialog = BuildOptions();
    return dialog;
}

const DialogTemplate& NewHighScoreTemplate() {
    static const DialogTemplate dialog = BuildNewHighScore();
    return dialog;
}

const DialogTemplate& HighScoreListTemplate() {
    static const DialogTemplate dialog = BuildHighScoreList();
    return dialog;
}
