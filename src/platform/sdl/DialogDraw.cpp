// Drawing a box in the game's circus look, over the last game frame: the
// frame and striped caption, the icons, static texts, group boxes, buttons as
// the menu's signs, edit fields with their caret, tick boxes and choices.
#include <algorithm>
#include <string>
#include <vector>

#include "DialogParts.h"
#include "DialogSdl.h"

namespace {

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

void SetColour(SDL_Renderer* r, SDL_Color c) {
    SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
}

void Fill(SDL_Renderer* r, SDL_Rect rect, SDL_Color c) {
    SetColour(r, c);
    SDL_RenderFillRect(r, &rect);
}

// Both ends are drawn, so a row of width w runs from x to x + w - 1; VLine counts its ends the
// same way.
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
    // The bottom and right lines come last, so the top right and bottom left corner pixels, which
    // two lines share, take the second colour.
    HLine(r, rect.x, x1, rect.y, topLeft);
    VLine(r, rect.x, rect.y, y1, topLeft);
    HLine(r, rect.x, x1, y1, bottomRight);
    VLine(r, x1, rect.y, y1, bottomRight);
}

// The result can have a zero or negative size when the rectangle is small; Edge skips such a ring.
SDL_Rect Shrink(SDL_Rect rect, int by) {
    return SDL_Rect{rect.x + by, rect.y + by, rect.w - 2 * by, rect.h - 2 * by};
}

// A vertical blend from `top` to `bottom` over the rectangle.
void Gradient(SDL_Renderer* r, SDL_Rect rect, SDL_Color top, SDL_Color bottom) {
    for (int y = 0; y < rect.h; ++y) {
        // Runs from 0 on the first row to 255 on the last: five rows give 0, 63, 127, 191 and 255.
        // A single row has no span to divide by and takes the top colour.
        const int t = rect.h > 1 ? y * 255 / (rect.h - 1) : 0;
        // The difference is worked out as an int because it may be negative: from 244 to 176 at t
        // = 127 it adds -33 and gives 211.
        auto mix = [t](Uint8 a, Uint8 b) { return static_cast<Uint8>(a + (b - a) * t / 255); };
        HLine(r, rect.x, rect.x + rect.w - 1, rect.y + y,
              SDL_Color{mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b), 255});
    }
}

