// The failure injection every test double shares: the same default (every
// call from then on), the same countdown (skip, then fail N times), and
// operation names that are checked, so a misspelt one fails the test.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "GfxDouble.h"
#include "InputDouble.h"
#include "SoundDouble.h"
#include "WindowDouble.h"

namespace {

// One call of the same operation on each double, and its injected failure.
struct DoubleCase {
    const char* name;
    // A times of 0 does not mean "fail zero times": it selects the shorter Fail call, so the
    // double's own defaults apply, and skip is then ignored.
    std::function<void(int times, int skip)> fail;  // inject the double's failure
    std::function<bool()> call;                     // true when the call failed
};

// The lambdas capture nothing. Each fail installs its double and sets the failure on it, and each
// call goes through the ordinary entry point, so fail has to run before call.
std::vector<DoubleCase> Cases() {
    return {
        {"graphics",
         [](int times, int skip) {
             GfxDouble& gfx = InstallGfxDouble();
             if (times == 0) {
                 gfx.Fail("CreateGfxSystem", ERR_FAIL);
             } else {
                 gfx.Fail("CreateGfxSystem", ERR_FAIL, times, skip);
             }
         },
         [] {
             GfxSystem* system = CreateGfxSystem(GFX_SDK_VERSION);
             if (system != nullptr) {
                 // A call that is let through hands back a real object, which is released here so
                 // that repeated calls do not pile up references.
                 system->Release();
             }
             return system == nullptr;
         }},
        {"window system",
         [](int times, int skip) {
             WindowDouble& win = InstallWindowDouble();
             if (times == 0) {
                 win.Fail("GetModuleHandle", SYSERR_ACCESS_DENIED);
             } else {
                 win.Fail("GetModuleHandle", SYSERR_ACCESS_DENIED, times, skip);
             }
         },
         [] { return Win().GetModuleHandle(nullptr) == nullptr; }},
        {"input",
         [](int times, int skip) {
             InputDouble& input = InstallInputDouble();
             if (times == 0) {
                 // Input and sound name their operations by enumerator, so the compiler catches a
                 // misspelling. Graphics and window take strings, which is why the misspelling
                 // test below covers just those two.
                 input.Fail(InputOp::CreateInputSystem, ERR_FAIL);
             } else {
                 input.Fail(InputOp::CreateInputSystem, ERR_FAIL, times, skip);
             }
         },
         [] {
             InputSystem* system = nullptr;
             // Failure is read from the result code here, not from the pointer as in the graphics
             // case. The pointer only decides whether there is something to release.
             const bool failed = Failed(CreateInputSystem(nullptr, INPUT_VERSION, &system));
             if (system != nullptr) {
                 system->Release();
             }
             return failed;
         }},
        {"sound",
         [](int times, int skip) {
             SoundDouble& sound = InstallSoundDouble();
             if (times == 0) {
                 sound.Fail(SoundOp::CreateSoundDevice, ERR_SND_NODRIVER);
             } else {
                 sound.Fail(SoundOp::CreateSoundDevice, ERR_SND_NODRIVER, times, skip);
             }
         },
         [] {
             SoundDevice* device = nullptr;
             const bool failed = Failed(CreateSoundDevice(nullptr, &device));
             if (device != nullptr) {
                 device->Release();
             }
             return failed;
         }},
    };
}

// Writes one character per call, F for failed and a dot for passed. The calls use up the
// countdown, so a second Pattern without a new fail would carry on where the first stopped.
std::string Pattern(const DoubleCase& c, int calls) {
    std::string seen;
    for (int i = 0; i < calls; ++i) {
        seen += c.call() ? 'F' : '.';
    }
    return seen;
}

TEST(DoubleFailuresTest, EveryDoubleHasTheSameDefaultAndCountdown) {
    for (const DoubleCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        c.fail(0, 0);
        EXPECT_EQ(Pattern(c, 4), "FFFF") << "the default fails every call from then on";
        // The endless failure set before must no longer apply here, or the two dots would be F as
        // well.
        c.fail(kFailOnce, 0);
        EXPECT_EQ(Pattern(c, 3), "F..");
        // Times 2, skip 1: call 1 passes, calls 2 and 3 fail, calls 4 and 5 pass again.
        c.fail(2, 1);
        EXPECT_EQ(Pattern(c, 5), ".FF..") << "one passes, two fail";
        c.fail(kFailAlways, 2);
        EXPECT_EQ(Pattern(c, 5), "..FFF");
    }
}

TEST(DoubleFailuresTest, AMisspeltOperationNameFailsInsteadOfInjectingNothing) {
    GfxDouble& gfx = InstallGfxDouble();
    WindowDouble& win = InstallWindowDouble();
    EXPECT_THROW(gfx.Fail("SetTextrue", ERR_INVALIDCALL), std::invalid_argument);
    EXPECT_THROW(gfx.FailNth("drawprimitive", 2, ERR_INVALIDCALL), std::invalid_argument);
    EXPECT_THROW(gfx.FailFile("a.tga", ERR_FILENOTFOUND, kFailAlways, "CreateTexture"),
                 std::invalid_argument);
    // The predicate accepts every call, so the exception can only come from the operation name.
    EXPECT_THROW(gfx.FailWhen("Release", ERR_FAIL, [](const GfxCall&) { return true; }),
                 std::invalid_argument)
        << "a release cannot fail";
    EXPECT_THROW(win.Fail("MessageBoxA", SYSERR_ACCESS_DENIED), std::invalid_argument);
    // Correct spellings must be accepted, otherwise a double that rejected every name would pass
    // the checks above.
    EXPECT_NO_THROW(gfx.Fail("SetTexture", ERR_INVALIDCALL));
    EXPECT_NO_THROW(win.Fail("MessageBox", SYSERR_ACCESS_DENIED));
}

}  // namespace
