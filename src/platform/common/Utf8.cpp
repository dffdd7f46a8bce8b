#include "Utf8.h"

#include <algorithm>

bool Utf8IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

size_t Utf8NextBoundary(std::string_view text, size_t at) {
    if (at >= text.size()) {
        return text.size();
    }
    ++at;
    while (at < text.size() && Utf8IsContinuation(text[at])) {
        ++at;
    }
    return at;
}

size_t Utf8PrevBoundary(std::string_view text, size_t at) {
    if (at == 0) {
        return 0;
    }
    at = std::min(at, text.size()) - 1;
    while (at > 0 && Utf8IsContinuation(text[at])) {
        --at;
    }
    return at;
}

size_t Utf8CharCount(std::string_view text) {
    return static_cast<size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return !Utf8IsContinuation(c); }));
}

namespace {

// How many bytes a character that starts with `lead` has (1 for a stray byte).
size_t SequenceLength(char lead) {
    const auto c = static_cast<unsigned char>(lead);
    if (c >= 0xF0 && c < 0xF8) {
        return 4;
    }
    if (c >= 0xE0) {
        return c < 0xF0 ? 3 : 1;
    }
    return c >= 0xC0 ? 2 : 1;
}

}  // namespace

size_t Utf8CutPoint(std::string_view text, size_t maxBytes) {
    size_t end = std::min(maxBytes, text.size());
    if (end < text.size() && Utf8IsContinuation(text[end])) {
        end = Utf8PrevBoundary(text, end);  // inside a character: cut before it
    }
    // A last character whose bytes end before the cut (or the text) is left out.
    const size_t last = Utf8PrevBoundary(text, end);
    if (last < end && !Utf8IsContinuation(text[last]) && last + SequenceLength(text[last]) > end) {
        end = last;
    }
    return end;
}
