#pragma once
// Text in the bitmap font (g_pBitmapFont), in back-buffer pixels with the
// origin at the top left: the medals' points and the on-screen prompts.
#include <cstdint>

// Draws up to kBitmapFontMaxChars characters of `text` with its top left
// corner at (x, y), in `colour` (ARGB), each glyph `scale` times its cell.
// Results are not looked at; nothing is drawn without the font's buffer.
void DrawFontText(const char* text, int length, float x, float y, uint32_t colour,
                  float scale = 1.0f);
// The width in pixels that DrawFontText gives the text (0 without a font).
float FontTextWidth(const char* text, float scale = 1.0f);
// The height of one line at `scale` (0 without a font).
float FontTextHeight(float scale = 1.0f);
