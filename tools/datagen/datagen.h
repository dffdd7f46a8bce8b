#pragma once
// Shared pieces of the data-file generator: the picture type, the file
// writers, a deterministic random source and the list of generation jobs.
#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace datagen {

// A picture in straight (not premultiplied) RGBA, rows top to bottom.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// Cairo surface holding a picture while it is drawn.
class Canvas {
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() const { return cr_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // The drawn picture, un-premultiplied. Fully transparent texels are black.
    Image ToImage() const;

private:
    int width_;
    int height_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

// Colour from 0xRRGGBB, with an optional alpha.
void SetColour(cairo_t* cr, uint32_t rgb, double alpha = 1.0);
// Fills the current path with `fill`, then strokes it with `outline`; the path is consumed.
void FillOutlined(cairo_t* cr, uint32_t fill, uint32_t outline, double lineWidth);
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
void StarPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points,
              double rotation);
// Selects a font face through fontconfig (family name, bold or not).
void SelectFont(cairo_t* cr, const char* family, bool bold, double size);
// Draws text centred on (cx, baseline) with a dark outline under a coloured fill.
void OutlinedText(cairo_t* cr, const std::string& text, double cx, double baseline, uint32_t fill,
                  uint32_t outline, double outlineWidth);
// Width of `text` in the current font.
double TextWidth(cairo_t* cr, const std::string& text);
// A vertical gradient from `top` to `bottom` covering y0..y1.
cairo_pattern_t* VerticalGradient(double y0, double y1, uint32_t top, uint32_t bottom);

// File writers. Each returns false when the file cannot be written.
bool WriteDds(const std::filesystem::path& path, const Image& img);
// As WriteDds, but fully transparent texels are written as magenta with alpha 0.
bool WriteDdsKeyed(const std::filesystem::path& path, const Image& img);
bool WriteTga(const std::filesystem::path& path, const Image& img);
// 24-bit bottom-up; texels with alpha below one half become opaque magenta.
bool WriteBmp(const std::filesystem::path& path, const Image& img);
bool WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
// Writes the picture in the format its file name's extension names.
bool WritePicture(const std::filesystem::path& path, const Image& img);
// 16-bit mono PCM with the canonical 44-byte header.
bool WriteWav(const std::filesystem::path& path, const std::vector<int16_t>& samples,
              int sampleRate);

// SplitMix64: the same sequence on every platform and library.
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed) {}
    uint64_t Next();
    double Uniform();  // [0, 1)
    double Range(double lo, double hi) { return lo + (hi - lo) * Uniform(); }

private:
    uint64_t state_;
};

constexpr double kPi = 3.14159265358979323846;
inline double Rad(double degrees) {
    return degrees * kPi / 180.0;
}

// One file (or a group of files) to produce. Jobs are independent of each
// other, so they may run on several threads.
struct Job {
    std::string name;
    std::function<bool(const std::filesystem::path& dir)> run;
};

void AddClownJobs(std::vector<Job>& jobs);
void AddPropJobs(std::vector<Job>& jobs);
void AddScreenJobs(std::vector<Job>& jobs);
void AddFontJobs(std::vector<Job>& jobs);
// Sounds use the speech synthesiser, which is not thread-safe: they run as one job.
void AddSoundJobs(std::vector<Job>& jobs);
// The looping music.
void AddMusicJobs(std::vector<Job>& jobs);

// The game's icon, Pip's face on a round badge, drawn into the 64 x 64 square
// at the origin of the current transformation (scale it for other sizes).
void DrawIconBadge(cairo_t* cr);
// The desktop icons: <dir>/<size>x<size>/tumbaroo.png for every size of
// kDesktopIconSizes, the same badge as the window icon.
constexpr int kDesktopIconSizes[] = {48, 64, 128, 256};
bool WriteDesktopIcons(const std::filesystem::path& dir);

// The main menu without its five items, used by the tests to find the items' ink.
Image DrawMenuBackground();

}  // namespace datagen
