// The graphics device's argument rules, run against both implementations: the
// SDL device (offscreen) and the test double must accept and refuse the same
// calls, so a test on the double never passes what the game's real device
// would refuse.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "GfxDouble.h"
#include "gfx_fixtures.h"

namespace {

using namespace gfxtest;

// One call on a device in a scene, with the game's quad (four vertices) as
// its stream; `accepted` is what both devices must answer.
struct RuleCase {
    // Shown by SCOPED_TRACE when a check of this case fails.
    const char* what;
    // Takes the device as an argument so that the very same call can run on both devices.
    std::function<Status(GfxDevice*)> call;
    bool accepted;
};

// Takes the type as a plain number so that cases can also pass values such as 9, which they expect
// to be refused.
Status Draw(GfxDevice* device, uint32_t type, uint32_t primitives) {
    return device->DrawPrimitive(static_cast<PrimitiveType>(type), 0, primitives);
}

const std::vector<RuleCase>& Cases() {
    // The draw cases count against the quad's four vertices. A fan or strip of n triangles needs n
    // + 2, so 2 fit and a fan of 3 needs 5; a list needs 3n, so 1 fits and 2 need 6. Points and
    // lines would need only two vertices here, so their refusal comes from the type and not from
    // the buffer's size.
    static const std::vector<RuleCase> cases = {
        {"a fan of two triangles", [](GfxDevice* d) { return Draw(d, PT_TRIANGLEFAN, 2); }, true},
        {"a list of one triangle", [](GfxDevice* d) { return Draw(d, PT_TRIANGLELIST, 1); }, true},
        {"a strip of two triangles", [](GfxDevice* d) { return Draw(d, 5, 2); }, true},
        {"no primitives", [](GfxDevice* d) { return Draw(d, PT_TRIANGLEFAN, 0); }, false},
        {"more vertices than the buffer", [](GfxDevice* d) { return Draw(d, PT_TRIANGLEFAN, 3); },
         false},
        {"a list past the buffer", [](GfxDevice* d) { return Draw(d, PT_TRIANGLELIST, 2); }, false},
        {"points", [](GfxDevice* d) { return Draw(d, 1, 2); }, false},
        {"lines", [](GfxDevice* d) { return Draw(d, 2, 1); }, false},
        {"a line strip", [](GfxDevice* d) { return Draw(d, 3, 1); }, false},
        {"an unknown primitive", [](GfxDevice* d) { return Draw(d, 9, 1); }, false},
        {"the last texture stage",
         [](GfxDevice* d) { return d->SetTexture(kGfxStages - 1, nullptr); }, true},
        {"a texture stage too many",
         [](GfxDevice* d) { return d->SetTexture(kGfxStages, nullptr); }, false},
        {"the last state of the last stage",
         [](GfxDevice* d) {
             // The limits are tested in pairs: count - 1 is the last index accepted, and the count
             // itself is the first one refused.
             return d->SetTextureStageState(
                 kGfxStages - 1, static_cast<TextureStageStateKind>(kGfxStageStates - 1), 0);
         },
         true},
        {"a stage state of a stage too many",
         [](GfxDevice* d) {
             return d->SetTextureStageState(kGfxStages, static_cast<TextureStageStateKind>(1), 0);
         },
         false},
        {"a stage state too many",
         [](GfxDevice* d) {
             return d->SetTextureStageState(0, static_cast<TextureStageStateKind>(kGfxStageStates),
                                            0);
         },
         false},
        {"the last render state",
         [](GfxDevice* d) {
             return d->SetRenderState(static_cast<RenderStateKind>(kGfxRenderStates - 1), 0);
         },
         true},
        {"a render state too many",
         [](GfxDevice* d) {
             return d->SetRenderState(static_cast<RenderStateKind>(kGfxRenderStates), 0);
         },
         false},
        {"reading a render state too many",
         [](GfxDevice* d) {
             // A real place for the result, so that the state's index is the only reason to
             // refuse.
             uint32_t value = 0;
             return d->GetRenderState(static_cast<RenderStateKind>(kGfxRenderStates), &value);
         },
         false},
    };
    return cases;
}

// A device of the test double with the same quad stream as the offscreen one.
struct DoubleDevice {
    DoubleDevice() {
        // Must come before CreateGfxSystem, so that the system created next is the double's.
        InstallGfxDouble();
        system = CreateGfxSystem(GFX_SDK_VERSION);
        PresentParams params;
        EXPECT_EQ(system->CreateDevice(ADAPTER_DEFAULT, DEVTYPE_HAL, nullptr, 0, &params, &device),
                  S_OK_STATUS);
        // The buffer must hold the same number of vertices as the SDL device's quad. With room for
        // a fifth, the double would have space for the fan of three triangles that both must
        // refuse.
        EXPECT_EQ(device->CreateVertexBuffer(96, USAGE_WRITEONLY, FVF_QUAD, POOL_MANAGED, &quad),
                  S_OK_STATUS);
    }
    ~DoubleDevice() {
        // Releases in the reverse order of creation, and uninstalls the double only once its
        // objects have been released.
        quad->Release();
        device->Release();
        system->Release();
        UninstallGfxDouble();
    }
    GfxSystem* system = nullptr;
    GfxDevice* device = nullptr;
    GfxVertexBuffer* quad = nullptr;
};

// Sets shader and stream again for each case, so a case does not depend on what an earlier one
// bound. Only the status of the case's own call is returned; it is kept while EndScene closes the
// scene for the next case.
Status InScene(GfxDevice* device, GfxVertexBuffer* quad, const RuleCase& c) {
    device->BeginScene();
    device->SetVertexShader(FVF_QUAD);
    device->SetStreamSource(0, quad, sizeof(QuadVertex));
    const Status result = c.call(device);
    device->EndScene();
    return result;
}

TEST(GfxRulesTest, TheDoubleAndTheSdlDeviceAcceptAndRefuseTheSameCalls) {
    // Created before DoubleDevice installs the double. Locals are destroyed in reverse order, so
    // the double is uninstalled again before this device goes.
    OffscreenDevice sdl;
    ASSERT_NE(sdl.device(), nullptr);
    GfxVertexBuffer* sdlQuad = sdl.Quad(64, 64);
    DoubleDevice fake;
    ASSERT_NE(fake.device, nullptr);
    for (const RuleCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        const Status real = InScene(sdl.device(), sdlQuad, c);
        const Status doubled = InScene(fake.device, fake.quad, c);
        EXPECT_EQ(Succeeded(real), c.accepted) << "SDL device: " << real;
        EXPECT_EQ(Succeeded(doubled), c.accepted) << "double: " << doubled;
        if (!c.accepted) {
            // Refusals must match in their exact code, while accepted calls need only succeed on
            // both devices.
            EXPECT_EQ(real, doubled) << "both refuse with the same code";
        }
    }
}

}  // namespace
