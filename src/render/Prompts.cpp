// The prompts and the sound note, in the bitmap font with a drop shadow.
#include "render/Prompts.h"

#include "audio/SoundControls.h"
#include "render/FontText.h"

namespace {
constexpr uint32_t kTitleColour = 0xFFFFD21E;  // circus gold
constexpr uint32_t kHintColour = 0xFFFFFFFF;
constexpr uint32_t kShadowColour = 0xC0000000;
constexpr float kTitleScale = 2.0f;
constexpr float kHintScale = 1.25f;
constexpr float kScreenWidth = 640.0f;
constexpr float kMaxLineWidth = 600.0f;
constexpr float kTitleTop = 250.0f;  // below the rows, above the seesaw; the score is at the top
constexpr float kNoteTop = 40.0f;    // under the score line
// In the menu: larger, on the plain band between the title's line and the
// signs, under the hand.
constexpr float kMenuNoteTop = 152.0f;
constexpr float kMenuNoteScale = 1.5f;

// One centred line with its shadow.
void Line(const std::string& text, float top, float scale, uint32_t colour) {
    // A line too long for the screen at its size is made smaller, never cut.
    const float natural = FontTextWidth(text.c_str(), 1.0f);
    if (natural * scale > kMaxLineWidth) {
        scale = kMaxLineWidth / natural;
    }
    const float left = (kScreenWidth - FontTextWidth(text.c_str(), scale)) / 2.0f;
    const int length = static_cast<int>(text.size());
    const float shadow = scale * 1.5f;
    DrawFontText(text.c_str(), length, left + shadow, top + shadow, kShadowColour, scale);
    DrawFontText(text.c_str(), length, left, top, colour, scale);
}
}  // namespace

Prompt PromptFor(PromptMoment moment, ControlKind last) {
    switch (moment) {
        case PromptMoment::Launch:
            return {"Click to send in the next clown", last == CONTROL_PAD        ? "or press A"
                                                       : last == CONTROL_KEYBOARD ? "or press Enter"
                                                                                  : ""};
        case PromptMoment::Paused:
            return {"PAUSED", last == CONTROL_PAD        ? "Press Start to go on"
                              : last == CONTROL_KEYBOARD ? "Press ` to go on"
                                                         : "Click or press ` to go on"};
        case PromptMoment::PausedTwoClicks:
            return {"PAUSED", last == CONTROL_PAD        ? "Press Start to go on"
                              : last == CONTROL_KEYBOARD ? "Press ` to go on"
                                                         : "Click twice or press ` to go on"};
        case PromptMoment::GameOvering:
            return {"GAME OVER", ""};
        case PromptMoment::GameOver:
            return {"GAME OVER", last == CONTROL_PAD        ? "Press A to play again"
                                 : last == CONTROL_KEYBOARD ? "Press Enter to play again"
                                                            : "Click to play again"};
        case PromptMoment::None:
            break;
    }
    return {};
}

void DrawGamePrompts(const Prompt& prompt, uint32_t now) {
    if (!prompt.title.empty()) {
        Line(prompt.title, kTitleTop, kTitleScale, kTitleColour);
    }
    if (!prompt.hint.empty()) {
        Line(prompt.hint, kTitleTop + FontTextHeight(kTitleScale) + 4.0f, kHintScale, kHintColour);
    }
    DrawSoundNoteText(now);
}

void DrawSoundNoteText(uint32_t now) {
    if (SoundNoteShowing(now)) {
        Line(SoundNote(), kNoteTop, kHintScale, kHintColour);
    }
}

void DrawMenuSoundNoteText(uint32_t now) {
    if (SoundNoteShowing(now)) {
        Line(SoundNote(), kMenuNoteTop, kMenuNoteScale, kHintColour);
    }
}
