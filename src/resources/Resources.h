#pragma once
// The program's resources: the icon and the two dialog templates with the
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

// The templates, built once on first use.
const DialogTemplate& NewHighScoreTemplate();
const DialogTemplate& HighScoreListTemplate();
