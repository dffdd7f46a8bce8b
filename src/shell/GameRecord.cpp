// The game's part in recorded games: its state hash and its outcome.
#include "shell/GameRecord.h"

#include "app/Fnv1a.h"
#include "app/Recording.h"
#include "game/BalloonRows.h"
#include "game/ClownObj.h"
#include "game/GameState.h"
#include "game/Seesaw.h"
#include "highscores/HighScores.h"

namespace {

// Stays 0 until a frame ends with a score other than 0.
uint32_t s_lastGameScore = 0;

// FNV-1a over the bytes of each value, folded so the low byte a recording
// keeps depends on all of the hash.
class Fnv {
public:
    template <typename T>
    void Add(const T& value) {
        hash_.AddBytes(&value, sizeof(T));
    }
    uint32_t Value() const {
        const uint32_t h = hash_.Value();
        return h ^ (h >> 16) ^ (h >> 24);
    }

private:
    Fnv1a hash_;
};

void AddRow(Fnv* h, const AnimObj* row) {
    for (int i = 0; i < kBalloonsPerRow; ++i) {
        h->Add(row[i].x);
        h->Add(row[i].popped);
        h->Add(row[i].hidden);
    }
}

// A missing clown adds a single int 0 in place of its three fields.
void AddClown(Fnv* h, const ClownObj* clown) {
    if (clown == nullptr) {
        h->Add(0);
        return;
    }
    h->Add(clown->x);
    h->Add(clown->y);
    h->Add(clown->clownState);
}

}  // namespace

uint32_t GameStateHash() {
    Fnv h;
    h.Add(g_gameState);
    h.Add(g_lastState);
    h.Add(g_frameTime);
    h.Add(g_score);
    h.Add(g_lives);
    h.Add(g_gameSpeed);
    h.Add(g_lifeSpeed);
    h.Add(g_medalsAwarded);
    h.Add(g_medalsPaid);
    h.Add(g_clickBlockUntil);
    h.Add(g_ignoreNextClick);
    h.Add(g_seesawX);
    h.Add(g_seesawSide);
    h.Add(g_seesawPicture);
    AddClown(&h, g_pClownA);
    AddClown(&h, g_pClownB);
    h.Add(static_cast<uint64_t>(g_waitingClowns.size()));  // the same bytes on every platform
    AddRow(&h, g_redRow);
    AddRow(&h, g_blueRow);
    AddRow(&h, g_yellowRow);
    return h.Value();
}

// Zero is skipped so that the reset at game over does not erase the result: after 1200 and then 0,
// 1200 is kept.
void AfterFrame() {
    if (g_score != 0) {
        s_lastGameScore = g_score;
    }
    NoteFrameState(GameStateHash());
}

uint32_t LastGameScore() {
    return s_lastGameScore;
}

// Places count from 1 but the arrays from 0; every line, the last included, ends with a newline.
std::string HighScoreTableText() {
    std::string text;
    for (int place = 1; place <= 20; ++place) {
        text += std::to_string(place) + " " + g_hiNames[place - 1] + " " +
                std::to_string(g_hiScores[place - 1]) + "\n";
    }
    return text;
}
