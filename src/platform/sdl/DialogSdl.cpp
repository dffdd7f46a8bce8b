// Modal dialogs drawn inside the game window: a box laid out from its
// template, the dialog calls, and the modal loop that runs it while the
// window's messages are still dispatched (the rest: DialogParts.h).
#include "DialogSdl.h"

#include <algorithm>

#include "../common/DialogChoice.h"
#include "DialogParts.h"

namespace {

constexpr uint32_t kCaretBlinkMs = 500;
constexpr uint32_t kKeyReleaseWaitMs = 1500;

SdlModalIdleHook g_idleHook = nullptr;
void* g_idleUser = nullptr;

}  // namespace

void SdlSetModalIdleHook(SdlModalIdleHook hook, void* user) {
    g_idleHook = hook;
    g_idleUser = user;
}

// ---- Building ----

SdlModalUi::SdlModalUi(SdlWindowSystem& system, SdlWindowSystem::WindowRecord& owner)
    : system_(system), owner_(owner) {}

SdlModalUi::~SdlModalUi() = default;

bool SdlModalUi::BuildDialog(const DialogTemplate& dialog) {
    font_ = &SdlGetDialogFont(dialog.fontName.empty() ? "MS Sans Serif" : dialog.fontName,
                              dialog.fontPoints > 0 ? dialog.fontPoints : 8);
    if (font_->regular == nullptr || SdlGetOrCreateRenderer(owner_.context) == nullptr) {
        return false;
    }
    title_ = dialog.title;
    clientWidth_ = MulDiv(dialog.width, font_->baseX, 4);
    clientHeight_ = MulDiv(dialog.height, font_->baseY, 8);
    for (const DialogControl& c : dialog.controls) {
        Control control;
        control.kind = c.kind;
        control.id = c.id;
        control.rect =
            SDL_Rect{MulDiv(c.x, font_->baseX, 4), MulDiv(c.y, font_->baseY, 8),
                     MulDiv(c.width, font_->baseX, 4), MulDiv(c.height, font_->baseY, 8)};
        control.text = c.text;
        control.style = c.style;
        control.caret = control.text.size();
        // A static text of several lines shows them as they are.
        control.multiline = c.kind == DLGCTL_STATIC && c.text.find('\n') != std::string::npos;
        if (c.kind == DLGCTL_DEFPUSHBUTTON && defaultId_ == 0) {
            defaultId_ = c.id;
        }
        controls_.push_back(control);
    }
    // The name goes straight into the first edit field; otherwise the first tab stop.
    for (size_t i = 0; i < controls_.size() && focus_ < 0; ++i) {
        if (controls_[i].kind == DLGCTL_EDIT) {
            focus_ = static_cast<int>(i);
        }
    }
    for (size_t i = 0; i < controls_.size() && focus_ < 0; ++i) {
        if ((controls_[i].style & WS_TABSTOP) != 0) {
            focus_ = static_cast<int>(i);
        }
    }
    Place();
    return true;
}

// Boxes are laid out in the game's client area (its frame), which is scaled
// into the window with the frame.
int SdlModalUi::ScreenWidth() const {
    return std::max(owner_.context.clientWidth, 1);
}

int SdlModalUi::ScreenHeight() const {
    return std::max(owner_.context.clientHeight, 1);
}

// Centred in the window; a box larger than the window starts at its top left
// corner and is cut off at its edges, so its caption and the keys still work.
void SdlModalUi::Place() {
    const int screenW = ScreenWidth();
    const int screenH = ScreenHeight();
    const int w = clientWidth_ + 2 * kBorder;
    const int h = clientHeight_ + 2 * kBorder + kCaption;
    box_.w = std::min(w, screenW);
    box_.h = std::min(h, screenH);
    box_.x = std::max(0, (screenW - w) / 2);
    box_.y = std::max(0, (screenH - h) / 2);
    client_ = SDL_Rect{box_.x + kBorder, box_.y + kBorder + kCaption, clientWidth_, clientHeight_};
}

// ---- Dialog calls ----

