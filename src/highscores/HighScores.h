#pragma once
// The table of the twenty best scores and its file "hiscores.txt".
//
// Best first: indices 0-19 are places 1-20, index 20 is a spare slot that
// receives what falls off the end. Only the first ten entries persist; 11-20
// are filler ("  (Default)") recomputed from the tenth whenever the table is
// loaded. The file is plain text in the player's data directory
// (UserDataFile), its names and scores disguised so that it is not read or
// edited by eye.
#include <cstdint>

constexpr int kHiScoreSlots = 21;  // 20 places and the spare slot
constexpr int kHiScorePlaces = 20;
constexpr int kHiNameSize = 31;  // at most 30 characters and the terminating zero
constexpr int kHiNameMaxLength = 30;
constexpr const char* kDefaultName = "  (Default)";
constexpr const char* kUnknownName = "Unknown";
constexpr const char* kHiScoreFile = "hiscores.txt";

extern uint32_t g_hiScores[kHiScoreSlots];
extern char g_hiNames[kHiScoreSlots][kHiNameSize];

// Place 1-21 of `score` (21 = below the table): 1 + the number of entries with
// a greater score, so a score equal to an entry ranks above it.
int RankOfScore(uint32_t score);

// Inserts below every entry with a greater or equal score and returns the
// index 0-20 where it went (20 = the spare slot: not in the table).
int InsertScore(uint32_t score, const char* name);

// Recomputes the default entries below the lowest real entry, falling in
// equal steps from it towards zero.
void FillDefaultEntries();

// Reads the table from "hiscores.txt"; a missing or unrecognised file gives
// the default table and flags the help box (a first run).
void LoadHighScores();

// Writes entries 1-11 to "hiscores.txt", replacing the old file only once the
// new one is completely written.
void SaveHighScores();

// The default table: 1000, 900, ... 100, then the filler below.
void SetDefaultHighScores();
