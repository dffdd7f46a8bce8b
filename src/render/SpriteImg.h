#pragma once
// SpriteImg: a textured quad that draws itself at its position, and
// MovingSprite, the layer for sprites that move under their own update
// (the clowns and the medals).
//
// A sprite owns its vertex buffer (four vertices centred on its origin,
// written once by BuildQuad). It owns its texture only while ownsTexture is
// true; a texture handed in with SetTexture stays its lender's property.
// Drawing moves the quad to the sprite's position, truncated toward zero,
// with a world translation; it must run between BeginScene and EndScene.
#include <cstdint>
#include <string>

#include "platform/Graphics.h"
#include "platform/Status.h"

// Pictures are loaded with opaque magenta as their transparent colour.
constexpr uint32_t kColourKeyMagenta = 0xFFFF00FF;
// The refusal code of the sprite itself (a zero width or height).
constexpr Status kSpriteRefused = -1;

class SpriteImg {
public:
    SpriteImg() = default;
    // Releases the vertex buffer, and the texture when the sprite owns it.
    // Not virtual: every sprite is a global destroyed as its own class.
    ~SpriteImg();
    SpriteImg(const SpriteImg&) = delete;
    SpriteImg& operator=(const SpriteImg&) = delete;

    // Loads the texture from fileName and builds a quad of width x height;
    // leaves ownsTexture as it was.
    virtual Status LoadSized(std::string fileName, int32_t width, int32_t height);
    // Loads the texture and builds a quad of the picture's own size; the
    // sprite then owns its texture. The position is reset to (0, 0).
    virtual Status Load(std::string fileName);
    // Marks the texture as owned and succeeds; the values are not used.
    virtual Status LoadExtra(int32_t first, int32_t second);
    // Marks the texture as owned and succeeds; the menu loads its screens here.
    virtual Status LoadPictures();
    // Returns 0; MovingSprite clears its motion here.
    virtual Status ResetState();
    // Draws `newTexture` from now on; takes no reference, ownsTexture unchanged.
    virtual Status SetTexture(GfxTexture* newTexture);
    // Releases the current texture and loads fileName in its place (for a
    // sprite that owns its texture). A failure is returned, not reported; the
    // sprite then has no texture. Size, position and quad stay.
    virtual Status ReplaceTexture(std::string fileName);
    // Draws the quad at the truncated position. Always returns 0; failing
    // device calls are reported and the next one still runs.
    virtual Status Draw();
    virtual void SetPosition(float newX, float newY);
    // Stores the size; BuildQuad writes it into the buffer.
    virtual void SetSize(int32_t newWidth, int32_t newHeight);
    // Writes the four vertices from width and height; -1 for a zero size.
    virtual Status BuildQuad();

    GfxTexture* texture = nullptr;
    GfxVertexBuffer* vertexBuffer = nullptr;
    double x = 0.0;
    double y = 0.0;
    int32_t width = 0;
    int32_t height = 0;
    bool ownsTexture = false;

protected:
    // The shared loading steps: the vertex buffer, then the texture, then the
    // size, position and quad. What an earlier load made is released first
    // (the texture only if the sprite owned it then).
    Status LoadWithSize(const std::string& fileName, int32_t newWidth, int32_t newHeight,
                        bool ownedBefore);
};

class MovingSprite : public SpriteImg {
public:
    // Clears vx, vy, ax, ay (not radius), then the base ResetState.
    Status ResetState() override;
    // Clears the motion and the radius, then writes the quad.
    Status BuildQuad() override;
    // Advances the sprite by one time step.
    virtual void Update(double dt) = 0;
    virtual void SetVelocity(float newVx, float newVy);
    // Puts the sprite into a starting condition; the value's meaning is the
    // derived class's own.
    virtual Status Reset(int32_t value) = 0;

    double vx = 0.0;
    double vy = 0.0;  // up positive
    double ax = 0.0;
    double ay = 0.0;
    float radius = 0.0f;  // contact radius of the collision tests
};
