// The input of a box: keys (Enter, Esc, Space, Tab, the arrows), typed text
// for the edit control, mouse presses on the buttons, tick boxes, choices and
// the close box, and a pad's buttons taken as keys.
#include <algorithm>
#include <utility>

#include "DialogParts.h"
#include "DialogSdl.h"

namespace {

// The left and top edges count as inside, the right and bottom ones do not: x 10 with width 16
// takes 10 to 25, so touching rectangles never share a pixel and an empty one holds none.
bool Inside(const SDL_Rect& rect, int x, int y) {
    return x >= rect.x && y >= rect.y && x < rect.x + rect.w && y < rect.y + rect.h;
}

}  // namespace

// Rebuilds both sets from three sources: what is down now, the events handed in, and those still
// in SDL's queue. A key already let go is held too if its press is still queued; the release
// queued behind it then ends the hold.
void HeldAtOpen::Take(const std::vector<SDL_Event>& queued) {
    keys_.reset();
    buttons_.reset();
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    for (int sc = 0; state != nullptr && sc < count && sc < SDL_NUM_SCANCODES; ++sc) {
        keys_[static_cast<size_t>(sc)] = state[sc] != 0;
    }
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        // Null for a pad that has not been opened, which the inner loop's condition skips. The
        // buttons of all pads share one set, so a hold does not tell pads apart.
        SDL_GameController* pad =
            SDL_GameControllerFromInstanceID(SDL_JoystickGetDeviceInstanceID(i));
        for (int b = 0; pad != nullptr && b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
            if (SDL_GameControllerGetButton(pad, static_cast<SDL_GameControllerButton>(b)) != 0) {
                buttons_[static_cast<size_t>(b)] = true;
            }
        }
    }
    auto note = [this](const SDL_Event& e) {
        if (e.type == SDL_KEYDOWN && e.key.keysym.scancode > SDL_SCANCODE_UNKNOWN &&
            e.key.keysym.scancode < SDL_NUM_SCANCODES) {
            keys_[static_cast<size_t>(e.key.keysym.scancode)] = true;
        } else if (e.type == SDL_CONTROLLERBUTTONDOWN &&
                   e.cbutton.button < SDL_CONTROLLER_BUTTON_MAX) {
            buttons_[e.cbutton.button] = true;
        }
    };
    for (const SDL_Event& e : queued) {
        note(e);
    }
    // The presses still in SDL's queue, left there.
    SDL_Event waiting[64];
    // Peeking copies up to 64 events and removes none. The type range also spans mouse events,
    // which the lambda ignores; an error gives -1 and the loop does not run.
    const int n = SDL_PeepEvents(waiting, 64, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_CONTROLLERBUTTONDOWN);
    for (int k = 0; k < n; ++k) {
        note(waiting[k]);
    }
}

// With Enter held at opening, its repeats return true, its release returns true and clears the
// bit, and the next Enter returns false and so reaches the box.
bool HeldAtOpen::LeftOver(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const SDL_Scancode sc = event.key.keysym.scancode;
            if (sc <= SDL_SCANCODE_UNKNOWN || sc >= SDL_NUM_SCANCODES || !keys_[sc]) {
                return false;
            }
            if (event.type == SDL_KEYUP) {
                keys_[sc] = false;
            }
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const Uint8 b = event.cbutton.button;
            if (b >= SDL_CONTROLLER_BUTTON_MAX || !buttons_[b]) {
                return false;
            }
            if (event.type == SDL_CONTROLLERBUTTONUP) {
                buttons_[b] = false;
            }
            return true;
        }
        default:
            return false;
    }
}

int SdlModalUi::FocusedButtonOr(int otherwise) const {
    if (focus_ >= 0 && IsButton(controls_[static_cast<size_t>(focus_)].kind)) {
        return controls_[static_cast<size_t>(focus_)].id;
    }
    return otherwise;
}

