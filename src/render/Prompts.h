#pragma once
// What the screen says it is waiting for, drawn over the game frame after
// everything else and clear of the score and the ranking (the top lines):
//   before a launch (a new game, or after a death with lives left):
//       "Click to send in the next clown", and the key or pad that does the
//       same when one of them was used last;
//   while paused: "PAUSED", and how to go on;
//   at the end of a game: "GAME OVER".
// Never in the menu. The short note of a sound key ("Music off") shows over
// both kinds of frame: in the menu larger, below the title's line and under
// the hand, which is drawn last.
#include <cstdint>
#include <string>

#include "platform/Controls.h"

struct Prompt {
    std::string title;  // large, or empty for none
    std::string hint;   // the line under it, or empty
};

// Where the game stands, as far as the prompts are concerned (the scene
// reads it from the game's state: CurrentPrompt in render/Scene.h).
enum class PromptMoment {
    None,             // the menu, play, or anything without a prompt
    Launch,           // before a launch: a new game, or after a death with lives left
    Paused,           // paused over a game
    PausedTwoClicks,  // paused, and the next click only gives the mouse back
    GameOvering,      // the game is ending
    GameOver,         // the game has ended
};

// The prompt of a moment, naming the kind of control used last.
Prompt PromptFor(PromptMoment moment, ControlKind last);

// Drawn by the frames inside their scene, after their own drawing, at the
// frame's time `now`.
void DrawGamePrompts(const Prompt& prompt, uint32_t now);
void DrawSoundNoteText(uint32_t now);
void DrawMenuSoundNoteText(uint32_t now);
