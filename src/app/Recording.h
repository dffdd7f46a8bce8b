#pragma once
// Recorded games. A recording keeps everything that enters the game (the
// clock, the keyboard and mouse readings, the window messages, the answers of
// boxes and dialogs, the random seed); a replay gives the game the recorded
// values instead of the real ones, so the same game is played again. The
// program's entry point starts either before the game's shell runs.
#include <cstdint>

// The seed of the game's random numbers: the calendar time in seconds; in a
// replay, the seed of the recorded game.
uint32_t RandomSeed();

// After each frame the shell hands in a hash of the game's state: a recording
// keeps it, a replay compares it and stops at the first frame that differs.
void NoteFrameState(uint32_t stateHash);
