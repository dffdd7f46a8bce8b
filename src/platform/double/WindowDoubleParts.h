#pragma once
// What the files of the window double share: its private records and the text
// helpers. Only the double's own files include this.
#include <cctype>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "../common/Utf8.h"
#include "WindowDouble.h"

namespace window_double {
inline std::string Lower(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

inline std::string Text(const char* text) {
    return text != nullptr ? std::string(text) : std::string();
}

// The UTF-8 characters of a text, one string each.
inline std::vector<std::string> Chars(const std::string& text) {
    std::vector<std::string> chars;
    for (size_t i = 0; i < text.size(); i = Utf8NextBoundary(text, i)) {
        chars.push_back(text.substr(i, Utf8NextBoundary(text, i) - i));
    }
    return chars;
}

// Copies at most maxCount - 1 bytes and a zero, cut at a character boundary.
inline uint32_t CopyText(const std::string& text, char* buffer, int maxCount) {
    if (buffer == nullptr || maxCount <= 0) {
        return 0;
    }
    const size_t n = Utf8CutPoint(text, static_cast<size_t>(maxCount - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<uint32_t>(n);
}

inline bool IsButton(DialogControlKind kind) {
    return kind == DLGCTL_PUSHBUTTON || kind == DLGCTL_DEFPUSHBUTTON;
}

// The tags behind the desktop window, the module, the arrow cursor and the icon.
extern char g_desktopTag;
extern char g_moduleTag;
extern char g_arrowTag;
extern char g_iconTag;

}  // namespace window_double

struct WindowDouble::WindowRecord {
    std::string className;
    std::string title;
    uint32_t style = 0;
    WindowProc proc = nullptr;
    Rect rect;
    bool visible = false;
    bool minimised = false;
    bool destroyed = false;
};

struct WindowDouble::DialogState {
    DialogTemplate tmpl;
    DialogProc proc = nullptr;
    size_t record = 0;  // index into dialogs
    std::map<int, std::string> texts;
    std::map<int, uint32_t> limits;
    std::map<int, bool> checks;  // tick boxes
    std::map<int, DialogChoiceState> choices;
    int defaultId = 0;
    bool ended = false;
    intptr_t result = 0;
};

struct WindowDouble::RegKey {
    std::string subKey;
};
