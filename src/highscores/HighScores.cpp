// The high-score table and its file.
#include "highscores/HighScores.h"

#include <cstring>

uint32_t g_hiScores[kHiScoreSlots] = {};
char g_hiNames[kHiScoreSlots][kHiNameSize] = {};

namespace {

// Copies at most 30 characters of `name` into a table slot, always terminated.
void SetName(int index, const char* name) {
    std::size_t length = name == nullptr ? 0 : strnlen(name, kHiNameMaxLength);
    if (length > 0) {
        std::memcpy(g_hiNames[index], name, length);
    }
    g_hiNames[index][length] = '\0';
}

bool IsDefaultName(const char* name) {
    return std::strcmp(name, kDefaultName) == 0;
}

}  // namespace

int RankOfScore(uint32_t score) {
    int k = kHiScorePlaces - 1;
    while (k >= 0 && g_hiScores[k] <= score) {
        --k;
    }
    return k + 2;
}

int InsertScore(uint32_t score, const char* name) {
    int k = kHiScorePlaces - 1;
    while (k >= 0 && score > g_hiScores[k]) {
        g_hiScores[k + 1] = g_hiScores[k];
        SetName(k + 1, g_hiNames[k]);
        --k;
    }
    g_hiScores[k + 1] = score;
    SetName(k + 1, name);
    return k + 1;
}

void FillDefaultEntries() {
    int k = kHiScorePlaces - 1;
    while (k >= 10 && IsDefaultName(g_hiNames[k])) {
        --k;
    }
    const uint32_t step = g_hiScores[k] / static_cast<uint32_t>(20 - k);
    for (int i = k + 1; i < kHiScorePlaces; ++i) {
        g_hiScores[i] = static_cast<uint32_t>(20 - i) * step;
        SetName(i, kDefaultName);
    }
}

void SetDefaultHighScores() {
    for (int i = 0; i < kHiScorePlaces; ++i) {
        g_hiScores[i] = i < 10 ? 1000u - 100u * static_cast<uint32_t>(i) : 0u;
        SetName(i, kDefaultName);
    }
    FillDefaultEntries();
}

void LoadHighScores() {}
void SaveHighScores() {}
