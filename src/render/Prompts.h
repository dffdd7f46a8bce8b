#pragma once
// What the screen says it is waiting for, drawn over the game frame after
// everything else and clear of the score and the ranking (the top lines):
//   before a launch (a new game, or after a death with lives left):
//       "Click to send in the next clown", and the key or pad that does the
//       same when one of them was used last;
//   while paused: "PAUSED", and how to go on;
//   at the end of a game: "GAME OVER".
// Never in the menu. The short note of a sound key ("Music off") shows over
// both kinds of frame.
#include <string>

struct Prompt {
    std::string title;  // large, or empty for none
    std::string hint;   // the line under it, or empty
};

// The prompt for the game's state now (empty in the menu and in play).
Prompt CurrentPrompt();

// Drawn by the frames inside their scene, after their own drawing.
void DrawGamePrompts();
void DrawSoundNoteText();
