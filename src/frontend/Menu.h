#pragma once
// The menu: a small stack of full-screen picture screens kept by one manager,
// the main menu with its five click areas, the credits screen, the hand
// cursor that follows the mouse, and the help text.
#include <cstdint>
#include <string>
#include <vector>

#include "render/SpriteImg.h"

// Screen ids on the menu manager's stack.
constexpr int32_t MENU_SCREEN_BOTTOM = 0;  // the bottom marker, never removed
constexpr int32_t MENU_SCREEN_MAIN = 4;
constexpr int32_t MENU_SCREEN_CREDITS = 5;

// The base of every screen and of the manager: a sprite with three more
// operations, which do nothing here.
class MenuScreen : public SpriteImg {
public:
    // A click with the hand at (x, y), screen units.
    virtual void HandleClick(float x, float y);
    virtual void Tick(double dt);
    virtual void DrawScreen();
};

// "MainMenu.tga" with its five click areas: new game, high scores, credits,
// help and quit.
class MainMenuScreen : public MenuScreen {
public:
    void HandleClick(float x, float y) override;
    void DrawScreen() override;
};

// "CreditsScreen.tga"; any click closes it.
class CreditsScreen : public MenuScreen {
public:
    // Loads the picture and reports success whatever the load gave (the
    // sprite has reported a failure itself).
    Status Load(std::string fileName) override;
    void HandleClick(float x, float y) override;
    void DrawScreen() override;
};

// A screen of the first ten table entries over the credits picture. It is
// loaded at start-up but no menu item opens it.
class HighScoreScreen : public MenuScreen {
public:
    Status Load(std::string fileName) override;
    void HandleClick(float x, float y) override;
    void DrawScreen() override;
    // The lines the last DrawScreen formatted: "%2d.  %15s ..... %6d" for
    // places 1 to 10.
    const std::vector<std::string>& Lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
};

// The manager: passes clicks and drawing to the screen on top of its stack.
// Its own sprite part is never loaded or drawn.
class MenuManager : public MenuScreen {
public:
    // Pushes the bottom marker and loads the screens' pictures; returns 0.
    Status LoadPictures() override;
    void HandleClick(float x, float y) override;
    void DrawScreen() override;
    virtual void PushScreen(int32_t id);
    // Removes the top id unless it is the bottom marker; returns the id that
    // was on top (0 when the stack is empty).
    virtual int32_t PopScreen();
    virtual void TickTop(double dt);
    // The id on top of the stack, or MENU_SCREEN_BOTTOM when it is empty.
    int32_t TopScreen() const;

    std::vector<int32_t> screenStack;  // the last element is the top
    MainMenuScreen mainMenu;
    MenuScreen spareScreen1;  // never loaded, never shown
    MenuScreen spareScreen2;  // never loaded, never shown
    CreditsScreen credits;
    HighScoreScreen highScores;
};

extern MenuManager g_menu;
// The hand; its x and y are moved by the mouse while the menu is shown.
extern SpriteImg g_handCursor;

// The help box's title and text.
extern const char* const kHelpTitle;
extern const char* const kHelpText;

// The main menu with keys: the centre of the next sign from (x, y) in the
// direction (dx, dy) (one of them -1 or 1, the other 0), the one nearest
// along that way with the least step aside; false if no sign lies that way.
// A centre is inside its click area, never on an edge.
bool NextSignFrom(double x, double y, int dx, int dy, double* toX, double* toY);

// Loads the menu pictures and the hand cursor (last of the start-up loaders).
void LoadMenus();
// The help text in a modal box; the game state is STATE_EXTWINDOW while it is
// open and is restored afterwards with g_lastState = STATE_GNONE.
void ShowHelp();