// Tries each control once, going round from the focus, and stops at the first tab stop that can
// take input. If there is none, the focus stays where it was.
void SdlModalUi::MoveFocus(int step) {
    const int n = static_cast<int>(controls_.size());
    for (int k = 1; k <= n; ++k) {
        const int start = focus_ >= 0 ? focus_ : (step > 0 ? -1 : n);
        // The second modulo brings negative values back into range: of 4 controls, one step back
        // from 0 gives (-1 + 4) % 4 = 3. Without a focus, the start just outside the list makes
        // the first candidate 0 going forward and n - 1 going back.
        const int i = ((start + step * k) % n + n) % n;
        const Control& c = controls_[static_cast<size_t>(i)];
        if ((c.style & WS_TABSTOP) != 0 &&
            (IsButton(c.kind) || IsSetting(c.kind) || c.kind == DLGCTL_EDIT)) {
            focus_ = i;
            if (c.kind == DLGCTL_EDIT) {
                controls_[static_cast<size_t>(i)].caret = c.text.size();
                EditScrollToCaret(controls_[static_cast<size_t>(i)]);
            }
            dirty_ = true;
            return;
        }
    }
}

// Measured from the right edge of the box: with x 100 and width 300 it starts at 379 and ends
// before 395, two pixels short of the frame.
SDL_Rect SdlModalUi::CloseBox() const {
    return SDL_Rect{box_.x + box_.w - kBorder - 2 - 16, box_.y + kBorder + 2, 16, 14};
}

bool SdlModalUi::ControlRect(int id, SDL_Rect* rect) const {
    const int index = IndexOf(id);
    if (index < 0 || rect == nullptr) {
        return false;
    }
    const SDL_Rect& r = controls_[static_cast<size_t>(index)].rect;
    *rect = SDL_Rect{client_.x + r.x, client_.y + r.y, r.w, r.h};
    return true;
}

// Moves the caller's rectangle from client to frame coordinates, even when the answer is false, so
// pass a copy and use it afterwards. The test against the box keeps parts of controls cut off at
// its edge from taking clicks.
bool SdlModalUi::InClient(int x, int y, SDL_Rect* rect) const {
    SDL_Rect screen{rect->x + client_.x, rect->y + client_.y, rect->w, rect->h};
    *rect = screen;
    return Inside(box_, x, y) && Inside(screen, x, y);
}

// Tick boxes flip whatever the step. For a choice, step 0 goes to the next item and wraps, while
// -1 and 1 stop at the ends.
void SdlModalUi::Change(Control& control, int step) {
    LParam value = 0;
    uint32_t code = BN_CLICKED;
    if (control.kind == DLGCTL_CHECKBOX) {
        control.checked = !control.checked;
        value = control.checked ? static_cast<LParam>(BST_CHECKED) : 0;
    } else {
        const int n = static_cast<int>(control.items.size());
        if (n == 0) {
            return;
        }
        // With 3 items and the last selected, step 0 gives 3 % 3 = 0; step 1 gives 3, clamped back
        // to 2, which counts as no change and sends no message.
        int next = step == 0 ? (control.selected + 1) % n : control.selected + step;
        next = std::clamp(next, 0, n - 1);
        if (next == control.selected) {
            return;
        }
        control.selected = next;
        code = CBN_SELCHANGE;
        value = next;
    }
    dirty_ = true;
    // Called after the control holds its new state, so a procedure that asks for it reads the new
    // value, which also travels in the last argument.
    if (proc_ != nullptr) {
        proc_(handle(), WM_COMMAND, MakeWParam(control.id, static_cast<int>(code)), value);
    }
}

// A pad in a box: A is Enter, B is Esc, the d-pad the arrows.
bool SdlModalUi::HandlePadButton(const SDL_Event& event) {
    static constexpr std::pair<Uint8, SDL_Keycode> kKeys[] = {
        {SDL_CONTROLLER_BUTTON_A, SDLK_RETURN},
        {SDL_CONTROLLER_BUTTON_B, SDLK_ESCAPE},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDLK_LEFT},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDLK_RIGHT},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, SDLK_UP},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDLK_DOWN},
    };
    for (const auto& [button, sym] : kKeys) {
        if (event.cbutton.button == button) {
            // The zeroed event has no repeat flag and no modifiers, so every pad press counts as a
            // fresh key press.
            SDL_Event key{};
            key.type = SDL_KEYDOWN;
            key.key.keysym.sym = sym;
            key.key.keysym.scancode = SDL_SCANCODE_UNKNOWN;  // no key to wait for
            HandleEvent(key);
            break;
        }
    }
    return true;
}

