// The menu screens, the menu manager, the hand cursor and the help text.
#include "frontend/Menu.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "game/GameState.h"
#include "highscores/HighScoreDialogs.h"
#include "highscores/HighScores.h"
#include "platform/Window.h"

namespace {

// A rectangle of hand positions with strict edges: a point on an edge is outside.
struct ClickArea {
    // Y grows upwards, so bottom is the smaller number.
    float left, right, bottom, top;
    bool Contains(float x, float y) const { return left < x && x < right && bottom < y && y < top; }
};

constexpr ClickArea kNewGameArea = {33.0f, 147.0f, -220.0f, -72.0f};
constexpr ClickArea kHighScoresArea = {-228.0f, -134.0f, -146.0f, 56.0f};
constexpr ClickArea kCreditsArea = {172.0f, 288.0f, -193.0f, -56.0f};
constexpr ClickArea kHelpArea = {-128.0f, -6.0f, -220.0f, -27.0f};
// Reaches beyond the right edge of the screen; the hand's centre goes up to 395.
constexpr ClickArea kQuitArea = {309.0f, 392.0f, -111.0f, 73.0f};

// The signs NextSignFrom can reach. MainMenuScreen::HandleClick tests the areas by name, so a new
// sign has to be added in both places.
constexpr ClickArea kSigns[] = {kNewGameArea, kHighScoresArea, kCreditsArea, kHelpArea, kQuitArea};

void ShowHelpBox() {
    Win().MessageBox(g_hWnd, kHelpText, kHelpTitle, MB_OK);
}

}  // namespace

MenuManager g_menu;
SpriteImg g_handCursor;

// Scores every sign centre that lies in the asked direction and keeps the cheapest. From the
// new-game centre (90, -146) going right, credits at (230, -124.5) costs 140 + 2 x 21.5 = 183 and
// quit at (350.5, -19) costs 260.5 + 2 x 127 = 514.5, so credits wins. When nothing lies that way,
// toX and toY are left unwritten.
bool NextSignFrom(double x, double y, int dx, int dy, double* toX, double* toY) {
    bool found = false;
    double best = 0.0;
    for (const ClickArea& sign : kSigns) {
        const double cx = (double(sign.left) + double(sign.right)) / 2.0;
        const double cy = (double(sign.bottom) + double(sign.top)) / 2.0;
        const double along = (cx - x) * dx + (cy - y) * dy;
        // One of dx and dy is 0, so only the distance across the direction of travel remains.
        const double aside = std::fabs((cx - x) * dy) + std::fabs((cy - y) * dx);
        // A hand resting on a sign's centre has a distance of 0 to it, so without this limit that
        // sign would win and the hand would stay put.
        if (along < 1.0) {
            continue;  // not that way (or the sign the hand is on)
        }
        // A sign far aside counts as further away than one straight ahead.
        const double cost = along + 2.0 * aside;
        // The strict comparison lets the earlier sign in kSigns win a tie.
        if (!found || cost < best) {
            found = true;
            best = cost;
            *toX = cx;
            *toY = cy;
        }
    }
    return found;
}

const char* const kHelpTitle = "Tumbaroo Instructions, v1.0";
const char* const kHelpText =
    "OBJECT:  Bounce the clowns up and pop the balloons that are floating across the top \n"
    "   of the screen!\n"
    "\n"
    "CONTROLS:\n"
    "   F1 : displays this help-screen\n"
    "   F2 : restarts game (can also click either mouse-button)\n"
    "   F3 : displays the highscores-screen\n"
    "   mouse-click : starts a new life, or flips the seesaw around\n"
    "   SPACE : minimizes the game (\"Boss Key\")\n"
    "   ~ or ` : pauses/unpauses the game\n"
    "   ESC : exit the current game / menu-level\n"
    "   Q : quit the program\n"
    "\n"
    "SCORING:\n"
    " - Each yellow balloon is worth 10 points when popped.  The blue balloons on the\n"
    "   middle row are each worth 30 points, and the red balloons at the top are worth 100.\n"
    " - Clearing a row is worth ten times the point-value of a single balloon on that row.\n"
    "   So clearing the bottom row of balloons is worth 100 points, the middle is worth 300,\n"
    "   and the top row 1000.\n"
    " - SKILL BONUS: If you are able to pop more than five balloons on one bounce, each\n"
    "   additional balloon you pop is worth twice its normal point-value.\n"
    " - TRICK SHOTS: In certain situations, you will earn a Medal for performing a \"Trick\n"
    "   Shot\".  A full list of the trick shots is available at https://tumbaroo.example.org/\n"
    "\n"
    "VISIT TUMBAROO.EXAMPLE.ORG FOR MORE TIPS AND TRICKS!!!\n";

void MenuScreen::HandleClick(float /*x*/, float /*y*/) {}
void MenuScreen::Tick(double /*dt*/) {}
void MenuScreen::DrawScreen() {}