int SdlModalUi::IndexOf(int id) const {
    for (size_t i = 0; i < controls_.size(); ++i) {
        if (controls_[i].id == id && controls_[i].icon == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void SdlModalUi::End(intptr_t result) {
    ended_ = true;
    result_ = result;
}

bool SdlModalUi::SetItemText(int id, const char* text) {
    const int index = IndexOf(id);
    if (index < 0) {
        return false;
    }
    Control& control = controls_[static_cast<size_t>(index)];
    control.text = text != nullptr ? text : "";
    control.caret = control.text.size();
    if (control.kind == DLGCTL_STATIC && !messageBox_) {
        control.multiline = control.text.find('\n') != std::string::npos;
    }
    control.scroll = 0;
    if (control.kind == DLGCTL_EDIT) {
        EditScrollToCaret(control);
    }
    dirty_ = true;
    return true;
}

const std::string* SdlModalUi::ItemText(int id) const {
    const int index = IndexOf(id);
    return index < 0 ? nullptr : &controls_[static_cast<size_t>(index)].text;
}

LResult SdlModalUi::SendItem(int id, uint32_t message, WParam wParam, LParam lParam) {
    const int index = IndexOf(id);
    if (index < 0) {
        return 0;
    }
    Control& control = controls_[static_cast<size_t>(index)];
    dirty_ = true;
    if (message == EM_LIMITTEXT && control.kind == DLGCTL_EDIT) {
        control.limit = wParam != 0 ? static_cast<uint32_t>(wParam) : EDIT_DEFAULT_LIMIT;
    } else if (control.kind == DLGCTL_CHECKBOX && message == BM_SETCHECK) {
        control.checked = wParam == BST_CHECKED;
    } else if (control.kind == DLGCTL_CHECKBOX && message == BM_GETCHECK) {
        return control.checked ? static_cast<LResult>(BST_CHECKED) : 0;
    } else if (control.kind == DLGCTL_CHOICE) {
        return ChoiceMessage(control.items, control.selected, message, wParam, lParam);
    }
    return 0;
}

LResult SdlModalUi::SendDialog(uint32_t message, WParam wParam, LParam /*lParam*/) {
    if (message == DM_SETDEFID) {
        defaultId_ = LoWord(wParam);
        dirty_ = true;
        return 1;
    }
    if (message == DM_GETDEFID) {
        return defaultId_ != 0 ? static_cast<LResult>(MakeWParam(defaultId_, DC_HASDEFID)) : 0;
    }
    return 0;
}

// ---- Commands and the modal loop ----

void SdlModalUi::Command(int id) {
    if (messageBox_) {
        const bool hasCancel = (boxStyle_ & 0x0F) == MB_OKCANCEL;
        End(id == IDCANCEL && !hasCancel ? IDOK : id);
        return;
    }
    if (proc_ != nullptr) {
        proc_(handle(), WM_COMMAND, MakeWParam(id, BN_CLICKED), 0);
    }
    dirty_ = true;
}

void SdlModalUi::CloseRequested() {
    if (ended_) {
        return;
    }
    Command(IDCANCEL);
    if (!ended_) {
        End(IDCANCEL);  // the window is going away: the box cannot stay open
    }
}

intptr_t SdlModalUi::Run(DialogProc proc, LParam initParam) {
    proc_ = proc;
    parent = system_.modal;
    system_.modal = this;
    const bool outermost = parent == nullptr;
    SdlWindowContext& context = owner_.context;

    // A box over a minimised or hidden window would wait unseen: bring it back.
    if (outermost && context.window != nullptr) {
        const Uint32 flags = SDL_GetWindowFlags(context.window);
        if ((flags & SDL_WINDOW_HIDDEN) != 0) {
            SDL_ShowWindow(context.window);
        }
        if ((flags & SDL_WINDOW_MINIMIZED) != 0) {
            SDL_RestoreWindow(context.window);
        }
    }
    // The box takes the activation from the window while it is open.
    if (outermost && context.hasFocus) {
        system_.Send(reinterpret_cast<WindowHandle>(&owner_), WM_ACTIVATE, WA_INACTIVE, 0);
    }
    // A held mouse is let go, so the pointer can reach the buttons.
    const bool wasRelative = SDL_GetRelativeMouseMode() == SDL_TRUE;
    const int cursorShown = SDL_ShowCursor(SDL_QUERY);
    if (wasRelative) {
        SDL_SetRelativeMouseMode(SDL_FALSE);
    }
    SDL_ShowCursor(SDL_ENABLE);
    const bool hasEdit = std::any_of(controls_.begin(), controls_.end(),
                                     [](const Control& c) { return c.kind == DLGCTL_EDIT; });
    if (hasEdit) {
        SDL_StartTextInput();
    }
    // Keys and pad buttons down now (the press that chose the box among
    // them) count for it once let go.
    heldAtOpen_.Take(system_.PeekModalEvents());
    system_.BeginModalInput();

    if (proc_ != nullptr) {
        proc_(handle(), WM_INITDIALOG, 0, initParam);
    }
    if (system_.ClosePending()) {
        CloseRequested();  // the program is ending: nobody will answer the box
    }
    caretTime_ = SDL_GetTicks();
    while (!ended_) {
        if (dirty_) {
            Draw();
            dirty_ = false;
        }
        SDL_Event event;
        while (!ended_ && (system_.TakeModalEvent(&event) || SDL_PollEvent(&event) == 1)) {
            if (!HandleEvent(event)) {
                system_.Translate(event);
            }
        }
        // Window messages (focus changes) reach the window procedure meanwhile.
        system_.DispatchQueued();
        if (system_.ClosePending()) {
            CloseRequested();  // the quit message stays posted for the main loop
        }
        if (ended_) {
            break;
        }
        if (hasEdit && SDL_GetTicks() - caretTime_ >= kCaretBlinkMs) {
            caretOn_ = !caretOn_;
            caretTime_ = SDL_GetTicks();
            dirty_ = true;
        }
        if (!dirty_) {
            if (g_idleHook != nullptr) {
                g_idleHook(g_idleUser);
            }
            // The box's own events bypass SDL's queue, so look again soon.
            SDL_PumpEvents();
            if (!system_.TakeModalEvent(&event)) {
                SDL_WaitEventTimeout(nullptr, 10);
            } else if (!HandleEvent(event)) {
                system_.Translate(event);
            }
        }
    }
    WaitForKeyRelease(endKey_);
    system_.EndModalInput();

    if (hasEdit) {
        SDL_StopTextInput();
    }
    if (parent != nullptr && std::any_of(parent->controls_.begin(), parent->controls_.end(),
                                         [](const Control& c) { return c.kind == DLGCTL_EDIT; })) {
        SDL_StartTextInput();
    }
    SDL_ShowCursor(cursorShown);
    if (wasRelative && context.hasFocus) {
        SDL_SetRelativeMouseMode(SDL_TRUE);
    }
    // The pointer's travel inside the box is not the game's mouse movement.
    SDL_GetRelativeMouseState(nullptr, nullptr);
    system_.modal = parent;
    if (parent != nullptr) {
        parent->dirty_ = true;
    } else if (context.hasFocus) {
        system_.Send(reinterpret_cast<WindowHandle>(&owner_), WM_ACTIVATE, WA_ACTIVE, 0);
    }
    return result_;
}

// A box closed with a key waits (briefly) for the key to come up, so the same
// press does not also reach the game's keyboard reading after the box.
void SdlModalUi::WaitForKeyRelease(SDL_Scancode key) {
    if (key == SDL_SCANCODE_UNKNOWN || !owner_.context.hasFocus) {
        return;
    }
    const uint32_t start = SDL_GetTicks();
    while (SDL_GetKeyboardState(nullptr)[key] != 0 && SDL_GetTicks() - start < kKeyReleaseWaitMs) {
        SDL_Event event;
        while (system_.TakeModalEvent(&event) || SDL_PollEvent(&event) == 1) {
            if (event.type == SDL_WINDOWEVENT || event.type == SDL_QUIT) {
                system_.Translate(event);
            }
        }
        system_.DispatchQueued();
        SDL_WaitEventTimeout(nullptr, 20);
    }
}