// The order of the branches decides who gets a key: Esc, Enter and Tab are taken before the edit
// control sees anything, and a focused setting takes Enter before the default button does.
void SdlModalUi::HandleKeyDown(const SDL_Event& event) {
    const SDL_Keycode key = event.key.keysym.sym;
    const bool repeat = event.key.repeat != 0;
    Control* focused = focus_ >= 0 ? &controls_[static_cast<size_t>(focus_)] : nullptr;
    const bool onSetting = focused != nullptr && IsSetting(focused->kind);
    const bool onChoice = focused != nullptr && focused->kind == DLGCTL_CHOICE;
    if (key == SDLK_ESCAPE) {
        if (!repeat) {
            // Set before the command, which may end the box: Run then waits for this key to come
            // up.
            endKey_ = event.key.keysym.scancode;
            Command(IDCANCEL);
        }
    } else if ((key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_SPACE) && onSetting) {
        if (!repeat) {
            Change(*focused, 0);
        }
    } else if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
        if (!repeat) {
            endKey_ = event.key.keysym.scancode;
            // A focused button wins over the default one; IDOK stands in when the box has no
            // default.
            Command(FocusedButtonOr(defaultId_ != 0 ? defaultId_ : IDOK));
        }
    } else if (key == SDLK_TAB) {
        MoveFocus((event.key.keysym.mod & KMOD_SHIFT) != 0 ? -1 : 1);
    } else if (focused != nullptr && focused->kind == DLGCTL_EDIT) {
        // Takes every key left over, arrows and Space included, so they move no focus here. Typed
        // characters arrive separately as SDL_TEXTINPUT.
        EditKey(*focused, key, event.key.keysym.mod);
    } else if (focused != nullptr && key == SDLK_SPACE && !repeat) {
        endKey_ = event.key.keysym.scancode;
        Command(FocusedButtonOr(IDOK));
    } else if (onChoice && (key == SDLK_LEFT || key == SDLK_RIGHT)) {
        Change(*focused, key == SDLK_LEFT ? -1 : 1);
    } else if (key == SDLK_LEFT || key == SDLK_UP) {
        MoveFocus(-1);
    } else if (key == SDLK_RIGHT || key == SDLK_DOWN) {
        MoveFocus(1);
    }
    // The box stayed open, so the key is forgotten; otherwise a later close by mouse would wait
    // for it.
    if (!ended_) {
        endKey_ = SDL_SCANCODE_UNKNOWN;
    }
}

// A press on a button, setting or the close box only records it in pressed_ (-2 for the close box,
// -1 for none, otherwise the control's index); the release acts on it.
void SdlModalUi::HandleMouseDown(int x, int y) {
    if (Inside(CloseBox(), x, y) && Inside(box_, x, y)) {
        pressed_ = -2;
        pressedInside_ = true;
        dirty_ = true;
        return;
    }
    for (size_t i = 0; i < controls_.size(); ++i) {
        Control& c = controls_[i];
        SDL_Rect rect = c.rect;
        if (!InClient(x, y, &rect)) {
            continue;
        }
        if (IsButton(c.kind) || IsSetting(c.kind)) {
            focus_ = static_cast<int>(i);
            pressed_ = static_cast<int>(i);
            pressedInside_ = true;
            dirty_ = true;
            return;
        }
        if (c.kind == DLGCTL_EDIT) {
            focus_ = static_cast<int>(i);
            // InClient has moved the rectangle to frame coordinates, so the difference is the
            // click's distance from the edit's left edge. pressed_ is left alone, so the release
            // does nothing.
            EditClick(c, x - rect.x);
            return;
        }
    }
}

