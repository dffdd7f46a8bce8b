/*
 * Builds the list of pictures that the data tests walk through, and names the sounds beside it.
 * AllPictures puts the list together family by family, using kAnimations for the frame counts and
 * Numbered for the file names. A frame added to the game's data has to be counted here too, or the
 * tests will not look at it.
 */
#pragma once
// The catalogue of the data files the game loads: every picture with its size,
// and the sounds.
#include <cstdio>
#include <string>
#include <vector>

namespace datatest {

struct Expected {
    std::string name;
    int width, height;
};

// Numbered("SideFlip", 3, true, ".tga") gives "SideFlip03.tga", and "Breathe" with false gives
// "Breathe3.tga". A name beyond 63 characters would be cut to fit the buffer.
inline std::string Numbered(const char* stem, int n, bool twoDigits, const char* ext) {
    char buf[64];
    std::snprintf(buf, sizeof buf, twoDigits ? "%s%02d%s" : "%s%d%s", stem, n, ext);
    return buf;
}

// The animations of the clown, in order: stem, count, two-digit numbers.
struct Animation {
    const char* stem;
    int count;
    bool twoDigits;
};
// The counts add up to 149 frames.
inline const Animation kAnimations[] = {
    {"BasicJump", 25, true}, {"SideFlip", 16, true},     {"BackFlip", 21, true},
    {"Spin", 24, true},      {"Death", 20, true},        {"Breathe", 10, false},
    {"AngelClown", 6, true}, {"NextLifeJump", 27, true},
};

// Gives 180 entries: 9 balloons, 3 seesaws, 6 trampolines and clowns, 149 frames, 6 medals, 5
// screens, the hand and the font.
inline std::vector<Expected> AllPictures() {
    std::vector<Expected> all;
    for (const char* colour : {"Red", "Blue", "Yellow"}) {
        for (int i = 1; i <= 3; ++i) {
            all.push_back({std::string(colour) + "Baloon" + std::to_string(i) + ".dds", 64, 64});
        }
    }
    for (int i = 1; i <= 3; ++i) {
        all.push_back({"SeaSaw" + std::to_string(i) + ".dds", 256, 128});
    }
    for (const char* t : {"Trampoline1.dds", "Trampoline2.dds", "TrampolineR1.dds",
                          "TrampolineR2.dds", "LeftClown1.dds", "LeftClown9.dds"}) {
        all.push_back({t, 64, 64});
    }
    for (const Animation& a : kAnimations) {
        // Frame numbers start at 1, so the count is itself the last number.
        for (int i = 1; i <= a.count; ++i) {
            all.push_back({Numbered(a.stem, i, a.twoDigits, ".tga"), 64, 64});
        }
    }
    for (const char* m : {"AllRowsSmall.tga", "3BlueSmall.tga", "25000Small.tga", "10MiniSmall.tga",
                          "10000Small.tga", "10BounceMSmall.tga"}) {
        all.push_back({m, 32, 32});
    }
    for (const char* s : {"CircusBack2.bmp", "LogoScreen2.bmp", "SplahScreen.tga", "MainMenu.tga",
                          "CreditsScreen.tga"}) {
        all.push_back({s, 640, 480});
    }
    all.push_back({"NewHand.tga", 64, 64});
    all.push_back({"font_courier_new.tga", 256, 256});
    return all;
}

inline const char* const kSounds[] = {"pop.wav",      "boing.wav",   "boing2.wav",   "Vault.wav",
                                      "clap.wav",     "elvis.wav",   "sexygroo.wav", "hallelu.wav",
                                      "ooh_lala.wav", "Register.wav"};

}  // namespace datatest
