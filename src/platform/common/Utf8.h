#pragma once
// UTF-8 text: stepping from character to character and cutting text without
// splitting a character.
#include <cstddef>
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
