// Modal dialogs drawn inside the game window: the dialog font and its base
// units, the layout from templates, drawing in the game's circus look, and
// the modal loop with keyboard, text and mouse handling.
#include "DialogSdl.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

#include "../common/Utf8.h"

namespace {

constexpr int kBorder = 3;      // the modal frame
constexpr int kCaption = 18;    // the caption bar
constexpr int kEditMargin = 2;  // between an edit's sunken frame and its text
constexpr uint32_t kCaretBlinkMs = 500;
constexpr uint32_t kKeyReleaseWaitMs = 1500;

// The game's palette: a warm cream panel inside the ring's border (dark plum,
// gold and red), a red-striped title bar, red signs with a gold rim for buttons.
constexpr SDL_Color kFace{255, 243, 214, 255};       // the panel
constexpr SDL_Color kHighlight{255, 255, 255, 255};  // light edges
constexpr SDL_Color kShadow{206, 168, 112, 255};     // tan edges on the panel
constexpr SDL_Color kDarkShadow{43, 20, 51, 255};    // the game's outline plum
constexpr SDL_Color kText{43, 20, 51, 255};
constexpr SDL_Color kWindow{255, 252, 242, 255};  // inside an edit field
constexpr SDL_Color kGold{255, 207, 31, 255};
constexpr SDL_Color kGoldDark{214, 158, 12, 255};
constexpr SDL_Color kRed{232, 50, 43, 255};
constexpr SDL_Color kRedLight{244, 92, 70, 255};
constexpr SDL_Color kRedDark{176, 24, 30, 255};
constexpr SDL_Color kCaptionStripe{200, 32, 34, 255};
constexpr SDL_Color kCaptionText{255, 255, 255, 255};
constexpr SDL_Color kDesktop{38, 20, 64, 255};  // behind a box with no game frame

SdlModalIdleHook g_idleHook = nullptr;
void* g_idleUser = nullptr;

int MulDiv(int value, int mul, int div) {
    const long long product = static_cast<long long>(value) * mul;
    return static_cast<int>(product >= 0 ? (product + div / 2) / div : (product - div / 2) / div);
}

bool IsButton(DialogControlKind kind) {
    return kind == DLGCTL_PUSHBUTTON || kind == DLGCTL_DEFPUSHBUTTON;
}

// The font file fontconfig offers for a family, trying the usual stand-ins
// for the old desktop sans font before any sans font at all.
std::string FindFontFile(const std::string& family) {
    std::string path;
    if (FcInit() == FcFalse) {
        return path;
    }
    FcPattern* pattern = FcPatternCreate();
    const char* families[] = {family.c_str(),    "Microsoft Sans Serif", "Arial",
                              "Liberation Sans", "DejaVu Sans",          "sans-serif"};
    for (const char* f : families) {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(f));
    }
    FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcChar8* file = nullptr;
    if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        path = reinterpret_cast<const char*>(file);
    }
    if (match != nullptr) {
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return path;
}

std::map<std::pair<std::string, int>, std::unique_ptr<SdlDialogFont>>& Fonts() {
    static std::map<std::pair<std::string, int>, std::unique_ptr<SdlDialogFont>> fonts;
    return fonts;
}

void SetColour(SDL_Renderer* r, SDL_Color c) {
    SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
}

void Fill(SDL_Renderer* r, SDL_Rect rect, SDL_Color c) {
    SetColour(r, c);
    SDL_RenderFillRect(r, &rect);
}

void HLine(SDL_Renderer* r, int x0, int x1, int y, SDL_Color c) {
    SetColour(r, c);
    SDL_RenderDrawLine(r, x0, y, x1, y);
}

void VLine(SDL_Renderer* r, int x, int y0, int y1, SDL_Color c) {
    SetColour(r, c);
    SDL_RenderDrawLine(r, x, y0, x, y1);
}

// One ring of a 3D edge: top and left in one colour, bottom and right in another.
void Edge(SDL_Renderer* r, SDL_Rect rect, SDL_Color topLeft, SDL_Color bottomRight) {
    if (rect.w <= 0 || rect.h <= 0) {
        return;
    }
    const int x1 = rect.x + rect.w - 1;
    const int y1 = rect.y + rect.h - 1;
    HLine(r, rect.x, x1, rect.y, topLeft);
    VLine(r, rect.x, rect.y, y1, topLeft);
    HLine(r, rect.x, x1, y1, bottomRight);
    VLine(r, x1, rect.y, y1, bottomRight);
}

SDL_Rect Shrink(SDL_Rect rect, int by) {
    return SDL_Rect{rect.x + by, rect.y + by, rect.w - 2 * by, rect.h - 2 * by};
}

