#pragma once
// Message boxes and modal dialogs drawn inside the game window, in the game's
// circus look: a cream panel in a plum, gold and red frame, a red-striped
// caption with the title and a close box, static texts, group boxes, push
// buttons drawn as the menu's signs, single-line edit controls. Each box
// runs its own modal loop over the last presented game frame and keeps
// dispatching the window's messages meanwhile.
#include <SDL.h>
#include <SDL_ttf.h>

#include <string>
#include <vector>

#include "DialogParts.h"
#include "WindowSdl.h"
#include "platform/Window.h"

// The dialog font: "MS Sans Serif" (or the closest sans font fontconfig finds)
// at the given point size, and its dialog base units.
struct SdlDialogFont {
    TTF_Font* regular = nullptr;
    TTF_Font* bold = nullptr;
    int baseX = 6;   // average character width, pixels
    int baseY = 13;  // character height, pixels
};
// Opened once per name and size; null members if no font could be opened.
const SdlDialogFont& SdlGetDialogFont(const std::string& name, int points);
// Closes the dialog fonts (SDL_ttf itself stays: the graphics service shares it).
void SdlCloseDialogFonts();

class SdlModalUi {
public:
    struct Control {
        DialogControlKind kind = DLGCTL_STATIC;
        int id = IDC_STATIC;
        SDL_Rect rect{};  // client pixels
        std::string text;
        uint32_t style = 0;
        bool multiline = false;  // message box text: one line per '\n'
        uint32_t icon = 0;       // MB_ICONHAND / MB_ICONINFORMATION: an icon, no text
        // Edit controls.
        size_t caret = 0;   // byte offset into text
        size_t scroll = 0;  // byte offset of the first visible character
        uint32_t limit = EDIT_DEFAULT_LIMIT;
        // Tick boxes and choices.
        bool checked = false;
        std::vector<std::string> items;
        int selected = -1;
    };

    SdlModalUi(SdlWindowSystem& system, SdlWindowSystem::WindowRecord& owner);
    ~SdlModalUi();
    SdlModalUi(const SdlModalUi&) = delete;
    SdlModalUi& operator=(const SdlModalUi&) = delete;

    // Lays the box out; false if there is no font or no renderer to draw with.
    bool BuildDialog(const DialogTemplate& dialog);
    bool BuildMessageBox(const std::string& text, const std::string& title, uint32_t style);
    // Runs the modal loop until the box ends; returns its result.
    intptr_t Run(DialogProc proc, LParam initParam);

    WindowHandle handle() { return reinterpret_cast<WindowHandle>(this); }
    SdlModalUi* parent = nullptr;

    // The dialog calls.
    void End(intptr_t result);
    bool SetItemText(int id, const char* text);
    const std::string* ItemText(int id) const;
    LResult SendItem(int id, uint32_t message, WParam wParam, LParam lParam);
    LResult SendDialog(uint32_t message, WParam wParam, LParam lParam);

    // Takes an SDL event meant for the box (keys, text, clicks); false if the
    // event is not the box's.
    bool HandleEvent(const SDL_Event& event);
    // The window was asked to close, or the program to quit: the box closes as
    // with Cancel.
    void CloseRequested();

    // Where things are on the screen (renderer pixels): the whole box, its
    // caption's close box, and a control by identifier (false if none).
    SDL_Rect BoxRect() const { return box_; }
    SDL_Rect CloseBox() const;
    bool ControlRect(int id, SDL_Rect* rect) const;
    // The one line a static text control shows: a text that does not fit a
    // no-wrap control is cut between two characters and ends in an ellipsis.
    std::string ShownText(int id) const;

private:
    void Command(int id);
    // A tick box is ticked or cleared, a choice moves by `step` (0: the next,
    // round to the first); the dialog procedure hears of it.
    void Change(Control& control, int step);
    void Draw();
    void DrawBox(SDL_Renderer* renderer);
    void DrawControl(SDL_Renderer* renderer, const Control& control, bool focused);
    void DrawStatic(SDL_Renderer* renderer, const Control& control, const SDL_Rect& rect,
                    const SDL_Rect& clip, const SDL_Rect& clientClip);
    void DrawGroupBox(SDL_Renderer* renderer, const Control& control, const SDL_Rect& rect,
                      const SDL_Rect& clip);
    void DrawButton(SDL_Renderer* renderer, const Control& control, const SDL_Rect& rect,
                    const SDL_Rect& clip, bool focused);
    void DrawEdit(SDL_Renderer* renderer, const Control& control, const SDL_Rect& rect,
                  const SDL_Rect& clip, bool focused);
    void DrawCheckBox(SDL_Renderer* renderer, const Control& control, const SDL_Rect& rect,
                      const SDL_Rect& clip, bool focused);
    void DrawChoice(SDL_Renderer* renderer, const Control& control, const SDL_Rect& rect,
                    const SDL_Rect& clip, bool focused);
    // The lines a static text shows in its rectangle.
    std::vector<std::string> StaticLines(const Control& control, const SDL_Rect& rect) const;
    // The parts of HandleEvent.
    bool HandlePadButton(const SDL_Event& event);
    void HandleKeyDown(const SDL_Event& event);
    void HandleMouseDown(int x, int y);
    void HandleMouseMotion(int x, int y);
    void HandleMouseUp(int x, int y);
    // Draws one line of text; with an outline colour, over a one-pixel ring of it.
    void DrawText(SDL_Renderer* renderer, const std::string& text, SDL_Rect area, int align,
                  SDL_Color colour, TTF_Font* font, const SDL_Rect& clip,
                  const SDL_Color* outline = nullptr);
    void Place();  // centres the box in the window and keeps it on screen
    int ScreenWidth() const;
    int ScreenHeight() const;
    int FocusedButtonOr(int otherwise) const;
    int IndexOf(int id) const;
    void MoveFocus(int step);
    void EditKey(Control& edit, SDL_Keycode key, uint16_t mod);
    void EditInsert(Control& edit, const std::string& text);
    void EditClick(Control& edit, int x);
    void EditScrollToCaret(Control& edit);
    std::string FitText(const std::string& text, int width, TTF_Font* font) const;
    bool InClient(int x, int y, SDL_Rect* rect) const;
    void WaitForKeyRelease(SDL_Scancode key);

    SdlWindowSystem& system_;
    SdlWindowSystem::WindowRecord& owner_;
    const SdlDialogFont* font_ = nullptr;
    std::string title_;
    std::vector<Control> controls_;
    SDL_Rect box_{};     // the whole box, window pixels
    SDL_Rect client_{};  // its client area, window pixels
    int clientWidth_ = 0;
    int clientHeight_ = 0;
    bool messageBox_ = false;
    uint32_t boxStyle_ = 0;
    DialogProc proc_ = nullptr;
    int focus_ = -1;     // index of the focused control
    int defaultId_ = 0;  // DM_SETDEFID
    int pressed_ = -1;   // control index held by the mouse; -2 = the close box
    bool pressedInside_ = false;
    bool ended_ = false;
    intptr_t result_ = 0;
    bool dirty_ = true;
    bool caretOn_ = true;
    uint32_t caretTime_ = 0;
    SDL_Scancode endKey_ = SDL_SCANCODE_UNKNOWN;
    HeldAtOpen heldAtOpen_;
};
