// Cutting and stepping through UTF-8 text never splits a character; reading it
// for drawing takes whole characters and reads any other byte as Latin-1.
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

TEST(Utf8Text, DecodingTakesWholeCharactersAndReadsOtherBytesAsLatin1) {
    const struct {
        const char* what;
        std::string text;
        uint32_t character;
        size_t bytes;
    } cases[] = {
        {"a letter", "Ab", 'A', 1},
        {"two bytes", "\xC3\xA9!", 0xE9, 2},
        {"three bytes", "\xE2\x82\xAC", 0x20AC, 3},
        {"four bytes", "\xF0\x9F\x8E\xAA", 0x1F3AA, 4},
        {"the last code point", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
        {"Latin-1 before a letter", "\xE9t\xE9", 0xE9, 1},
        {"Latin-1 before Latin-1 symbols", "\xFC\xA9\xAE", 0xFC, 1},
        {"a lead byte at the end", "\xC3", 0xC3, 1},
        {"a character cut short", "\xE2\x82", 0xE2, 1},
        {"a stray continuation byte", "\x80", 0x80, 1},
        {"a longer spelling of a slash", "\xC0\xAF", 0xC0, 1},
        {"a longer spelling of a two-byte character", "\xE0\x80\xAF", 0xE0, 1},
        {"half of a surrogate pair", "\xED\xA0\x80", 0xED, 1},
        {"beyond the last code point", "\xF4\x90\x80\x80", 0xF4, 1},
        {"a lead byte no character has", "\xF5\x80\x80", 0xF5, 1},
    };
    for (const auto& c : cases) {
        size_t at = 0;
        EXPECT_EQ(Utf8Decode(c.text, &at), c.character) << c.what;
        EXPECT_EQ(at, c.bytes) << c.what;
    }
    // Read on from the middle of a text, character by character.
    const std::string text = "a\xC3\xA9\xE9\xE2\x82\xAC";
    std::vector<uint32_t> read;
    for (size_t at = 0; at < text.size();) {
        read.push_back(Utf8Decode(text, &at));
    }
    EXPECT_EQ(read, (std::vector<uint32_t>{'a', 0xE9, 0xE9, 0x20AC}));
}

}  // namespace
