// Message boxes and the dialog calls of the SDL window system: a box is laid
// out like the desktop's (icon, text, a row of buttons) and run by the same
// modal loop as the dialogs.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "../common/Utf8.h"
#include "DialogParts.h"
#include "DialogSdl.h"
#include "helpers/PathText.h"

namespace {

// Turns a text, a title and style bits into a modal box, and routes the dialog calls to whichever
// open modal a handle names. MessageBox measures and wraps the text in BuildMessageBox, which
// fills controls_ and the client size, then enters Run; when no window, font or renderer is to be
// had it goes to SDL's own box instead. DialogBoxParam takes the same path with a template and a
// procedure, but reports failure through lastError_. The remaining calls find their target in the
// chain of modals that starts at system.modal, so they work only while that modal is open.
constexpr int kMargin = 12;
constexpr int kIconSize = 32;
constexpr int kButtonGap = 6;
constexpr int kFrameWidth = 2 * kBorder;              // both sides of the modal frame
constexpr int kFrameHeight = 2 * kBorder + kCaption;  // and the caption

// Breaks one line of text into lines no wider than maxWidth, at blanks where
// it can and inside a word that is longer than a line by itself.
std::vector<std::string> Wrap(TTF_Font* font, const std::string& line, int maxWidth) {
    // A line that fits, an empty one included, comes back as a single entry, so blank lines in the
    // text keep their height.
    if (TextWidth(line, font) <= maxWidth) {
        return {line};
    }
    std::vector<std::string> lines;
    std::string current;
    size_t i = 0;
    while (i < line.size()) {
        const size_t next = Utf8NextBoundary(line, i);
        const std::string ch = line.substr(i, next - i);
        // The test for an empty current lets one character through even when it alone is wider
        // than maxWidth, so each line takes at least one and the loop ends.
        if (!current.empty() && TextWidth(current + ch, font) > maxWidth) {
            const size_t blank = current.find_last_of(' ');
            // With room for six equal characters, "one two" overflows at the last "o": "one" is
            // pushed, the blank is dropped and "tw" starts the next line. With no blank to break
            // at, or when the overflowing character is itself a blank, all of current is pushed.
            if (ch != " " && blank != std::string::npos && blank > 0) {
                lines.push_back(current.substr(0, blank));
                current = current.substr(blank + 1);
            } else {
                lines.push_back(current);
                current.clear();
            }
            // A blank that falls on the break is swallowed, so the next line doesn't start with
            // it.
            if (ch == " ") {
                i = next;
                continue;
            }
        }
        current += ch;
        i = next;
    }
    lines.push_back(current);
    return lines;
}

// Walks from the innermost modal outwards through parent, so a dialog with another box open above
// it is still found. Null means that no open modal has this handle.
SdlModalUi* FindModal(SdlWindowSystem& system, WindowHandle dialog) {
    for (SdlModalUi* ui = system.modal; ui != nullptr; ui = ui->parent) {
        if (ui->handle() == dialog) {
            return ui;
        }
    }
    return nullptr;
}

int FallbackBox(const char* text, const char* title, uint32_t style) {
    // No game window to draw in yet: the desktop's own box, if there is one.
    const bool hasCancel = (style & 0x0F) == MB_OKCANCEL;
    SDL_MessageBoxButtonData buttons[2] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDOK, "OK"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel"},
    };
    // A lone OK button answers Escape as well as Return.
    if (!hasCancel) {
        buttons[0].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    }
    SDL_MessageBoxData data{};
    data.flags = (style & 0xF0) == MB_ICONHAND ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
    data.title = title != nullptr ? title : "";
    data.message = text != nullptr ? text : "";
    data.numbuttons = hasCancel ? 2 : 1;
    data.buttons = buttons;
    int pressed = -1;
    // SDL leaves -1 when the box is closed without a button, so that case takes the same way out
    // as a box that could not be shown.
    if (SDL_ShowMessageBox(&data, &pressed) == 0 && pressed > 0) {
        return pressed;
    }
    // Not even that: the text goes to standard error, and the box counts as not shown.
    std::fprintf(stderr, "%s\n%s\n", data.title, data.message);
    return 0;
}

}  // namespace

