#include "PathText.h"

namespace {

// What ends a word of a path inside a message: blanks, line breaks and the
// punctuation around a label's arguments.
bool EndsWord(char c) {
    switch (c) {
        case ' ':
        case '\t':
        case '\n':
        case '\r':
        case '(':
        case ')':
        case ',':
        case ';':
        case '"':
        case '\'':
            return true;
        default:
            return false;
    }
}

}  // namespace

std::string PathsWithSlashes(std::string_view text) {
    std::string shown(text);
    size_t start = 0;
    while (start < shown.size()) {
        while (start < shown.size() && EndsWord(shown[start])) {
            ++start;
        }
        size_t end = start;
        bool slash = false;
        while (end < shown.size() && !EndsWord(shown[end])) {
            slash |= shown[end] == '/';
            ++end;
        }
        for (size_t i = start; i < end; ++i) {
            const bool leads = i == start && i + 1 < end;
            if (shown[i] == '\\' && (slash || leads)) {
                shown[i] = '/';
            }
        }
        start = end;
    }
    return shown;
}
