#pragma once
// The one question the SDL platform asks fontconfig, for the text drawing
// and the dialogs alike: which installed font file best matches a family,
// weight, slant and size.
#include <string>
#include <vector>

struct FontQuery {
    std::vector<std::string> families;  // in order of preference; empty names are left out
    int weight = 400;                   // OpenType weight: 400 regular, 700 bold
    bool italic = false;
    int pixels = 0;  // the size it is wanted at; 0 = any
};

struct FontFace {
    std::string file;
    int index = 0;        // the face within the file
    bool bold = false;    // the face itself is demibold or heavier
    bool italic = false;  // the face itself slants
};

// A scalable font's file and face, fontconfig's best match for the query
// (its own substitutes and defaults applied); false if fontconfig cannot start
// or finds no file.
bool MatchFontFace(const FontQuery& query, FontFace* face);
