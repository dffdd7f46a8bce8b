#pragma once
// UTF-8 text: stepping from character to character, cutting text without
// splitting a character, and reading the characters for drawing.
#include <cstddef>
#include <cstdint>
#include <string_view>

// A byte that continues a character begun before it.
bool Utf8IsContinuation(char c);
// The start of the character after the one at `at` (the text's size at the end).
size_t Utf8NextBoundary(std::string_view text, size_t at);
// The start of the character before `at` (0 at the start).
size_t Utf8PrevBoundary(std::string_view text, size_t at);
// The number of characters.
size_t Utf8CharCount(std::string_view text);
// The length of the longest start of `text` of at most `maxBytes` bytes that
// ends between two characters, leaving out a last character whose bytes are
// not all there.
size_t Utf8CutPoint(std::string_view text, size_t maxBytes);
// The character that starts at `*at`, with `*at` moved past it: the code
// point where the bytes there make one whole, well-formed UTF-8 character,
// otherwise the one byte itself as a Latin-1 character (so old Latin-1 text
// still reads). `*at` must be inside the text.
uint32_t Utf8Decode(std::string_view text, size_t* at);
