// Bitmap-font text: one triangle list of six vertices per character, coloured
// by the texture factor.
#include "render/FontText.h"

#include <cstring>

#include "platform/Graphics.h"
#include "render/FrameNotes.h"
#include "render/Scene.h"

namespace {
// The font's advance of one character, in texels.
float Advance(const BitmapFont& font, unsigned char c) {
    // Must agree with the two branches in DrawFontText, or centred lines drift: a loaded width
    // table gives each character its own advance, otherwise all take a full cell.
    return font.widthsLoaded ? static_cast<float>(font.charWidths[c]) : font.cellWidth;
}
}  // namespace

void DrawFontText(const char* text, int length, float x0, float y0, uint32_t colour, float scale) {
    BitmapFont* font = g_pBitmapFont;
    GfxDevice* device = g_pd3dDevice;
    if (!font || !font->bufferReady || !font->vertexBuffer || !device || text == nullptr) {
        return;
    }
    // A negative length draws no characters; it does not mean "up to the terminator". Clamping
    // before the noting below keeps characters that would not be drawn out of the notes.
    const int count =
        length < 0 ? 0 : (length > kBitmapFontMaxChars ? kBitmapFontMaxChars : length);
    // Has to come before the first device call, since a noted frame must leave the device
    // untouched.
    if (FrameNotes* notes = NotingFrame()) {
        // The font's texture, widths and buffer stay as they were loaded.
        notes->Add('T', font, x0, y0, colour, scale);
        notes->AddText(text, static_cast<size_t>(count));
        return;
    }

    device->SetTextureStageState(0, TSS_COLOROP, TOP_MODULATE);
    device->SetTextureStageState(0, TSS_COLORARG1, TA_TEXTURE);
    device->SetTextureStageState(0, TSS_COLORARG2, TA_TFACTOR);
    device->SetRenderState(RS_ALPHABLENDENABLE, 1);
    device->SetRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    device->SetRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
    device->SetTextureStageState(0, TSS_ALPHAARG1, TA_TEXTURE);
    device->SetTextureStageState(0, TSS_ALPHAARG2, TA_TFACTOR);
    device->SetTextureStageState(0, TSS_ALPHAOP, TOP_MODULATE);
    device->SetTexture(0, font->texture);
    device->SetStreamSource(0, font->vertexBuffer, sizeof(TextVertex));
    device->SetVertexShader(FVF_TEXT);
    // The factor is shared device state, so the caller's value is read here and put back at the
    // end, even when the lock fails.
    uint32_t savedFactor = 0;
    device->GetRenderState(RS_TEXTUREFACTOR, &savedFactor);
    device->SetRenderState(RS_TEXTUREFACTOR, colour);

    uint8_t* data = nullptr;
    // Every call writes from vertex 0, so the old contents are discarded rather than overwritten:
    // a shadow and its text are two calls in a row through this one buffer.
    Status hr = font->vertexBuffer->Lock(0, 0, &data, LOCK_DISCARD);
    if (Succeeded(hr) && data) {
        const float cellW = font->cellWidth;
        const float cellH = font->cellHeight;
        const float sixteenth = 1.0f / 16.0f;
        TextVertex* v = reinterpret_cast<TextVertex*>(data);
        float penX = x0;
        for (int i = 0; i < count; ++i) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            // The texture is a 16 by 16 grid in character-code order: 'A' (65) is column 1, row 4,
            // so u = 0.0625 and v = 0.25.
            const float uLeft = static_cast<float>(c % 16) / 16.0f;
            const float vTop = static_cast<float>(c / 16) / 16.0f;
            const float vBottom = vTop + sixteenth;
            float left = 0.0f;
            float right = 0.0f;
            float uRight = 0.0f;
            if (font->widthsLoaded) {
                const float w = static_cast<float>(font->charWidths[c]);
                left = penX;
                right = left + w * scale;
                // Only the used part of the cell is sampled: a width of 8 in a 16-texel cell spans
                // 0.5 / 16 = 0.03125. The test avoids dividing by a zero cell width.
                uRight = uLeft + (cellW != 0.0f ? w / cellW / 16.0f : 0.0f);
                penX = right;
            } else {
                left = x0 + static_cast<float>(i) * cellW * scale;
                right = left + cellW * scale;
                uRight = uLeft + sixteenth;
            }
            const float top = y0;
            const float bottom = y0 + cellH * scale;
            TextVertex* q = v + 6 * i;
            q[0] = {left, bottom, 0.0f, 1.0f, uLeft, vBottom};
            q[1] = {left, top, 0.0f, 1.0f, uLeft, vTop};
            q[2] = {right, top, 0.0f, 1.0f, uRight, vTop};
            q[3] = {left, bottom, 0.0f, 1.0f, uLeft, vBottom};
            q[4] = {right, top, 0.0f, 1.0f, uRight, vTop};
            q[5] = {right, bottom, 0.0f, 1.0f, uRight, vBottom};
        }
        font->vertexBuffer->Unlock();
        // Two triangles per character: 10 characters make 20 triangles from 60 vertices.
        device->DrawPrimitive(PT_TRIANGLELIST, 0, static_cast<uint32_t>(2 * count));
    }
    device->SetTexture(0, nullptr);
    device->SetRenderState(RS_TEXTUREFACTOR, savedFactor);
}

float FontTextWidth(const char* text, float scale) {
    const BitmapFont* font = g_pBitmapFont;
    if (font == nullptr || text == nullptr) {
        return 0.0f;
    }
    float width = 0.0f;
    const size_t length = std::strlen(text);
    // Stops at the same limit as drawing. The sum grows linearly with scale, which lets a caller
    // measure at 1 and work out a fitting scale.
    for (size_t i = 0; i < length && i < static_cast<size_t>(kBitmapFontMaxChars); ++i) {
        width += Advance(*font, static_cast<unsigned char>(text[i])) * scale;
    }
    return width;
}

float FontTextHeight(float scale) {
    return g_pBitmapFont != nullptr ? g_pBitmapFont->cellHeight * scale : 0.0f;
}