bool SdlModalUi::BuildMessageBox(const std::string& text, const std::string& title,
                                 uint32_t style) {
    font_ = &SdlGetDialogFont("MS Sans Serif", 8);
    // Checked before any control is added; on false the caller shows the text through FallbackBox.
    if (font_->regular == nullptr || SdlGetOrCreateRenderer(owner_.context) == nullptr) {
        return false;
    }
    messageBox_ = true;
    boxStyle_ = style;
    title_ = title;
    TTF_Font* font = font_->regular;
    const int lineHeight = TTF_FontLineSkip(font);
    const uint32_t icon = style & 0xF0;
    const bool hasIcon = icon == MB_ICONHAND || icon == MB_ICONINFORMATION;
    // The text starts at 12 without an icon and at 12 + 32 + 12 = 56 with one.
    const int textX = kMargin + (hasIcon ? kIconSize + kMargin : 0);
    const int maxClientW = ScreenWidth() - kFrameWidth;
    const int maxClientH = ScreenHeight() - kFrameHeight;
    // At least one line height, so Wrap gets a usable width even in a very narrow window.
    const int maxTextW = std::max(lineHeight, maxClientW - textX - kMargin);

    // The text, line by line: a last line break ends the text, it adds no line.
    std::vector<std::string> lines;
    std::string body = text;
    // Tabs become blanks so that Wrap can break at them; dropping carriage returns makes "\r\n" a
    // single break.
    std::replace(body.begin(), body.end(), '\t', ' ');
    body.erase(std::remove(body.begin(), body.end(), '\r'), body.end());
    if (!body.empty() && body.back() == '\n') {
        body.pop_back();
    }
    size_t start = 0;
    while (true) {
        const size_t end = body.find('\n', start);
        // For the last line end is npos, and substr cuts the huge length down to what is left. An
        // empty body still gives one empty line.
        for (std::string& piece : Wrap(font, body.substr(start, end - start), maxTextW)) {
            lines.push_back(std::move(piece));
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    int textW = 0;
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) {
        textW = std::max(textW, TextWidth(lines[i], font));
        // The wrapped lines are joined with explicit breaks, since a single multiline control
        // shows them all.
        joined += (i > 0 ? "\n" : "") + lines[i];
    }
    const int textH = static_cast<int>(lines.size()) * lineHeight;

    const bool hasCancel = (style & 0x0F) == MB_OKCANCEL;
    const int buttons = hasCancel ? 2 : 1;
    // The size is 50 by 14 dialog units, rounded to pixels: a base of 6 by 13 gives (300 + 2) / 4
    // = 75 and (182 + 4) / 8 = 23, the same as the minimums.
    const int buttonW = std::max(75, (50 * font_->baseX + 2) / 4);
    const int buttonH = std::max(23, (14 * font_->baseY + 4) / 8);
    const int rowW = buttons * buttonW + (buttons - 1) * kButtonGap;
    const int contentH = std::max(textH, hasIcon ? kIconSize : 0);

    clientWidth_ =
        std::max({textX + textW + kMargin, rowW + 2 * kMargin, TextWidth(title, font_->bold) + 40});
    clientHeight_ = kMargin + contentH + kMargin + buttonH + kMargin;
    // Too big for the window: the text is cut off, the buttons stay in view.
    clientWidth_ = std::min(clientWidth_, std::max(maxClientW, rowW + 2 * kMargin));
    clientHeight_ = std::min(clientHeight_, std::max(maxClientH, buttonH + 2 * kMargin));
    // Counted from the bottom after the height was limited, so in a cut-off box it is the text
    // area that shrinks.
    const int buttonsY = clientHeight_ - kMargin - buttonH;

    if (hasIcon) {
        Control iconControl;
        iconControl.rect = SDL_Rect{kMargin, kMargin, kIconSize, kIconSize};
        iconControl.icon = icon;
        controls_.push_back(iconControl);
    }
    Control textControl;
    textControl.rect = SDL_Rect{textX, kMargin, clientWidth_ - textX, buttonsY - kMargin - 2};
    // Text lower than the icon is centred beside it: 13 pixels of text move down by (32 - 13) / 2
    // = 9. The height loses the same 9, so the bottom edge stays above the buttons.
    if (hasIcon && textH < kIconSize) {
        textControl.rect.y += (kIconSize - textH) / 2;
        textControl.rect.h -= (kIconSize - textH) / 2;
    }
    textControl.text = joined;
    textControl.multiline = true;
    controls_.push_back(textControl);
    int x = (clientWidth_ - rowW) / 2;
    for (int b = 0; b < buttons; ++b) {
        Control button;
        button.kind = b == 0 ? DLGCTL_DEFPUSHBUTTON : DLGCTL_PUSHBUTTON;
        button.id = b == 0 ? IDOK : IDCANCEL;
        button.text = b == 0 ? "OK" : "Cancel";
        button.style = WS_TABSTOP;
        button.rect = SDL_Rect{x, buttonsY, buttonW, buttonH};
        controls_.push_back(button);
        x += buttonW + kButtonGap;
    }
    defaultId_ = IDOK;
    // The buttons must already be in controls_ for this lookup.
    focus_ = IndexOf(IDOK);
    Place();
    return true;
}

// ---- The window system's box and dialog calls ----

int SdlWindowSystem::MessageBox(WindowHandle owner, const char* text, const char* title,
                                uint32_t style) {
    // An owner that is unknown falls back to the main window; only without either is the box drawn
    // outside the game.
    WindowRecord* record = Find(owner);
    if (record == nullptr) {
        record = Main();
    }
    // The player reads paths with our separator, whatever the caller joined them with.
    const std::string shown = PathsWithSlashes(text != nullptr ? text : "");
    if (record == nullptr) {
        return FallbackBox(shown.c_str(), title, style);
    }
    // The box lives on this stack frame, for just as long as Run needs it.
    SdlModalUi box(*this, *record);
    if (!box.BuildMessageBox(shown, title != nullptr ? title : "", style)) {
        return FallbackBox(shown.c_str(), title, style);
    }
    return static_cast<int>(box.Run(nullptr, 0));
}

intptr_t SdlWindowSystem::DialogBoxParam(ModuleHandle /*instance*/, const DialogTemplate& dialog,
                                         WindowHandle owner, DialogProc proc, LParam initParam) {
    WindowRecord* record = Find(owner);
    if (record == nullptr) {
        record = Main();
    }
    if (record == nullptr || proc == nullptr) {
        // A missing window is reported ahead of a missing procedure. Success doesn't clear
        // lastError_, so it says something only after a failure.
        lastError_ = record == nullptr ? SYSERR_INVALID_WINDOW_HANDLE : SYSERR_INVALID_PARAMETER;
        return 0;
    }
    SdlModalUi ui(*this, *record);
    if (!ui.BuildDialog(dialog)) {
        lastError_ = SYSERR_RESOURCE_NAME_NOT_FOUND;  // no font or nothing to draw with
        return 0;
    }
    return ui.Run(proc, initParam);
}

// Any open modal can be ended, not just the innermost. The object itself belongs to the call that
// runs it and is not destroyed here.
bool SdlWindowSystem::EndDialog(WindowHandle dialog, intptr_t result) {
    SdlModalUi* ui = FindModal(*this, dialog);
    if (ui == nullptr) {
        lastError_ = SYSERR_INVALID_WINDOW_HANDLE;
        return false;
    }
    ui->End(result);
    return true;
}

bool SdlWindowSystem::SetDlgItemText(WindowHandle dialog, int id, const char* text) {
    SdlModalUi* ui = FindModal(*this, dialog);
    if (ui == nullptr) {
        lastError_ = SYSERR_INVALID_WINDOW_HANDLE;
        return false;
    }
    // An unknown dialog and an unknown control leave different errors in lastError_.
    if (!ui->SetItemText(id, text)) {
        lastError_ = SYSERR_CONTROL_ID_NOT_FOUND;
        return false;
    }
    return true;
}

uint32_t SdlWindowSystem::GetDlgItemText(WindowHandle dialog, int id, char* buffer, int maxCount) {
    if (buffer == nullptr || maxCount <= 0) {
        return 0;
    }
    // Set before the lookups, so a failed call leaves an empty string in the buffer.
    buffer[0] = '\0';
    SdlModalUi* ui = FindModal(*this, dialog);
    const std::string* text = ui != nullptr ? ui->ItemText(id) : nullptr;
    if (text == nullptr) {
        lastError_ = ui == nullptr ? SYSERR_INVALID_WINDOW_HANDLE : SYSERR_CONTROL_ID_NOT_FOUND;
        return 0;
    }
    // One byte is kept for the terminator, and the count returned is in bytes without it. With
    // maxCount 4 and "abé", four bytes long, the limit of 3 would split the "é", so n is 2 and the
    // buffer holds "ab".
    const size_t n =
        Utf8CutPoint(*text, static_cast<size_t>(maxCount - 1));  // never half a character
    text->copy(buffer, n);
    buffer[n] = '\0';
    return static_cast<uint32_t>(n);
}

LResult SdlWindowSystem::SendDlgMessage(WindowHandle dialog, uint32_t message, WParam wParam,
                                        LParam lParam) {
    SdlModalUi* ui = FindModal(*this, dialog);
    if (ui == nullptr) {
        lastError_ = SYSERR_INVALID_WINDOW_HANDLE;
        return 0;
    }
    return ui->SendDialog(message, wParam, lParam);
}

LResult SdlWindowSystem::SendDlgItemMessage(WindowHandle dialog, int id, uint32_t message,
                                            WParam wParam, LParam lParam) {
    SdlModalUi* ui = FindModal(*this, dialog);
    if (ui == nullptr) {
        lastError_ = SYSERR_INVALID_WINDOW_HANDLE;
        return 0;
    }
    // The text serves only to tell whether the control exists: an empty text is still a non-null
    // pointer and lets the message through.
    if (ui->ItemText(id) == nullptr) {
        lastError_ = SYSERR_CONTROL_ID_NOT_FOUND;
        return 0;
    }
    return ui->SendItem(id, message, wParam, lParam);
}
