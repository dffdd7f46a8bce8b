// The two dialog templates: every control with its identifier, place and style.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "resources/Resources.h"

namespace {

// Compares the two dialog templates with fixed numbers, field by field, without opening a dialog.
// Controls are looked up by identifier, or by text where the identifier is the shared IDC_STATIC,
// and the result goes to ExpectBox for its place and size. Both lookups return the first match as
// a pointer into the template's own list, or null, so the template must outlive the pointer. The
// control counts complete the checks by ruling out extra controls.
const DialogControl* Find(const DialogTemplate& dialog, int id) {
    for (const DialogControl& control : dialog.controls) {
        if (control.id == id) {
            return &control;
        }
    }
    return nullptr;
}

// Matches the whole text exactly, so a changed wording shows up as a missing control.
const DialogControl* FindText(const DialogTemplate& dialog, const std::string& text) {
    for (const DialogControl& control : dialog.controls) {
        if (control.text == text) {
            return &control;
        }
    }
    return nullptr;
}

// The null check comes first and leaves the helper before any field is read.
void ExpectBox(const DialogControl* control, int x, int y, int width, int height) {
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->x, x);
    EXPECT_EQ(control->y, y);
    EXPECT_EQ(control->width, width);
    EXPECT_EQ(control->height, height);
}

TEST(DialogTemplates, NewHighScore) {
    const DialogTemplate& d = NewHighScoreTemplate();
    EXPECT_EQ(d.id, 101);
    EXPECT_EQ(d.title, "New High Score");
    EXPECT_EQ(d.width, 186);
    EXPECT_EQ(d.height, 126);
    EXPECT_EQ(d.fontName, "MS Sans Serif");
    EXPECT_EQ(d.fontPoints, 8);
    // Compared as a whole: an additional style bit fails as surely as a missing one.
    EXPECT_EQ(d.style, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME);
    ASSERT_EQ(d.controls.size(), 6u);

    const DialogControl* ok = Find(d, IDOK);
    ExpectBox(ok, 65, 97, 50, 14);
    EXPECT_EQ(ok->kind, DLGCTL_DEFPUSHBUTTON);
    EXPECT_EQ(ok->text, "OK");
    // Only this bit is tested here; other style bits of the button are left open, unlike those of
    // the name field below.
    EXPECT_TRUE(ok->style & WS_TABSTOP);

    const DialogControl* edit = Find(d, IDC_NAME_EDIT);
    ExpectBox(edit, 99, 68, 66, 14);
    EXPECT_EQ(edit->kind, DLGCTL_EDIT);
    EXPECT_EQ(edit->text, "");
    EXPECT_EQ(edit->style, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    // The name field is the first stop of the tab order.
    EXPECT_EQ(d.controls.front().id, IDC_NAME_EDIT);

    ExpectBox(Find(d, IDC_CONGRATS_TEXT), 25, 11, 137, 8);
    EXPECT_EQ(Find(d, IDC_CONGRATS_TEXT)->text, "Congratulations, you got a new high score!!");
    const DialogControl* prompt = FindText(d, "Please enter your name:");
    ExpectBox(prompt, 17, 74, 77, 8);
    EXPECT_EQ(prompt->id, IDC_STATIC);
    // The points and place lines are right-aligned to one edge: 42 + 118 and 41 + 119 are both
    // 160.
    ExpectBox(Find(d, IDC_POINTS_TEXT), 42, 35, 118, 8);
    EXPECT_EQ(Find(d, IDC_POINTS_TEXT)->style, SS_RIGHT);
    ExpectBox(Find(d, IDC_PLACE_TEXT), 41, 50, 119, 8);
    EXPECT_EQ(Find(d, IDC_PLACE_TEXT)->style, SS_RIGHT);
}

TEST(DialogTemplates, HighScoresList) {
    const DialogTemplate& d = HighScoreListTemplate();
    EXPECT_EQ(d.id, 102);
    EXPECT_EQ(d.title, "High Scores List");
    EXPECT_EQ(d.width, 368);
    EXPECT_EQ(d.height, 225);
    EXPECT_EQ(d.fontName, "MS Sans Serif");
    // OK, the heading, 20 names, 20 scores, the rule and the hint at the bottom.
    ASSERT_EQ(d.controls.size(), 44u);

    ExpectBox(Find(d, IDOK), 311, 204, 50, 14);
    EXPECT_EQ(Find(d, IDOK)->kind, DLGCTL_DEFPUSHBUTTON);
    ExpectBox(FindText(d, "High Scores:"), 14, 13, 42, 8);
    const DialogControl* hint = FindText(d, "(Press F2 or click a mouse-button to play again!)");
    ExpectBox(hint, 75, 197, 216, 11);
    EXPECT_EQ(hint->style, SS_CENTER);
    bool rule = false;
    // The rule is found by its kind. The flag is needed because a template without a group box
    // would pass through the loop with nothing checked.
    for (const DialogControl& c : d.controls) {
        if (c.kind == DLGCTL_GROUPBOX) {
            ExpectBox(&c, 183, 20, 5, 157);
            rule = true;
        }
    }
    EXPECT_TRUE(rule);

    std::set<int> ids;
    for (int place = 1; place <= 20; ++place) {
        SCOPED_TRACE(place);
        // Places 11 to 20 start again at the top of the second column: place 11 has row 0 and y
        // 30, place 20 has row 9 and y 165.
        const int row = (place - 1) % 10;
        const int y = 30 + 15 * row;
        const DialogControl* name = Find(d, HighScoreNameId(place));
        const DialogControl* score = Find(d, HighScoreScoreId(place));
        ASSERT_NE(name, nullptr);
        ASSERT_NE(score, nullptr);
        EXPECT_EQ(name->text, "Name" + std::to_string(place));
        EXPECT_EQ(score->text, "Score" + std::to_string(place));
        EXPECT_EQ(name->style, SS_LEFTNOWORDWRAP);
        EXPECT_EQ(score->style, SS_RIGHT);
        if (place <= 10) {
            ExpectBox(name, 30, y, 73, 8);
            // Place 6 has a narrower score box that starts 5 units later but ends at the same
            // right edge, 120 + 46 = 115 + 51 = 166, so its right-aligned number still lines up.
            if (place == 6) {
                ExpectBox(score, 120, y, 46, 8);
            } else {
                ExpectBox(score, 115, y, 51, 8);
            }
        } else {
            ExpectBox(name, 210, y, 73, 8);
            ExpectBox(score, 300, y, 48, 8);
        }
        ids.insert(name->id);
        ids.insert(score->id);
    }
    EXPECT_EQ(ids.size(), 40u);  // no two places share a control
    // Names and scores alternate in one unbroken run, two identifiers to a place: the name is 1000
    // + 2 * place and the score one more. The checks at 10 and 11 show that the run does not break
    // between the columns.
    EXPECT_EQ(HighScoreNameId(1), 1002);
    EXPECT_EQ(HighScoreScoreId(10), 1021);
    EXPECT_EQ(HighScoreNameId(11), 1022);
    EXPECT_EQ(HighScoreScoreId(11), 1023);
    EXPECT_EQ(HighScoreNameId(20), 1040);
    EXPECT_EQ(HighScoreScoreId(20), 1041);
}

}  // namespace
