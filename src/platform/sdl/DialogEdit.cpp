// The single-line edit control of a box: typing, the caret's keys, pasting,
// scrolling to the caret and clicking into the text, all a whole character at
// a time; and a static text cut to its control's width.
#include <algorithm>
#include <cstdlib>

#include "../common/Utf8.h"
#include "DialogParts.h"
#include "DialogSdl.h"

// Caret and scroll are byte offsets into an edit's text, and the steps here move them from one
// UTF-8 character boundary to another. Typed and pasted text goes through EditInsert, other keys
// through EditKey, and both bring the caret into view with EditScrollToCaret, which picks the
// first character shown. EditClick measures from that same offset. Each change restarts the
// caret's blink and marks the box for redrawing. Static texts take a separate path: ShownText
// decides whether FitText shortens them.
std::string SdlModalUi::FitText(const std::string& text, int width, TTF_Font* font) const {
    // A character whose bytes are not all there (a name cut short by bytes) is left out.
    std::string fitted = text.substr(0, Utf8CutPoint(text, text.size()));
    if (font == nullptr || TextWidth(fitted, font) <= width) {
        return fitted;
    }
    const std::string ellipsis = TTF_GlyphIsProvided32(font, 0x2026) != 0 ? "\u2026" : "...";
    size_t end = fitted.size();
    // With 10-pixel characters and ellipsis and a width of 60, "Long name" is cut to "Long " (50 +
    // 10), and the blank then goes too. At end 0 the ellipsis is returned even if it is wider than
    // the width.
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
    // The style is compared with the whole mask because SS_LEFTNOWORDWRAP has more than one bit
    // set, and other static styles share some of them.
    if (control.kind != DLGCTL_STATIC || control.multiline ||
        (control.style & SS_LEFTNOWORDWRAP) != SS_LEFTNOWORDWRAP) {
        return control.text;
    }
    return FitText(control.text, control.rect.w, font_->regular);
}

// Takes the text character by character, so a paste that is too long keeps the part that fits.
// Control characters are skipped, while reaching the limit, counted in characters and not bytes,
// ends the loop.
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
        // The width is tried on a copy, so a refused character leaves text and caret as they were.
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
                // Only the first line is pasted: "ab\ncd" gives "ab". Without a line break
                // find_first_of returns npos and substr takes it all.
                EditInsert(edit, text.substr(0, text.find_first_of("\r\n")));
            }
            // EditInsert has already scrolled and asked for the redraw.
            return;
        default:
            return;
    }
    EditScrollToCaret(edit);
    caretOn_ = true;
    caretTime_ = SDL_GetTicks();
    dirty_ = true;
}

// First moves the start right until the caret fits, then left while the whole rest of the text
// fits, so deleting leaves no needless gap. With 10-pixel characters, 50 pixels of room and the
// caret after 8 characters, scroll goes from 0 to 3; with two deleted at the end it returns to 1.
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

// Here x counts from the control's left edge. The boundary nearest the click wins, the earlier one
// on a tie: with 10-pixel characters, target 14 puts the caret after the first.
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