// A vertical blend from `top` to `bottom` over the rectangle.
void Gradient(SDL_Renderer* r, SDL_Rect rect, SDL_Color top, SDL_Color bottom) {
    for (int y = 0; y < rect.h; ++y) {
        const int t = rect.h > 1 ? y * 255 / (rect.h - 1) : 0;
        auto mix = [t](Uint8 a, Uint8 b) { return static_cast<Uint8>(a + (b - a) * t / 255); };
        HLine(r, rect.x, rect.x + rect.w - 1, rect.y + y,
              SDL_Color{mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b), 255});
    }
}

// A sign like the menu's: a plum outline with its corners rounded off, a gold
// rim inside it, and the face in `top` to `bottom`. The corner pixels keep
// what was behind them.
void Sign(SDL_Renderer* r, SDL_Rect rect, SDL_Color top, SDL_Color bottom, SDL_Color rim) {
    if (rect.w < 4 || rect.h < 4) {
        Fill(r, rect, top);
        return;
    }
    const int x1 = rect.x + rect.w - 1, y1 = rect.y + rect.h - 1;
    HLine(r, rect.x + 1, x1 - 1, rect.y, kDarkShadow);
    HLine(r, rect.x + 1, x1 - 1, y1, kDarkShadow);
    VLine(r, rect.x, rect.y + 1, y1 - 1, kDarkShadow);
    VLine(r, x1, rect.y + 1, y1 - 1, kDarkShadow);
    Edge(r, Shrink(rect, 1), rim, rim);
    Gradient(r, Shrink(rect, 2), top, bottom);
}

void Raised(SDL_Renderer* r, SDL_Rect rect) {
    Sign(r, rect, kGold, kGoldDark, kHighlight);
}

void Sunken(SDL_Renderer* r, SDL_Rect rect, SDL_Color inside) {
    Fill(r, rect, inside);
    Edge(r, rect, kDarkShadow, kDarkShadow);
    Edge(r, Shrink(rect, 1), kShadow, inside);
}

void DottedRect(SDL_Renderer* r, SDL_Rect rect) {
    SetColour(r, kGold);
    for (int x = rect.x; x < rect.x + rect.w; x += 2) {
        SDL_RenderDrawPoint(r, x, rect.y);
        SDL_RenderDrawPoint(r, x, rect.y + rect.h - 1);
    }
    for (int y = rect.y; y < rect.y + rect.h; y += 2) {
        SDL_RenderDrawPoint(r, rect.x, y);
        SDL_RenderDrawPoint(r, rect.x + rect.w - 1, y);
    }
}

void Disc(SDL_Renderer* r, int cx, int cy, int radius, SDL_Color c) {
    SetColour(r, c);
    for (int dy = -radius; dy <= radius; ++dy) {
        int dx = 0;
        while ((dx + 1) * (dx + 1) + dy * dy <= radius * radius) {
            ++dx;
        }
        SDL_RenderDrawLine(r, cx - dx, cy + dy, cx + dx, cy + dy);
    }
}

// The 32 x 32 icons: the red stop sign with its white cross, and the blue "i".
void DrawIcon(SDL_Renderer* r, int x, int y, uint32_t icon) {
    const int cx = x + 16;
    const int cy = y + 16;
    if (icon == MB_ICONHAND) {
        Disc(r, cx + 1, cy + 1, 15, kShadow);
        Disc(r, cx, cy, 15, kDarkShadow);
        Disc(r, cx, cy, 14, kRed);
        SetColour(r, kHighlight);
        for (int t = -1; t <= 1; ++t) {
            SDL_RenderDrawLine(r, cx - 7 + t, cy - 7, cx + 7 + t, cy + 7);
            SDL_RenderDrawLine(r, cx + 7 + t, cy - 7, cx - 7 + t, cy + 7);
        }
        return;
    }
    constexpr SDL_Color kBlue{47, 110, 242, 255};
    Disc(r, cx + 1, cy + 1, 15, kShadow);
    Disc(r, cx, cy, 15, kDarkShadow);
    Disc(r, cx, cy, 14, kBlue);
    Fill(r, SDL_Rect{cx - 2, cy - 10, 4, 4}, kHighlight);
    Fill(r, SDL_Rect{cx - 2, cy - 3, 4, 12}, kHighlight);
}

bool Intersect(const SDL_Rect& a, const SDL_Rect& b, SDL_Rect* out) {
    return SDL_IntersectRect(&a, &b, out) == SDL_TRUE;
}

bool Inside(const SDL_Rect& rect, int x, int y) {
    return x >= rect.x && y >= rect.y && x < rect.x + rect.w && y < rect.y + rect.h;
}

}  // namespace

void SdlSetModalIdleHook(SdlModalIdleHook hook, void* user) {
    g_idleHook = hook;
    g_idleUser = user;
}

