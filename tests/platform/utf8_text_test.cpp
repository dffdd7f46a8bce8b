// Cutting and stepping through UTF-8 text never splits a character.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Utf8.h"

namespace {

TEST(Utf8Text, CutPointsEndBetweenCharacters) {
    // "é" is two bytes, "€" three, "🎪" four.
    const struct {
        const char* text;
        size_t maxBytes;
        size_t cut;
    } cases[] = {
        {"Clown", 3, 3},
        {"Clown", 9, 5},
        {"a\xC3\xA9", 2, 1},                 // inside "é": before it
        {"a\xC3\xA9", 3, 3},                 // all of it
        {"\xE2\x82\xAC\xE2\x82\xAC", 4, 3},  // one "€" of two
        {"\xF0\x9F\x8E\xAA!", 3, 0},         // inside the tent
        {"\xF0\x9F\x8E\xAA!", 4, 4},
        {"ab\xC3", 9, 2},  // a last character whose bytes are not all there
        {"ab\xE2\x82", 4, 2},
        {"", 5, 0},
        {"abc", 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8CutPoint(c.text, c.maxBytes), c.cut) << c.text << " at " << c.maxBytes;
    }
}

TEST(Utf8Text, SteppingAndCounting) {
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xAA";  // a é € 🎪
    size_t at = 0;
    std::vector<size_t> starts;
    while (at < text.size()) {
        starts.push_back(at);
        at = Utf8NextBoundary(text, at);
    }
    EXPECT_EQ(starts, (std::vector<size_t>{0, 1, 3, 6}));
    EXPECT_EQ(Utf8NextBoundary(text, text.size()), text.size());
    EXPECT_EQ(Utf8PrevBoundary(text, text.size()), 6u);
    EXPECT_EQ(Utf8PrevBoundary(text, 6), 3u);
    EXPECT_EQ(Utf8PrevBoundary(text, 2), 1u);  // from inside "é"
    EXPECT_EQ(Utf8PrevBoundary(text, 0), 0u);
    EXPECT_EQ(Utf8CharCount(text), 4u);
    EXPECT_TRUE(Utf8IsContinuation('\xA9'));
    EXPECT_FALSE(Utf8IsContinuation('a'));
}

}  // namespace
