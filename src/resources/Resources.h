#pragma once
// The program's resources: the icon and the dialog templates with the
// identifiers of their controls.
#include "platform/Window.h"

// The program's icon: the picture "icon104.bmp" next to the other data files.
constexpr int IDI_TUMBAROO = 104;

// "New High Score".
constexpr int IDD_NEWHIGHSCORE = 101;
constexpr int IDC_NAME_EDIT = 1000;
constexpr int IDC_CONGRATS_TEXT = 1001;
constexpr int IDC_POINTS_TEXT = 1002;
constexpr int IDC_PLACE_TEXT = 1004;

// "High Scores List": one name and one score control per place.
constexpr int IDD_HIGHSCORELIST = 102;
constexpr int HIGH_SCORE_PLACES = 20;
// Identifier of the name control of place 1..20.
constexpr int HighScoreNameId(int place) {
    return place <= 10 ? 1002 + (place - 1) : 1022 + 2 * (place - 11);
}
// Identifier of the score control of place 1..20.
constexpr int HighScoreScoreId(int place) {
    return place <= 10 ? 1012 + (place - 1) : 1023 + 2 * (place - 11);
}

// "Options": the window, the frames, the sound and the list of keys.
constexpr int IDD_OPTIONS = 103;
constexpr int IDC_OPT_FULLSCREEN = 1100;
constexpr int IDC_OPT_SCALING = 1101;
constexpr int IDC_OPT_SIZE = 1102;
constexpr int IDC_OPT_FRAMES = 1103;
constexpr int IDC_OPT_MUSIC = 1104;
constexpr int IDC_OPT_EFFECTS = 1105;
constexpr int IDC_OPT_VOLUME = 1106;
// The list of keys, one column each: what, the mouse, the keyboard, the pad.
constexpr int IDC_OPT_KEYS_WHAT = 1110;
constexpr int IDC_OPT_KEYS_MOUSE = 1111;
constexpr int IDC_OPT_KEYS_KEYBOARD = 1112;
constexpr int IDC_OPT_KEYS_PAD = 1113;

// The templates, built once on first use.
const DialogTemplate& NewHighScoreTemplate();
const DialogTemplate& HighScoreListTemplate();
const DialogTemplate& OptionsTemplate();