const SdlDialogFont& SdlGetDialogFont(const std::string& name, int points) {
    auto key = std::make_pair(name, points);
    auto& fonts = Fonts();
    auto found = fonts.find(key);
    if (found != fonts.end()) {
        return *found->second;
    }
    auto font = std::make_unique<SdlDialogFont>();
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        return *fonts.emplace(key, std::move(font)).first->second;
    }
    std::string file = FindFontFile(name);
    const char* fallbacks[] = {"/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
                               "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
    // Points at the desktop's 96 dots per inch.
    const int pixels = std::max(6, MulDiv(points, 96, 72));
    font->regular = file.empty() ? nullptr : TTF_OpenFont(file.c_str(), pixels);
    for (const char* fallback : fallbacks) {
        if (font->regular == nullptr) {
            file = fallback;
            font->regular = TTF_OpenFont(fallback, pixels);
        }
    }
    if (font->regular != nullptr) {
        font->bold = TTF_OpenFont(file.c_str(), pixels);
        if (font->bold != nullptr) {
            TTF_SetFontStyle(font->bold, TTF_STYLE_BOLD);
        }
        // Dialog base units: the average width of the letters and the height.
        int width = 0;
        TTF_SizeUTF8(font->regular, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", &width,
                     nullptr);
        font->baseX = std::max(1, (width / 26 + 1) / 2);
        font->baseY = std::max(1, TTF_FontHeight(font->regular));
    }
    return *fonts.emplace(key, std::move(font)).first->second;
}

