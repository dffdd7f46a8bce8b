/*
 * Builds a fontconfig pattern from the query and copies the best match's file, face index, weight
 * and slant to the caller, who sees no change in the face on failure.
 */
#include "FontMatch.h"

#include <fontconfig/fontconfig.h>

bool MatchFontFace(const FontQuery& query, FontFace* face) {
    if (FcInit() == FcFalse) {
        return false;
    }
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) {
        return false;
    }
    // Repeated values of one property keep their order, so the first family is preferred.
    for (const std::string& family : query.families) {
        if (!family.empty()) {
            FcPatternAddString(pattern, FC_FAMILY,
                               reinterpret_cast<const FcChar8*>(family.c_str()));
        }
    }
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(query.weight));
    FcPatternAddInteger(pattern, FC_SLANT, query.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    if (query.pixels > 0) {
        FcPatternAddDouble(pattern, FC_PIXEL_SIZE, query.pixels);
    }
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions must come before the match, which expects a completed pattern.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (found == nullptr) {
        return false;
    }
    FcChar8* file = nullptr;
    int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    const bool ok =
        FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch && file != nullptr;
    if (ok) {
        FcPatternGetInteger(found, FC_INDEX, 0, &index);
        FcPatternGetInteger(found, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(found, FC_SLANT, 0, &slant);
        // The file name belongs to the found pattern, so it is copied before that is destroyed.
        face->file = reinterpret_cast<const char*>(file);
        face->index = index;
        // This describes the face found: asking for 700 can still yield a regular file.
        face->bold = weight >= FC_WEIGHT_DEMIBOLD;
        face->italic = slant != FC_SLANT_ROMAN;
    }
    FcPatternDestroy(found);
    return ok;
}
