// The dialog font: opened once per name and size through the shared font
// lookup, with its dialog base units.
#include <algorithm>
#include <map>
#include <memory>
#include <utility>

#include "DialogParts.h"
#include "DialogSdl.h"
#include "FontMatch.h"

namespace {

std::map<std::pair<std::string, int>, std::unique_ptr<SdlDialogFont>>& Fonts() {
    static std::map<std::pair<std::string, int>, std::unique_ptr<SdlDialogFont>> fonts;
    return fonts;
}

}  // namespace

const SdlDialogFont& SdlGetDialogFont(const std::string& name, int points) {
    auto key = std::make_pair(name, points);
    auto& fonts = Fonts();
    auto found = fonts.find(key);
    if (found != fonts.end()) {
        return *found->second;
    }
    auto font = std::make_unique<SdlDialogFont>();
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        return *fonts.emplace(key, std::move(font)).first->second;
    }
    // The usual stand-ins for the old desktop sans font come before any sans font at all.
    FontQuery query;
    query.families = {
        name, "Microsoft Sans Serif", "Arial", "Liberation Sans", "DejaVu Sans", "sans-serif"};
    FontFace face;
    std::string file = MatchFontFace(query, &face) ? face.file : std::string();
    const char* fallbacks[] = {"/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
                               "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
    // Points at the desktop's 96 dots per inch.
    const int pixels = std::max(6, MulDiv(points, 96, 72));
    font->regular = file.empty() ? nullptr : TTF_OpenFont(file.c_str(), pixels);
    for (const char* fallback : fallbacks) {
        if (font->regular == nullptr) {
            file = fallback;
            font->regular = TTF_OpenFont(fallback, pixels);
        }
    }
    if (font->regular != nullptr) {
        font->bold = TTF_OpenFont(file.c_str(), pixels);
        if (font->bold != nullptr) {
            TTF_SetFontStyle(font->bold, TTF_STYLE_BOLD);
        }
        // Dialog base units: the average width of the letters and the height.
        int width = 0;
        TTF_SizeUTF8(font->regular, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", &width,
                     nullptr);
        font->baseX = std::max(1, (width / 26 + 1) / 2);
        font->baseY = std::max(1, TTF_FontHeight(font->regular));
    }
    return *fonts.emplace(key, std::move(font)).first->second;
}

void SdlCloseDialogFonts() {
    for (auto& entry : Fonts()) {
        if (entry.second->regular != nullptr) {
            TTF_CloseFont(entry.second->regular);
        }
        if (entry.second->bold != nullptr) {
            TTF_CloseFont(entry.second->bold);
        }
    }
    Fonts().clear();
}
