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

uint32_t Utf8Decode(std::string_view text, size_t* at) {
    const size_t start = *at;
    const auto lead = static_cast<unsigned char>(text[start]);
    ++*at;
    // The bytes after the lead and the least code point that needs them
    // (a longer spelling of a smaller one is no character).
    size_t extra = 0;
    uint32_t least = 0;
    if (lead >= 0xC2 && lead < 0xE0) {
        extra = 1;
        least = 0x80;
    } else if (lead >= 0xE0 && lead < 0xF0) {
        extra = 2;
        least = 0x800;
    } else if (lead >= 0xF0 && lead < 0xF5) {
        extra = 3;
        least = 0x10000;
    }
    if (extra == 0 || text.size() - start <= extra) {
        return lead;
    }
    uint32_t cp = lead & (0x3Fu >> extra);
    for (size_t i = 1; i <= extra; ++i) {
        const char c = text[start + i];
        if (!Utf8IsContinuation(c)) {
            return lead;
        }
        cp = cp << 6 | (static_cast<unsigned char>(c) & 0x3Fu);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) {
        return lead;
    }
    *at = start + extra + 1;
    return cp;
}