// The press is kept while the pointer is outside, so coming back shows it pressed again; a redraw
// is asked for only when the edge is crossed.
void SdlModalUi::HandleMouseMotion(int x, int y) {
    if (pressed_ == -1) {
        return;
    }
    SDL_Rect rect = pressed_ == -2 ? CloseBox() : controls_[static_cast<size_t>(pressed_)].rect;
    const bool inside = pressed_ == -2 ? Inside(rect, x, y) : InClient(x, y, &rect);
    if (inside != pressedInside_) {
        pressedInside_ = inside;
        dirty_ = true;
    }
}

void SdlModalUi::HandleMouseUp(int x, int y) {
    // The press is cleared before any command goes out, so the dialog procedure runs with no press
    // pending. The caller has ruled out -1, which would not be a valid index below.
    const int which = pressed_;
    pressed_ = -1;
    dirty_ = true;
    if (which == -2) {
        if (Inside(CloseBox(), x, y)) {
            Command(IDCANCEL);
        }
        return;
    }
    Control& control = controls_[static_cast<size_t>(which)];
    SDL_Rect rect = control.rect;
    if (!InClient(x, y, &rect)) {
        return;
    }
    // In a field 20 pixels high the arrow is 14 wide: a release 13 pixels from the left goes back,
    // one at 14 goes forward.
    if (control.kind == DLGCTL_CHOICE) {
        // The left arrow goes back, the rest of the field forward.
        Change(control, x < rect.x + ChoiceArrowWidth(rect) ? -1 : 1);
    } else if (control.kind == DLGCTL_CHECKBOX) {
        Change(control, 0);
    } else {
        Command(control.id);
    }
}

// True means the box has used up the event; on false the modal loop passes it to the window
// system. Held keys are filtered first, so they can neither switch fullscreen nor press anything.
bool SdlModalUi::HandleEvent(const SDL_Event& windowEvent) {
    if (heldAtOpen_.LeftOver(windowEvent)) {
        return true;  // the press that opened the box, or one held through its opening
    }
    if (SdlIsFullscreenKey(windowEvent)) {
        // Repeats are swallowed without switching, or holding the key would flip the mode back and
        // forth.
        if (windowEvent.key.repeat == 0) {
            SdlSetFullscreen(owner_.context, !owner_.context.fullscreen);
            // Every open box hears of it, the innermost first.
            for (SdlModalUi* box = this; box != nullptr; box = box->parent) {
                if (box->proc_ != nullptr) {
                    box->proc_(box->handle(), WM_OWNERSHAPECHANGED, 0, 0);
                }
            }
        }
        dirty_ = true;
        return true;
    }
    // The pointer's position in the box's own space: the frame's.
    const SDL_Event event = SdlEventToFrame(owner_.context, windowEvent);
    switch (event.type) {
        case SDL_CONTROLLERBUTTONDOWN:
            return HandlePadButton(event);
        case SDL_KEYDOWN:
            HandleKeyDown(event);
            return true;
        case SDL_TEXTINPUT:
            if (focus_ >= 0 && controls_[static_cast<size_t>(focus_)].kind == DLGCTL_EDIT) {
                EditInsert(controls_[static_cast<size_t>(focus_)], event.text.text);
            }
            return true;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT) {
                HandleMouseDown(event.button.x, event.button.y);
            }
            return true;
        case SDL_MOUSEMOTION:
            HandleMouseMotion(event.motion.x, event.motion.y);
            return true;
        case SDL_MOUSEBUTTONUP:
            // A release without a recorded press, such as one begun outside any control, is
            // dropped here.
            if (event.button.button == SDL_BUTTON_LEFT && pressed_ != -1) {
                HandleMouseUp(event.button.x, event.button.y);
            }
            return true;
        // Nothing to do for these, but they are reported as handled so that they do not reach the
        // window behind the box.
        case SDL_CONTROLLERBUTTONUP:
        case SDL_KEYUP:
        case SDL_TEXTEDITING:
        case SDL_MOUSEWHEEL:
            return true;
        case SDL_WINDOWEVENT:
            dirty_ = true;
            return false;  // focus changes and closing are the window's
        default:
            return false;
    }
}
