// The browser build's font lookup: no fontconfig in the page; the fonts come
// with the game's data, in /fonts: Liberation Mono for the fixed-width faces
// (what the desktop finds for "Courier New"), Liberation Sans for the rest
// (what it finds for "Arial" and the dialogs' sans faces).
#include <cctype>
#include <string>

#include "../FontMatch.h"

namespace {

bool IsFixedWidth(const std::string& family) {
    std::string lower;
    for (char c : family) {
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lower.find("courier") != std::string::npos || lower.find("mono") != std::string::npos;
}

}  // namespace

bool MatchFontFace(const FontQuery& query, FontFace* face) {
    bool fixed = false;
    for (const std::string& family : query.families) {
        if (!family.empty()) {
            fixed = IsFixedWidth(family);
            break;
        }
    }
    const bool bold = query.weight >= 600;
    std::string style = bold && query.italic ? "BoldItalic"
                        : bold               ? "Bold"
                        : query.italic       ? "Italic"
                                             : "Regular";
    face->file = std::string("/fonts/Liberation") + (fixed ? "Mono-" : "Sans-") + style + ".ttf";
    face->index = 0;
    face->bold = bold;
    face->italic = query.italic;
    return true;
}