// A sign like the menu's: a plum outline with its corners rounded off, a gold
// rim inside it, and the face in `top` to `bottom`. The corner pixels keep
// what was behind them.
void Sign(SDL_Renderer* r, SDL_Rect rect, SDL_Color top, SDL_Color bottom, SDL_Color rim) {
    // Outline and rim take two pixels on each side, so anything under four pixels has no room for
    // them and becomes a plain block.
    if (rect.w < 4 || rect.h < 4) {
        Fill(r, rect, top);
        return;
    }
    const int x1 = rect.x + rect.w - 1, y1 = rect.y + rect.h - 1;
    // Each outline line stops one pixel short of the corners, which is what rounds them.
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

// Fills first, then draws a plum outline and an inner ring that is tan at the top and left only;
// its other two sides use the inside colour and so vanish, which makes the field look recessed.
void Sunken(SDL_Renderer* r, SDL_Rect rect, SDL_Color inside) {
    Fill(r, rect, inside);
    Edge(r, rect, kDarkShadow, kDarkShadow);
    Edge(r, Shrink(rect, 1), kShadow, inside);
}

void DottedRect(SDL_Renderer* r, SDL_Rect rect) {
    SetColour(r, kGold);
    // Every second pixel is set on both the top and bottom rows, then the same is done for the two
    // side columns.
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
        // Finds the widest half row still inside the circle. For radius 2 the half widths are 0,
        // 1, 2, 1, 0, so the rows are 1, 3, 5, 3 and 1 pixels long.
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
    // An icon value other than MB_ICONHAND falls through to the blue "i".
    if (icon == MB_ICONHAND) {
        // Painted from back to front: a shadow one pixel down and right, the plum disc, then a
        // face one pixel smaller that leaves the plum as an outline.
        Disc(r, cx + 1, cy + 1, 15, kShadow);
        Disc(r, cx, cy, 15, kDarkShadow);
        Disc(r, cx, cy, 14, kRed);
        SetColour(r, kHighlight);
        // Three copies of each diagonal, side by side, give the cross its thickness.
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
    // The dot covers four rows from cy - 10, and after a gap of three rows the stem covers twelve
    // from cy - 3.
    Fill(r, SDL_Rect{cx - 2, cy - 10, 4, 4}, kHighlight);
    Fill(r, SDL_Rect{cx - 2, cy - 3, 4, 12}, kHighlight);
}

bool Intersect(const SDL_Rect& a, const SDL_Rect& b, SDL_Rect* out) {
    return SDL_IntersectRect(&a, &b, out) == SDL_TRUE;
}

}  // namespace

// Repaints the backdrop and the whole stack of boxes on each call, since a box may leave parts of
// its parents in view. The target, blend mode and draw colour are noted first and put back after
// presenting.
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
    // A null canvas makes the window itself the target; the end of the method then presents
    // directly instead of through SdlPresentFrame.
    SDL_SetRenderTarget(renderer, canvas);
    SDL_Rect viewport;
    SDL_RenderGetViewport(renderer, &viewport);
    // SDL turns clipping off for a null rectangle, so this flag decides at the end between null
    // and the saved rectangle.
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
    if (SDL_Texture* last = SdlLastFrame(owner_.context); last != nullptr) {
        SDL_RenderCopy(renderer, last, nullptr, nullptr);
        // Blending is needed only for this dimming layer: black at alpha 80 of 255 takes a channel
        // of 200 down to about 137. The mode goes back to plain overwriting before the boxes are
        // drawn.
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        Fill(renderer, SDL_Rect{0, 0, ScreenWidth(), ScreenHeight()}, SDL_Color{0, 0, 0, 80});
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    } else {
        Fill(renderer, SDL_Rect{0, 0, ScreenWidth(), ScreenHeight()}, kDesktop);
    }
    std::vector<SdlModalUi*> chain;
    for (SdlModalUi* ui = this; ui != nullptr; ui = ui->parent) {
        // Inserting at the front turns the walk from child to parent around. If A opened B and B
        // opened C, drawing C gives A, B, C, so the newest box ends on top.
        chain.insert(chain.begin(), ui);
    }
    for (SdlModalUi* ui : chain) {
        ui->DrawBox(renderer);
    }
    // The boxes leave their last clip rectangle set, which would otherwise still be in force while
    // the frame is presented.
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

// Draws one line of text at the top of `area`, cut to `clip`; the height of `area` is not used.
// When something is drawn the renderer's clip stays at `clip`, but the early returns leave it as
// it was, so a caller that draws on afterwards must not rely on either.
void SdlModalUi::DrawText(SDL_Renderer* renderer, const std::string& text, SDL_Rect area, int align,
                          SDL_Color colour, TTF_Font* font, const SDL_Rect& clip,
                          const SDL_Color* outline) {
    if (text.empty() || font == nullptr) {
        return;
    }
    SDL_Rect visible = clip;
    // Some callers ignore a failed Intersect and pass its empty result on; it ends here before a
    // surface is made.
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
            // Text 60 wide in an area 100 wide starts 20 in. Text of 120 starts 10 before the area
            // and overhangs both sides equally, where the clip cuts it.
            dest.x = area.x + (area.w - surface->w) / 2;
        } else if (align == SS_RIGHT) {
            dest.x = area.x + area.w - surface->w;
        }
        SDL_RenderSetClipRect(renderer, &visible);
        // The colour is baked into the rendered surface, so the outline needs a rendering of its
        // own. If that fails, the text still appears without its outline.
        SDL_Surface* ring =
            outline != nullptr ? TTF_RenderUTF8_Blended(font, text.c_str(), *outline) : nullptr;
        SDL_Texture* ringTexture =
            ring != nullptr ? SDL_CreateTextureFromSurface(renderer, ring) : nullptr;
        if (ringTexture != nullptr) {
            // Nine copies, shifted by up to one pixel each way, form the outline; the real text
            // must follow, as it covers their middle.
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

// Paints from the outside in: border rings and panel, caption with title and close box, then the
// controls in list order, so a later control covers an earlier one where they overlap.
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
    // The diagonals start left of the caption and run past its right end, so they are cut to it
    // here.
    SDL_RenderSetClipRect(renderer, &caption);
    // Stripes five pixels wide repeat every twelve. Each leans right by the caption's height on
    // its way up, so starting that far to the left also fills the top left corner.
    for (int x = -caption.h; x < caption.w; x += 12) {
        for (int w = 0; w < 5; ++w) {
            SetColour(renderer, kCaptionStripe);
            SDL_RenderDrawLine(renderer, caption.x + x + w, caption.y + caption.h - 1,
                               caption.x + x + w + caption.h - 1, caption.y);
        }
    }
    SDL_RenderSetClipRect(renderer, &box_);
    // The stripes reach this bottom row too, so the seam is drawn over them.
    HLine(renderer, caption.x, caption.x + caption.w - 1, caption.y + caption.h - 1, kGold);
    SDL_Rect clip;
    Intersect(box_, caption, &clip);
    const SDL_Rect closeBox = CloseBox();
    // Starts three pixels inside the caption and ends three before the close box: the 6 taken from
    // the width is both gaps together.
    SDL_Rect titleArea{caption.x + 3, caption.y + (caption.h - TTF_FontHeight(font_->bold)) / 2,
                       closeBox.x - caption.x - 6, TTF_FontHeight(font_->bold)};
    Intersect(clip, titleArea, &clip);
    DrawText(renderer, title_, titleArea, SS_LEFT, kCaptionText, font_->bold, clip, &kDarkShadow);
    // DrawText may have left the clip at the title's area, which would hide the close box.
    SDL_RenderSetClipRect(renderer, &box_);
    // The value -2 in pressed_ stands for the close box, while values from 0 up are indexes into
    // controls_. It looks pressed only while pressedInside_ is also set.
    const bool closeDown = pressed_ == -2 && pressedInside_;
    if (closeDown) {
        Sign(renderer, closeBox, kGoldDark, kGold, kGoldDark);
    } else {
        Raised(renderer, closeBox);
    }
    SetColour(renderer, kText);
    const int cx = closeBox.x + 4 + (closeDown ? 1 : 0);
    const int cy = closeBox.y + 3 + (closeDown ? 1 : 0);
    // A second copy one pixel to the right makes the strokes of the cross two pixels wide.
    for (int t = 0; t < 2; ++t) {
        SDL_RenderDrawLine(renderer, cx + t, cy, cx + 6 + t, cy + 6);
        SDL_RenderDrawLine(renderer, cx + 6 + t, cy, cx + t, cy + 6);
    }
    // Controls.
    for (size_t i = 0; i < controls_.size(); ++i) {
        // A negative focus_ matches no index, so no control is then drawn as focused.
        DrawControl(renderer, controls_[i], static_cast<int>(i) == focus_);
    }
}

// Moves the control's rectangle from client to drawing coordinates, cuts it to the box and the
// client area, and hands it to the method for its kind. A control with nothing left in view is
// skipped.
void SdlModalUi::DrawControl(SDL_Renderer* renderer, const Control& control, bool focused) {
    const SDL_Rect rect{client_.x + control.rect.x, client_.y + control.rect.y, control.rect.w,
                        control.rect.h};
    SDL_Rect clip;
    if (!Intersect(rect, box_, &clip)) {
        return;
    }
    // Kept apart from the control's own clip because DrawStatic may let a text run past its
    // control, as far as this area reaches.
    SDL_Rect clientClip;
    Intersect(client_, box_, &clientClip);
    if (!Intersect(clip, clientClip, &clip)) {
        return;
    }
    SDL_RenderSetClipRect(renderer, &clip);
    switch (control.kind) {
        case DLGCTL_STATIC:
            DrawStatic(renderer, control, rect, clip, clientClip);
            break;
        case DLGCTL_GROUPBOX:
            DrawGroupBox(renderer, control, rect, clip);
            break;
        case DLGCTL_PUSHBUTTON:
        case DLGCTL_DEFPUSHBUTTON:
            DrawButton(renderer, control, rect, clip, focused);
            break;
        case DLGCTL_EDIT:
            DrawEdit(renderer, control, rect, clip, focused);
            break;
        case DLGCTL_CHECKBOX:
            DrawCheckBox(renderer, control, rect, clip, focused);
            break;
        case DLGCTL_CHOICE:
            DrawChoice(renderer, control, rect, clip, focused);
            break;
    }
}

// Splits a static text in one of four ways: at its newlines when multiline, by word wrap when it
// is too wide and the control is at least two lines high, through FitText for the no-wrap style,
// and otherwise as one untouched line. The result has at least one entry.
std::vector<std::string> SdlModalUi::StaticLines(const Control& control,
                                                 const SDL_Rect& rect) const {
    TTF_Font* font = font_->regular;
    std::vector<std::string> lines;
    if (control.multiline) {
        size_t start = 0;
        // The <= lets an empty text, or one that ends in a newline, still give a last empty line:
        // "a\n" becomes "a" and "".
        while (start <= control.text.size()) {
            const size_t end = control.text.find('\n', start);
            lines.push_back(control.text.substr(start, end - start));
            if (end == std::string::npos) {
                break;
            }
            start = end + 1;
        }
    } else if ((control.style & SS_LEFTNOWORDWRAP) != SS_LEFTNOWORDWRAP &&
               rect.h >= 2 * TTF_FontLineSkip(font) && TextWidth(control.text, font) > rect.w) {
        // Word wrap where the control has room for more than one line.
        std::string line;
        size_t i = 0;
        while (i < control.text.size()) {
            // Each word keeps the space after it, so joining words restores the text: "big red
            // tent" is taken as "big ", "red " and "tent". That space counts in the width test.
            size_t space = control.text.find(' ', i);
            std::string word = control.text.substr(
                i, space == std::string::npos ? std::string::npos : space - i + 1);
            // A word too wide on its own still goes on the empty line; without the check for an
            // empty line, a blank one would be added before it.
            if (!line.empty() && TextWidth(line + word, font) > rect.w) {
                lines.push_back(line);
                line.clear();
            }
            line += word;
            i = space == std::string::npos ? control.text.size() : space + 1;
        }
        // The loop stores a line only when the next word overflows it, so the last one is still
        // pending here.
        lines.push_back(line);
    } else if ((control.style & SS_LEFTNOWORDWRAP) == SS_LEFTNOWORDWRAP) {
        lines.push_back(FitText(control.text, rect.w, font));
    } else {
        lines.push_back(control.text);
    }
    return lines;
}

void SdlModalUi::DrawStatic(SDL_Renderer* renderer, const Control& control, const SDL_Rect& rect,
                            const SDL_Rect& clip, const SDL_Rect& clientClip) {
    // An icon control shows only its picture; its text is not drawn.
    if (control.icon != 0) {
        DrawIcon(renderer, rect.x, rect.y, control.icon);
        return;
    }
    TTF_Font* font = font_->regular;
    const int lineHeight = TTF_FontLineSkip(font);
    // The low two bits of the style hold the alignment; DrawText treats anything but SS_CENTER and
    // SS_RIGHT as left.
    const int align = static_cast<int>(control.style & 0x3);
    const std::vector<std::string> lines = StaticLines(control, rect);
    // A one-line text a little wider than its control (the font is not the
    // old bitmap font) may run on into the free dialog face rather than lose
    // its last letters; a no-wrap text keeps to its column.
    SDL_Rect textClip = clip;
    if (!control.multiline && lines.size() == 1 &&
        (control.style & SS_LEFTNOWORDWRAP) != SS_LEFTNOWORDWRAP) {
        // As wide as the client area but only as high as the control's visible part, so the text
        // can spill sideways and not over the rows above or below.
        SDL_Rect band{clientClip.x, clip.y, clientClip.w, clip.h};
        Intersect(band, clientClip, &textClip);
    }
    for (size_t n = 0; n < lines.size(); ++n) {
        SDL_Rect area{rect.x, rect.y + static_cast<int>(n) * lineHeight, rect.w, lineHeight};
        SDL_Rect lineClip;
        // With several lines, one that lies wholly below the control is dropped and one that lies
        // partly below is cut. A single line uses the wider textClip instead of its own area.
        if (Intersect(area, textClip, &lineClip) || lines.size() == 1) {
            DrawText(renderer, lines[n], area, align, kText, font,
                     lines.size() == 1 ? textClip : lineClip);
        }
    }
}

void SdlModalUi::DrawGroupBox(SDL_Renderer* renderer, const Control& control, const SDL_Rect& rect,
                              const SDL_Rect& clip) {
    TTF_Font* font = font_->regular;
    const int lineHeight = TTF_FontLineSkip(font);
    // Half a line down puts the top edge through the middle of the title: with a line height of 14
    // the frame starts 7 lower and is 7 shorter, so its bottom stays put.
    const int top = rect.y + (control.text.empty() ? 0 : lineHeight / 2);
    // One pixel smaller each way, which leaves room for the light copy drawn one pixel down and
    // right.
    SDL_Rect frame{rect.x, top, rect.w - 1, rect.h - (top - rect.y) - 1};
    SetColour(renderer, kShadow);
    SDL_RenderDrawRect(renderer, &frame);
    frame.x += 1;
    frame.y += 1;
    SetColour(renderer, kHighlight);
    SDL_RenderDrawRect(renderer, &frame);
    if (!control.text.empty()) {
        const int w = TextWidth(control.text, font) + 4;
        // Wipes the frame's top edge behind the title, with two pixels to spare on each side, so
        // it has to follow both outlines.
        Fill(renderer, SDL_Rect{rect.x + 6, rect.y, w, lineHeight}, kFace);  // the panel
        DrawText(renderer, control.text, SDL_Rect{rect.x + 8, rect.y, w, lineHeight}, SS_LEFT,
                 kText, font, clip);
    }
}

void SdlModalUi::DrawButton(SDL_Renderer* renderer, const Control& control, const SDL_Rect& rect,
                            const SDL_Rect& clip, bool focused) {
    const int lineHeight = TTF_FontLineSkip(font_->regular);
    // The control comes without its index, so its id is compared with that of the pressed one.
    // Testing pressed_ first also keeps the close box's -2 from being used as an index.
    const bool down = pressed_ >= 0 && pressedInside_ &&
                      controls_[static_cast<size_t>(pressed_)].id == control.id;
    // While a button has the focus, that button wears the default ring; otherwise the one with
    // defaultId_ does. Tabbing from an edit field to Cancel thus moves the ring from OK to Cancel.
    const bool isDefault = focus_ >= 0 && IsButton(controls_[static_cast<size_t>(focus_)].kind)
                               ? focused
                               : control.id == defaultId_;
    // A red sign; the default button has a second plum ring, a pressed one is
    // darker and its letters move down a pixel.
    SDL_Rect face = rect;
    if (isDefault) {
        SetColour(renderer, kDarkShadow);
        // This ring lies exactly where the smaller sign's outline will go and colours the corner
        // pixels that Sign leaves alone. The four lines after it add the outer outline, starting
        // two pixels in from the corners.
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
    SDL_Rect area{face.x + shift, face.y + (face.h - lineHeight) / 2 + shift, face.w, lineHeight};
    DrawText(renderer, control.text, area, SS_CENTER, kCaptionText, font_->bold, clip,
             &kDarkShadow);
    if (focused) {
        // Three pixels in clears the plum outline and the gold rim and leaves one pixel of face
        // between the rim and the dots.
        DottedRect(renderer, Shrink(face, 3));
    }
}

void SdlModalUi::DrawEdit(SDL_Renderer* renderer, const Control& control, const SDL_Rect& rect,
                          const SDL_Rect& clip, bool focused) {
    TTF_Font* font = font_->regular;
    const int lineHeight = TTF_FontLineSkip(font);
    Sunken(renderer, rect, kWindow);
    // Two pixels on each side belong to the rings Sunken draws; the margin is added at the left
    // and right only.
    SDL_Rect inner{rect.x + 2 + kEditMargin, rect.y + 2, rect.w - 4 - 2 * kEditMargin, rect.h - 4};
    SDL_Rect innerClip;
    if (!Intersect(inner, clip, &innerClip)) {
        return;
    }
    // `scroll` is a byte offset to the first character shown; it is held to the text's length
    // because substr throws beyond it.
    const std::string shown = control.text.substr(std::min(control.scroll, control.text.size()));
    SDL_Rect area{inner.x, inner.y + (inner.h - lineHeight) / 2, inner.w + 64, lineHeight};
    DrawText(renderer, shown, area, SS_LEFT, kText, font, innerClip);
    if (focused && caretOn_) {
        // The caret stands after the text between `scroll` and `caret`: for "hello world" with 6
        // and 8 it is the width of "wo" from the left edge. `caret` must not lie before `scroll`.
        const int x =
            inner.x +
            TextWidth(control.text.substr(control.scroll, control.caret - control.scroll), font);
        // For an empty field DrawText returns without setting a clip, so the caret sets its own.
        SDL_RenderSetClipRect(renderer, &innerClip);
        VLine(renderer, x, area.y, area.y + TTF_FontHeight(font) - 1, kRed);
    }
}

// A sunken square with a red tick in it, and the text beside it; the focus
// ring goes round the text.
void SdlModalUi::DrawCheckBox(SDL_Renderer* renderer, const Control& control, const SDL_Rect& rect,
                              const SDL_Rect& clip, bool focused) {
    TTF_Font* font = font_->regular;
    const int lineHeight = TTF_FontLineSkip(font);
    // At most 13 pixels, less in a lower control, and centred: a control 20 high leaves 3 above
    // the square.
    const int side = std::min(13, rect.h);
    const SDL_Rect square{rect.x, rect.y + (rect.h - side) / 2, side, side};
    const bool down = pressed_ >= 0 && pressedInside_ &&
                      controls_[static_cast<size_t>(pressed_)].id == control.id;
    Sunken(renderer, square, down ? kFace : kWindow);
    if (control.checked) {
        SetColour(renderer, kRed);
        // In a 13 pixel square the first stroke goes from (3,5) down to (5,7) and the second up to
        // (10,2); two more copies, each a pixel lower, thicken the tick.
        const int x = square.x + 3, y = square.y + side / 2;
        for (int t = 0; t < 3; ++t) {
            SDL_RenderDrawLine(renderer, x, y - 1 + t, x + 2, y + 1 + t);
            SDL_RenderDrawLine(renderer, x + 2, y + 1 + t, x + 7, y - 4 + t);
        }
    }
    // The width comes from the text and not the control, so the focus ring drawn round this area
    // hugs the words.
    const SDL_Rect area{square.x + side + 5, rect.y + (rect.h - lineHeight) / 2,
                        TextWidth(control.text, font) + 2, lineHeight};
    DrawText(renderer, control.text, area, SS_LEFT, kText, font, clip);
    if (focused) {
        DottedRect(renderer, SDL_Rect{area.x - 2, area.y, area.w + 3, area.h});
    }
}

// A field with a gold arrow sign at each end and the chosen text between them.
void SdlModalUi::DrawChoice(SDL_Renderer* renderer, const Control& control, const SDL_Rect& rect,
                            const SDL_Rect& clip, bool focused) {
    TTF_Font* font = font_->regular;
    const int lineHeight = TTF_FontLineSkip(font);
    Sunken(renderer, rect, kWindow);
    const int arrow = ChoiceArrowWidth(rect);
    const int n = static_cast<int>(control.items.size());
    for (int side = 0; side < 2; ++side) {
        const SDL_Rect sign{side == 0 ? rect.x + 1 : rect.x + rect.w - 1 - arrow, rect.y + 1, arrow,
                            rect.h - 2};
        // An arrow is live only if there is an item on its side: with three items and the first
        // selected, the left sign is pale and the right one gold.
        const bool usable = side == 0 ? control.selected > 0 : control.selected < n - 1;
        if (usable) {
            Raised(renderer, sign);
        } else {
            Sign(renderer, sign, kFace, kShadow, kHighlight);
        }
        // The arrow's triangle, pointing outwards.
        SetColour(renderer, usable ? kText : kShadow);
        const int cy = sign.y + sign.h / 2;
        // Draws columns 1, 3, 5 and 7 pixels high, starting from the tip. The left arrow steps
        // rightwards and the right one leftwards over the same four columns, so they mirror each
        // other.
        for (int d = 0; d < 4; ++d) {
            const int x = side == 0 ? sign.x + sign.w / 2 - 2 + d : sign.x + sign.w / 2 + 1 - d;
            SDL_RenderDrawLine(renderer, x, cy - d, x, cy + d);
        }
    }
    // The signs sit one pixel inside the field, so the 3 beyond the arrow's width leaves a gap of
    // two pixels between each sign and the text.
    const SDL_Rect inner{rect.x + arrow + 3, rect.y + 2, rect.w - 2 * arrow - 6, rect.h - 4};
    SDL_Rect innerClip;
    if (!Intersect(inner, clip, &innerClip)) {
        return;
    }
    // A selection outside the list leaves the field blank and is not used as an index.
    if (control.selected >= 0 && control.selected < n) {
        const std::string shown =
            FitText(control.items[static_cast<size_t>(control.selected)], inner.w, font);
        const SDL_Rect area{inner.x, inner.y + (inner.h - lineHeight) / 2, inner.w, lineHeight};
        DrawText(renderer, shown, area, SS_CENTER, kText, font, innerClip);
    }
    if (focused) {
        DottedRect(renderer, inner);
    }
}