void SdlCloseDialogFonts() {
    for (auto& entry : Fonts()) {
        if (entry.second->regular != nullptr) {
            TTF_CloseFont(entry.second->regular);
        }
        if (entry.second->bold != nullptr) {
            TTF_CloseFont(entry.second->bold);
        }
    }
    Fonts().clear();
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

LResult SdlModalUi::SendItem(int id, uint32_t message, WParam wParam, LParam /*lParam*/) {
    const int index = IndexOf(id);
    if (index < 0) {
        return 0;
    }
    Control& control = controls_[static_cast<size_t>(index)];
    if (message == EM_LIMITTEXT && control.kind == DLGCTL_EDIT) {
        control.limit = wParam != 0 ? static_cast<uint32_t>(wParam) : EDIT_DEFAULT_LIMIT;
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

// ---- Input ----

int SdlModalUi::FocusedButtonOr(int otherwise) const {
    if (focus_ >= 0 && IsButton(controls_[static_cast<size_t>(focus_)].kind)) {
        return controls_[static_cast<size_t>(focus_)].id;
    }
    return otherwise;
}

void SdlModalUi::MoveFocus(int step) {
    const int n = static_cast<int>(controls_.size());
    for (int k = 1; k <= n; ++k) {
        const int start = focus_ >= 0 ? focus_ : (step > 0 ? -1 : n);
        const int i = ((start + step * k) % n + n) % n;
        const Control& c = controls_[static_cast<size_t>(i)];
        if ((c.style & WS_TABSTOP) != 0 && (IsButton(c.kind) || c.kind == DLGCTL_EDIT)) {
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

bool SdlModalUi::InClient(int x, int y, SDL_Rect* rect) const {
    SDL_Rect screen{rect->x + client_.x, rect->y + client_.y, rect->w, rect->h};
    *rect = screen;
    return Inside(box_, x, y) && Inside(screen, x, y);
}

bool SdlModalUi::HandleEvent(const SDL_Event& windowEvent) {
    if (SdlIsFullscreenKey(windowEvent)) {
        if (windowEvent.key.repeat == 0) {
            SdlSetFullscreen(owner_.context, !owner_.context.fullscreen);
        }
        dirty_ = true;
        return true;
    }
    // The pointer's position in the box's own space: the frame's.
    const SDL_Event event = SdlEventToFrame(owner_.context, windowEvent);
    switch (event.type) {
        case SDL_CONTROLLERBUTTONDOWN: {
            // A pad in a box: A is Enter, B is Esc, the d-pad the arrows.
            SDL_Event key{};
            key.type = SDL_KEYDOWN;
            switch (event.cbutton.button) {
                case SDL_CONTROLLER_BUTTON_A:
                    key.key.keysym.sym = SDLK_RETURN;
                    break;
                case SDL_CONTROLLER_BUTTON_B:
                    key.key.keysym.sym = SDLK_ESCAPE;
                    break;
                case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
                    key.key.keysym.sym = SDLK_LEFT;
                    break;
                case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
                    key.key.keysym.sym = SDLK_RIGHT;
                    break;
                case SDL_CONTROLLER_BUTTON_DPAD_UP:
                    key.key.keysym.sym = SDLK_UP;
                    break;
                case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
                    key.key.keysym.sym = SDLK_DOWN;
                    break;
                default:
                    return true;
            }
            key.key.keysym.scancode = SDL_SCANCODE_UNKNOWN;  // no key to wait for
            HandleEvent(key);
            return true;
        }
        case SDL_CONTROLLERBUTTONUP:
            return true;
        case SDL_KEYDOWN: {
            const SDL_Keycode key = event.key.keysym.sym;
            const bool repeat = event.key.repeat != 0;
            if (key == SDLK_ESCAPE) {
                if (!repeat) {
                    endKey_ = event.key.keysym.scancode;
                    Command(IDCANCEL);
                }
            } else if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
                if (!repeat) {
                    endKey_ = event.key.keysym.scancode;
                    Command(FocusedButtonOr(defaultId_ != 0 ? defaultId_ : IDOK));
                }
            } else if (key == SDLK_TAB) {
                MoveFocus((event.key.keysym.mod & KMOD_SHIFT) != 0 ? -1 : 1);
            } else if (focus_ >= 0 && controls_[static_cast<size_t>(focus_)].kind == DLGCTL_EDIT) {
                EditKey(controls_[static_cast<size_t>(focus_)], key, event.key.keysym.mod);
            } else if (focus_ >= 0 && key == SDLK_SPACE && !repeat) {
                endKey_ = event.key.keysym.scancode;
                Command(FocusedButtonOr(IDOK));
            } else if (messageBox_ && (key == SDLK_LEFT || key == SDLK_UP)) {
                MoveFocus(-1);
            } else if (messageBox_ && (key == SDLK_RIGHT || key == SDLK_DOWN)) {
                MoveFocus(1);
            }
            if (ended_ == false) {
                endKey_ = SDL_SCANCODE_UNKNOWN;
            }
            return true;
        }
        case SDL_KEYUP:
        case SDL_TEXTEDITING:
            return true;
        case SDL_TEXTINPUT:
            if (focus_ >= 0 && controls_[static_cast<size_t>(focus_)].kind == DLGCTL_EDIT) {
                EditInsert(controls_[static_cast<size_t>(focus_)], event.text.text);
            }
            return true;
        case SDL_MOUSEBUTTONDOWN: {
            if (event.button.button != SDL_BUTTON_LEFT) {
                return true;
            }
            const int x = event.button.x;
            const int y = event.button.y;
            if (Inside(CloseBox(), x, y) && Inside(box_, x, y)) {
                pressed_ = -2;
                pressedInside_ = true;
                dirty_ = true;
                return true;
            }
            for (size_t i = 0; i < controls_.size(); ++i) {
                Control& c = controls_[i];
                SDL_Rect rect = c.rect;
                if (!InClient(x, y, &rect)) {
                    continue;
                }
                if (IsButton(c.kind)) {
                    focus_ = static_cast<int>(i);
                    pressed_ = static_cast<int>(i);
                    pressedInside_ = true;
                    dirty_ = true;
                    break;
                }
                if (c.kind == DLGCTL_EDIT) {
                    focus_ = static_cast<int>(i);
                    EditClick(c, x - rect.x);
                    break;
                }
            }
            return true;
        }
        case SDL_MOUSEMOTION:
            if (pressed_ != -1) {
                SDL_Rect rect =
                    pressed_ == -2 ? CloseBox() : controls_[static_cast<size_t>(pressed_)].rect;
                const bool inside = pressed_ == -2
                                        ? Inside(rect, event.motion.x, event.motion.y)
                                        : InClient(event.motion.x, event.motion.y, &rect);
                if (inside != pressedInside_) {
                    pressedInside_ = inside;
                    dirty_ = true;
                }
            }
            return true;
        case SDL_MOUSEBUTTONUP: {
            if (event.button.button != SDL_BUTTON_LEFT || pressed_ == -1) {
                return true;
            }
            const int which = pressed_;
            pressed_ = -1;
            dirty_ = true;
            SDL_Rect rect = which == -2 ? CloseBox() : controls_[static_cast<size_t>(which)].rect;
            const bool inside = which == -2 ? Inside(rect, event.button.x, event.button.y)
                                            : InClient(event.button.x, event.button.y, &rect);
            if (inside) {
                Command(which == -2 ? IDCANCEL : controls_[static_cast<size_t>(which)].id);
            }
            return true;
        }
        case SDL_MOUSEWHEEL:
            return true;
        case SDL_WINDOWEVENT:
            dirty_ = true;
            return false;  // focus changes and closing are the window's
        default:
            return false;
    }
}

int SdlModalUi::TextWidth(const std::string& text, TTF_Font* font) const {
    if (text.empty() || font == nullptr) {
        return 0;
    }
    int w = 0;
    TTF_SizeUTF8(font, text.c_str(), &w, nullptr);
    return w;
}

std::string SdlModalUi::FitText(const std::string& text, int width, TTF_Font* font) const {
    // A character whose bytes are not all there (a name cut short by bytes) is left out.
    std::string fitted = text.substr(0, Utf8CutPoint(text, text.size()));
    if (font == nullptr || TextWidth(fitted, font) <= width) {
        return fitted;
    }
    const std::string ellipsis = TTF_GlyphIsProvided32(font, 0x2026) != 0 ? "\u2026" : "...";
    size_t end = fitted.size();
    while (end > 0 && TextWidth(fitted.substr(0, end) + ellipsis, font) > width) {
        end = Utf8PrevBoundary(fitted, end);
    }
    // Blanks before the ellipsis would only push it away from the name.
    while (end > 0 && fitted[end - 1] == ' ') {
        --end;
    }
    return fitted.substr(0, end) + ellipsis;
}

std::string SdlModalUi::ShownText(int id) const {
    const int index = IndexOf(id);
    if (index < 0 || font_ == nullptr) {
        return "";
    }
    const Control& control = controls_[static_cast<size_t>(index)];
    if (control.kind != DLGCTL_STATIC || control.multiline ||
        (control.style & SS_LEFTNOWORDWRAP) != SS_LEFTNOWORDWRAP) {
        return control.text;
    }
    return FitText(control.text, control.rect.w, font_->regular);
}

void SdlModalUi::EditInsert(Control& edit, const std::string& text) {
    const int inner = edit.rect.w - 4 - 2 * kEditMargin;
    for (size_t i = 0; i < text.size(); i = Utf8NextBoundary(text, i)) {
        const std::string ch = text.substr(i, Utf8NextBoundary(text, i) - i);
        const unsigned char first = static_cast<unsigned char>(ch[0]);
        if (first < 0x20 || first == 0x7F) {
            continue;
        }
        if (Utf8CharCount(edit.text) >= edit.limit) {
            break;
        }
        std::string longer = edit.text;
        longer.insert(edit.caret, ch);
        if ((edit.style & ES_AUTOHSCROLL) == 0 && TextWidth(longer, font_->regular) > inner) {
            break;  // a field that does not scroll takes what it can show
        }
        edit.text = std::move(longer);
        edit.caret += ch.size();
    }
    EditScrollToCaret(edit);
    caretOn_ = true;
    caretTime_ = SDL_GetTicks();
    dirty_ = true;
}

void SdlModalUi::EditKey(Control& edit, SDL_Keycode key, uint16_t mod) {
    switch (key) {
        case SDLK_BACKSPACE:
            if (edit.caret > 0) {
                const size_t from = Utf8PrevBoundary(edit.text, edit.caret);
                edit.text.erase(from, edit.caret - from);
                edit.caret = from;
            }
            break;
        case SDLK_DELETE:
            if (edit.caret < edit.text.size()) {
                edit.text.erase(edit.caret, Utf8NextBoundary(edit.text, edit.caret) - edit.caret);
            }
            break;
        case SDLK_LEFT:
            edit.caret = Utf8PrevBoundary(edit.text, edit.caret);
            break;
        case SDLK_RIGHT:
            edit.caret = Utf8NextBoundary(edit.text, edit.caret);
            break;
        case SDLK_HOME:
            edit.caret = 0;
            break;
        case SDLK_END:
            edit.caret = edit.text.size();
            break;
        case SDLK_v:
            if ((mod & KMOD_CTRL) != 0 && SDL_HasClipboardText() == SDL_TRUE) {
                char* clip = SDL_GetClipboardText();
                std::string text = clip != nullptr ? clip : "";
                SDL_free(clip);
                EditInsert(edit, text.substr(0, text.find_first_of("\r\n")));
            }
            return;
        default:
            return;
    }
    EditScrollToCaret(edit);
    caretOn_ = true;
    caretTime_ = SDL_GetTicks();
    dirty_ = true;
}

void SdlModalUi::EditScrollToCaret(Control& edit) {
    if (font_ == nullptr) {
        return;
    }
    const int inner = std::max(1, edit.rect.w - 4 - 2 * kEditMargin);
    edit.scroll = std::min(edit.scroll, edit.caret);
    while (edit.scroll < edit.caret &&
           TextWidth(edit.text.substr(edit.scroll, edit.caret - edit.scroll), font_->regular) >
               inner) {
        edit.scroll = Utf8NextBoundary(edit.text, edit.scroll);
    }
    // Scroll back while the text from an earlier start still shows the caret.
    while (edit.scroll > 0) {
        const size_t earlier = Utf8PrevBoundary(edit.text, edit.scroll);
        if (TextWidth(edit.text.substr(earlier), font_->regular) > inner) {
            break;
        }
        edit.scroll = earlier;
    }
}

void SdlModalUi::EditClick(Control& edit, int x) {
    const int target = x - 2 - kEditMargin;
    size_t best = edit.scroll;
    int bestDistance = std::abs(target);
    for (size_t i = edit.scroll; i < edit.text.size();) {
        i = Utf8NextBoundary(edit.text, i);
        const int w = TextWidth(edit.text.substr(edit.scroll, i - edit.scroll), font_->regular);
        if (std::abs(w - target) < bestDistance) {
            bestDistance = std::abs(w - target);
            best = i;
        }
    }
    edit.caret = best;
    caretOn_ = true;
    caretTime_ = SDL_GetTicks();
    dirty_ = true;
}

// ---- Drawing ----

void SdlModalUi::Draw() {
    SDL_Renderer* renderer = owner_.context.renderer;
    if (renderer == nullptr) {
        return;
    }
    // Leave the renderer as the graphics service set it.
    SDL_Texture* target = SDL_GetRenderTarget(renderer);
    // The box is drawn over the frame in the frame's own size, and the whole
    // is scaled into the window like a game frame.
    SDL_Texture* canvas = SdlBoxFrame(owner_.context);
    SDL_SetRenderTarget(renderer, canvas);
    SDL_Rect viewport;
    SDL_RenderGetViewport(renderer, &viewport);
    const bool clipped = SDL_RenderIsClipEnabled(renderer) == SDL_TRUE;
    SDL_Rect clip;
    SDL_RenderGetClipRect(renderer, &clip);
    SDL_BlendMode blend;
    SDL_GetRenderDrawBlendMode(renderer, &blend);
    Uint8 r, g, b, a;
    SDL_GetRenderDrawColor(renderer, &r, &g, &b, &a);

    SDL_RenderSetViewport(renderer, nullptr);
    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    if (owner_.context.lastFrame != nullptr) {
        SDL_RenderCopy(renderer, owner_.context.lastFrame, nullptr, nullptr);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        Fill(renderer, SDL_Rect{0, 0, ScreenWidth(), ScreenHeight()}, SDL_Color{0, 0, 0, 80});
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    } else {
        Fill(renderer, SDL_Rect{0, 0, ScreenWidth(), ScreenHeight()}, kDesktop);
    }
    std::vector<SdlModalUi*> chain;
    for (SdlModalUi* ui = this; ui != nullptr; ui = ui->parent) {
        chain.insert(chain.begin(), ui);
    }
    for (SdlModalUi* ui : chain) {
        ui->DrawBox(renderer);
    }
    SDL_RenderSetClipRect(renderer, nullptr);
    if (canvas != nullptr) {
        SdlPresentFrame(owner_.context, canvas);
    } else {
        SDL_RenderPresent(renderer);
    }

    SDL_SetRenderTarget(renderer, target);
    SDL_RenderSetViewport(renderer, &viewport);
    SDL_RenderSetClipRect(renderer, clipped ? &clip : nullptr);
    SDL_SetRenderDrawBlendMode(renderer, blend);
    SDL_SetRenderDrawColor(renderer, r, g, b, a);
}

void SdlModalUi::DrawText(SDL_Renderer* renderer, const std::string& text, SDL_Rect area, int align,
                          SDL_Color colour, TTF_Font* font, const SDL_Rect& clip,
                          const SDL_Color* outline) {
    if (text.empty() || font == nullptr) {
        return;
    }
    SDL_Rect visible = clip;
    if (visible.w <= 0 || visible.h <= 0) {
        return;
    }
    SDL_Surface* surface = TTF_RenderUTF8_Blended(font, text.c_str(), colour);
    if (surface == nullptr) {
        return;
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
    if (texture != nullptr) {
        SDL_Rect dest{area.x, area.y, surface->w, surface->h};
        if (align == SS_CENTER) {
            dest.x = area.x + (area.w - surface->w) / 2;
        } else if (align == SS_RIGHT) {
            dest.x = area.x + area.w - surface->w;
        }
        SDL_RenderSetClipRect(renderer, &visible);
        SDL_Surface* ring =
            outline != nullptr ? TTF_RenderUTF8_Blended(font, text.c_str(), *outline) : nullptr;
        SDL_Texture* ringTexture =
            ring != nullptr ? SDL_CreateTextureFromSurface(renderer, ring) : nullptr;
        if (ringTexture != nullptr) {
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    SDL_Rect at{dest.x + dx, dest.y + dy, dest.w, dest.h};
                    SDL_RenderCopy(renderer, ringTexture, nullptr, &at);
                }
            }
            SDL_DestroyTexture(ringTexture);
        }
        if (ring != nullptr) {
            SDL_FreeSurface(ring);
        }
        SDL_RenderCopy(renderer, texture, nullptr, &dest);
        SDL_DestroyTexture(texture);
    }
    SDL_FreeSurface(surface);
}

void SdlModalUi::DrawBox(SDL_Renderer* renderer) {
    SDL_RenderSetClipRect(renderer, &box_);
    // Frame and face: the ring's plum, gold and red around the cream panel.
    SDL_Rect outer{box_.x, box_.y, clientWidth_ + 2 * kBorder,
                   clientHeight_ + 2 * kBorder + kCaption};
    Fill(renderer, outer, kFace);
    Edge(renderer, outer, kDarkShadow, kDarkShadow);
    Edge(renderer, Shrink(outer, 1), kGold, kGoldDark);
    Edge(renderer, Shrink(outer, 2), kRed, kRedDark);
    // Caption: red with the tent's diagonal stripes, a gold seam under it, the
    // title in white letters outlined in plum, and the close box.
    const SDL_Rect caption{box_.x + kBorder, box_.y + kBorder, outer.w - 2 * kBorder, kCaption - 1};
    Fill(renderer, caption, kRed);
    SDL_RenderSetClipRect(renderer, &caption);
    for (int x = -caption.h; x < caption.w; x += 12) {
        for (int w = 0; w < 5; ++w) {
            SetColour(renderer, kCaptionStripe);
            SDL_RenderDrawLine(renderer, caption.x + x + w, caption.y + caption.h - 1,
                               caption.x + x + w + caption.h - 1, caption.y);
        }
    }
    SDL_RenderSetClipRect(renderer, &box_);
    HLine(renderer, caption.x, caption.x + caption.w - 1, caption.y + caption.h - 1, kGold);
    SDL_Rect clip;
    Intersect(box_, caption, &clip);
    const SDL_Rect closeBox = CloseBox();
    SDL_Rect titleArea{caption.x + 3, caption.y + (caption.h - TTF_FontHeight(font_->bold)) / 2,
                       closeBox.x - caption.x - 6, TTF_FontHeight(font_->bold)};
    Intersect(clip, titleArea, &clip);
    DrawText(renderer, title_, titleArea, SS_LEFT, kCaptionText, font_->bold, clip, &kDarkShadow);
    SDL_RenderSetClipRect(renderer, &box_);
    const bool closeDown = pressed_ == -2 && pressedInside_;
    if (closeDown) {
        Sign(renderer, closeBox, kGoldDark, kGold, kGoldDark);
    } else {
        Raised(renderer, closeBox);
    }
    SetColour(renderer, kText);
    const int cx = closeBox.x + 4 + (closeDown ? 1 : 0);
    const int cy = closeBox.y + 3 + (closeDown ? 1 : 0);
    for (int t = 0; t < 2; ++t) {
        SDL_RenderDrawLine(renderer, cx + t, cy, cx + 6 + t, cy + 6);
        SDL_RenderDrawLine(renderer, cx + 6 + t, cy, cx + t, cy + 6);
    }
    // Controls.
    for (size_t i = 0; i < controls_.size(); ++i) {
        DrawControl(renderer, controls_[i], static_cast<int>(i) == focus_);
    }
}

void SdlModalUi::DrawControl(SDL_Renderer* renderer, const Control& control, bool focused) {
    const SDL_Rect rect{client_.x + control.rect.x, client_.y + control.rect.y, control.rect.w,
                        control.rect.h};
    SDL_Rect clip;
    if (!Intersect(rect, box_, &clip)) {
        return;
    }
    SDL_Rect clientClip;
    Intersect(client_, box_, &clientClip);
    if (!Intersect(clip, clientClip, &clip)) {
        return;
    }
    SDL_RenderSetClipRect(renderer, &clip);
    TTF_Font* font = font_->regular;
    const int lineHeight = TTF_FontLineSkip(font);
    switch (control.kind) {
        case DLGCTL_STATIC: {
            if (control.icon != 0) {
                DrawIcon(renderer, rect.x, rect.y, control.icon);
                break;
            }
            const int align = static_cast<int>(control.style & 0x3);
            std::vector<std::string> lines;
            if (control.multiline) {
                size_t start = 0;
                while (start <= control.text.size()) {
                    const size_t end = control.text.find('\n', start);
                    lines.push_back(control.text.substr(start, end - start));
                    if (end == std::string::npos) {
                        break;
                    }
                    start = end + 1;
                }
            } else if ((control.style & SS_LEFTNOWORDWRAP) != SS_LEFTNOWORDWRAP &&
                       rect.h >= 2 * lineHeight && TextWidth(control.text, font) > rect.w) {
                // Word wrap where the control has room for more than one line.
                std::string line;
                size_t i = 0;
                while (i < control.text.size()) {
                    size_t space = control.text.find(' ', i);
                    std::string word = control.text.substr(
                        i, space == std::string::npos ? std::string::npos : space - i + 1);
                    if (!line.empty() && TextWidth(line + word, font) > rect.w) {
                        lines.push_back(line);
                        line.clear();
                    }
                    line += word;
                    i = space == std::string::npos ? control.text.size() : space + 1;
                }
                lines.push_back(line);
            } else if ((control.style & SS_LEFTNOWORDWRAP) == SS_LEFTNOWORDWRAP) {
                lines.push_back(FitText(control.text, rect.w, font));
            } else {
                lines.push_back(control.text);
            }
            // A one-line text a little wider than its control (the font is not
            // the old bitmap font) may run on into the free dialog face rather
            // than lose its last letters; a no-wrap text keeps to its column.
            SDL_Rect textClip = clip;
            if (!control.multiline && lines.size() == 1 &&
                (control.style & SS_LEFTNOWORDWRAP) != SS_LEFTNOWORDWRAP) {
                SDL_Rect band{clientClip.x, clip.y, clientClip.w, clip.h};
                Intersect(band, clientClip, &textClip);
            }
            for (size_t n = 0; n < lines.size(); ++n) {
                SDL_Rect area{rect.x, rect.y + static_cast<int>(n) * lineHeight, rect.w,
                              lineHeight};
                SDL_Rect lineClip;
                if (Intersect(area, textClip, &lineClip) || lines.size() == 1) {
                    DrawText(renderer, lines[n], area, align, kText, font,
                             lines.size() == 1 ? textClip : lineClip);
                }
            }
            break;
        }
        case DLGCTL_GROUPBOX: {
            const int top = rect.y + (control.text.empty() ? 0 : lineHeight / 2);
            SDL_Rect frame{rect.x, top, rect.w - 1, rect.h - (top - rect.y) - 1};
            SetColour(renderer, kShadow);
            SDL_RenderDrawRect(renderer, &frame);
            frame.x += 1;
            frame.y += 1;
            SetColour(renderer, kHighlight);
            SDL_RenderDrawRect(renderer, &frame);
            if (!control.text.empty()) {
                const int w = TextWidth(control.text, font) + 4;
                Fill(renderer, SDL_Rect{rect.x + 6, rect.y, w, lineHeight}, kFace);  // the panel
                DrawText(renderer, control.text, SDL_Rect{rect.x + 8, rect.y, w, lineHeight},
                         SS_LEFT, kText, font, clip);
            }
            break;
        }
        case DLGCTL_PUSHBUTTON:
        case DLGCTL_DEFPUSHBUTTON: {
            const bool down = pressed_ >= 0 && pressedInside_ &&
                              controls_[static_cast<size_t>(pressed_)].id == control.id;
            const bool isDefault =
                focus_ >= 0 && IsButton(controls_[static_cast<size_t>(focus_)].kind)
                    ? focused
                    : control.id == defaultId_;
            // A red sign; the default button has a second plum ring, a pressed
            // one is darker and its letters move down a pixel.
            SDL_Rect face = rect;
            if (isDefault) {
                SetColour(renderer, kDarkShadow);
                SDL_Rect ring = Shrink(rect, 1);
                SDL_RenderDrawRect(renderer, &ring);
                HLine(renderer, rect.x + 2, rect.x + rect.w - 3, rect.y, kDarkShadow);
                HLine(renderer, rect.x + 2, rect.x + rect.w - 3, rect.y + rect.h - 1, kDarkShadow);
                VLine(renderer, rect.x, rect.y + 2, rect.y + rect.h - 3, kDarkShadow);
                VLine(renderer, rect.x + rect.w - 1, rect.y + 2, rect.y + rect.h - 3, kDarkShadow);
                face = Shrink(rect, 1);
            }
            if (down) {
                Sign(renderer, face, kRedDark, kRed, kGoldDark);
            } else {
                Sign(renderer, face, kRedLight, kRedDark, kGold);
            }
            const int shift = down ? 1 : 0;
            SDL_Rect area{face.x + shift, face.y + (face.h - lineHeight) / 2 + shift, face.w,
                          lineHeight};
            DrawText(renderer, control.text, area, SS_CENTER, kCaptionText, font_->bold, clip,
                     &kDarkShadow);
            if (focused) {
                DottedRect(renderer, Shrink(face, 3));
            }
            break;
        }
        case DLGCTL_EDIT: {
            Sunken(renderer, rect, kWindow);
            SDL_Rect inner{rect.x + 2 + kEditMargin, rect.y + 2, rect.w - 4 - 2 * kEditMargin,
                           rect.h - 4};
            SDL_Rect innerClip;
            if (!Intersect(inner, clip, &innerClip)) {
                break;
            }
            const std::string shown =
                control.text.substr(std::min(control.scroll, control.text.size()));
            SDL_Rect area{inner.x, inner.y + (inner.h - lineHeight) / 2, inner.w + 64, lineHeight};
            DrawText(renderer, shown, area, SS_LEFT, kText, font, innerClip);
            if (focused && caretOn_) {
                const int x =
                    inner.x +
                    TextWidth(control.text.substr(control.scroll, control.caret - control.scroll),
                              font);
                SDL_RenderSetClipRect(renderer, &innerClip);
                VLine(renderer, x, area.y, area.y + TTF_FontHeight(font) - 1, kRed);
            }
            break;
        }
    }
}
