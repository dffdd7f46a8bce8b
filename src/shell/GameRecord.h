#pragma once
// What a recorded game keeps of the game itself: a hash of its state after
// every frame (a replay that goes another way is caught at the first frame
// that differs), and the outcome a replay prints.
#include <cstdint>
#include <string>

// A hash of the state that the rules move: states, score, lives, speeds,
// the seesaw, the playing clowns, the balloon rows, the medals.
uint32_t GameStateHash();

// Called by the main loop after each StepFrame that ran a frame.
void AfterFrame();

// The score of the last game that scored (the score is set back to 0 at the
// game over), and the high-score table as text, one "place name score" a line.
uint32_t LastGameScore();
std::string HighScoreTableText();