// The five areas do not overlap, so the order of the tests does not matter; a click outside them
// does nothing.
void MainMenuScreen::HandleClick(float x, float y) {
    if (kNewGameArea.Contains(x, y)) {
        StartNewGame();
    } else if (kHighScoresArea.Contains(x, y)) {
        ShowHighScores();
    } else if (kCreditsArea.Contains(x, y)) {
        // Credits goes on top of the main menu's id, so popping it brings the main menu back.
        g_menu.PushScreen(MENU_SCREEN_CREDITS);
    } else if (kHelpArea.Contains(x, y)) {
        ShowHelp();
    } else if (kQuitArea.Contains(x, y)) {
        g_quit = true;
    }
}

void MainMenuScreen::DrawScreen() {
    Draw();
}

Status CreditsScreen::Load(std::string fileName) {
    SpriteImg::Load(std::move(fileName));  // a failure has been reported by the sprite
    return 0;
}

void CreditsScreen::HandleClick(float /*x*/, float /*y*/) {
    // Pops whatever is on top; this is the credits screen because MenuManager::HandleClick passes
    // a click here only while its id is the top one.
    g_menu.PopScreen();
}

void CreditsScreen::DrawScreen() {
    Draw();
}

Status HighScoreScreen::Load(std::string fileName) {
    SpriteImg::Load(std::move(fileName));
    return 0;
}

void HighScoreScreen::HandleClick(float /*x*/, float /*y*/) {
    g_menu.PopScreen();
}

void HighScoreScreen::DrawScreen() {
    Draw();
    // Rebuilt at each draw, so Lines() holds ten entries rather than growing every frame, and
    // follows changes in the table.
    lines_.clear();
    for (int place = 1; place <= 10; ++place) {
        char line[96];
        // Names are padded to 15 characters and cut at 30. The longest line is then 52 characters
        // with a ten-digit score, well within the buffer.
        std::snprintf(line, sizeof line, "%2d.  %15.30s ..... %6u", place, g_hiNames[place - 1],
                      static_cast<unsigned>(g_hiScores[place - 1]));
        lines_.emplace_back(line);
    }
}

Status MenuManager::LoadPictures() {
    // The marker has to go in before any screen, since PopScreen stops at it and could not remove
    // ids below it.
    PushScreen(MENU_SCREEN_BOTTOM);
    mainMenu.Load("MainMenu.tga");
    credits.Load("CreditsScreen.tga");
    highScores.Load("CreditsScreen.tga");
    return 0;
}

void MenuManager::HandleClick(float x, float y) {
    // Only the top screen gets the click; with the bottom marker or an unlisted id on top, it is
    // dropped. DrawScreen chooses in the same way, so a new screen needs a case in both.
    switch (TopScreen()) {
        case MENU_SCREEN_MAIN:
            mainMenu.HandleClick(x, y);
            break;
        case MENU_SCREEN_CREDITS:
            credits.HandleClick(x, y);
            break;
        default:
            break;
    }
}

void MenuManager::DrawScreen() {
    switch (TopScreen()) {
        case MENU_SCREEN_MAIN:
            mainMenu.DrawScreen();
            break;
        case MENU_SCREEN_CREDITS:
            credits.DrawScreen();
            break;
        default:
            break;
    }
}

void MenuManager::PushScreen(int32_t id) {
    // Ids are not checked for duplicates: a screen pushed twice has to be popped twice.
    screenStack.push_back(id);
}

// With the stack 0, 4, 5 the calls return 5, then 4, then 0 from there on, as the marker stays. A
// caller cannot tell an empty stack from one holding just the marker.
int32_t MenuManager::PopScreen() {
    if (screenStack.empty()) {
        return MENU_SCREEN_BOTTOM;
    }
    const int32_t top = screenStack.back();
    if (top != MENU_SCREEN_BOTTOM) {
        screenStack.pop_back();
    }
    return top;
}

void MenuManager::TickTop(double dt) {
    // Other screens get no ticks, so one that needs time to pass must be added here.
    if (TopScreen() == MENU_SCREEN_MAIN) {
        mainMenu.Tick(dt);
    }
}

int32_t MenuManager::TopScreen() const {
    // Calling back() on an empty vector is undefined, and the stack is empty until LoadPictures
    // has run.
    return screenStack.empty() ? MENU_SCREEN_BOTTOM : screenStack.back();
}

void LoadMenus() {
    g_menu.LoadPictures();
    g_handCursor.Load("NewHand.tga");
}

void ShowHelp() {
    // The box is handed over as a function, so that RunModalWindow can do its work around the
    // call.
    RunModalWindow(ShowHelpBox);
    // Cleared once the box has closed, so a help request made while it was open does not open it
    // again.
    g_showHelp = false;
}
