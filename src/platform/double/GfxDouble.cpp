// The graphics test double: records, keeps state, injects failures.
#include "GfxDouble.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "../common/GfxRules.h"
#include "../common/Picture.h"
#include "GfxDoubleSystem.h"

namespace {

// Holds the recording side of the graphics double: the fake textures and vertex buffers, the
// starting device state, the failure rules and the queries a test makes afterwards. A call is
// described in a GfxCall, counted and matched against the rules by Check, carried out if no rule
// fails it, and kept by Record. Textures and buffers hold only a weak link to their double, so
// they may outlive it. g_double owns the installed one, and the backend pointer is cleared before
// that object is replaced or destroyed.
std::unique_ptr<GfxDouble> g_double;

// An index past the end yields a value-initialised vertex instead of reading outside the bytes.
// With 24-byte vertices and 96 bytes, offset 72 is the last that fits (72 + 24 = 96), and offset
// 96 gives the empty vertex. The copy goes through memcpy because a byte offset need not be
// aligned for QuadVertex.
QuadVertex QuadAt(const std::vector<uint8_t>& bytes, size_t offset) {
    QuadVertex v{};
    if (offset + sizeof(v) <= bytes.size()) {
        std::memcpy(&v, bytes.data() + offset, sizeof(v));
    }
    return v;
}

TextVertex TextAt(const std::vector<uint8_t>& bytes, size_t offset) {
    TextVertex v{};
    if (offset + sizeof(v) <= bytes.size()) {
        std::memcpy(&v, bytes.data() + offset, sizeof(v));
    }
    return v;
}

}  // namespace

// ---- Records ----

uint32_t GfxDraw::State(RenderStateKind kind) const {
    // A kind that was not set when the draw was recorded reads as 0, the same answer
    // GetRenderState gives.
    auto it = renderStates.find(kind);
    return it != renderStates.end() ? it->second : 0;
}
QuadVertex GfxDraw::Quad(size_t i) const {
    // Steps by the stride of the draw, which may be larger than the vertex; GfxDoubleBuffer::Quad
    // steps by sizeof(QuadVertex) instead.
    return QuadAt(vertices, i * stride);
}
TextVertex GfxDraw::Text(size_t i) const {
    return TextAt(vertices, i * stride);
}

// ---- Textures and buffers ----

GfxDoubleTexture::GfxDoubleTexture(std::weak_ptr<GfxDouble*> owner, std::string texturePath,
                                   uint32_t w, uint32_t h)
    : path(std::move(texturePath)), width(w), height(h), owner_(std::move(owner)) {}

GfxDoubleTexture::~GfxDoubleTexture() {
    RecordRelease(owner_, "texture", this, &GfxDouble::liveTextures);
}

Status GfxDoubleTexture::GetLevelDesc(uint32_t level, SurfaceDesc* desc) {
    GfxCall call;
    call.op = "GetLevelDesc";
    call.value = level;
    call.texture = this;
    return Run(owner_, call, [&](GfxDouble*, const GfxCall&) -> Status {
        if (desc == nullptr || level != 0) {
            return ERR_INVALIDCALL;  // textures have one level
        }
        desc->format = format;
        desc->width = width;
        desc->height = height;
        return S_OK_STATUS;
    });
}

GfxDoubleBuffer::GfxDoubleBuffer(std::weak_ptr<GfxDouble*> owner, uint32_t length,
                                 uint32_t bufferUsage, uint32_t bufferFvf, MemoryPool bufferPool)
    : bytes(length, 0),
      usage(bufferUsage),
      fvf(bufferFvf),
      pool(bufferPool),
      owner_(std::move(owner)) {}

GfxDoubleBuffer::~GfxDoubleBuffer() {
    RecordRelease(owner_, "buffer", this, &GfxDouble::liveBuffers);
}

Status GfxDoubleBuffer::Lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t flags) {
    GfxCall call;
    call.op = "Lock";
    call.buffer = this;
    call.offset = offset;
    call.size = size;
    call.flags = flags;
    // Cleared before Run, so the caller sees null whether a failure rule or the validation below
    // refuses the lock.
    if (data != nullptr) {
        *data = nullptr;
    }
    return Run(owner_, call, [&](GfxDouble*, const GfxCall&) -> Status {
        if (data == nullptr || locked || offset >= bytes.size()) {
            return ERR_INVALIDCALL;
        }
        // A size of 0 locks from offset to the end: 96 bytes at offset 24 give a length of 72.
        uint64_t length = size == 0 ? bytes.size() - offset : size;
        // Added in 64 bits, because a 32-bit sum of offset and size could wrap and pass. In a
        // 96-byte buffer, offset 24 with size 80 reaches 104 and is refused.
        if (uint64_t{offset} + length > bytes.size()) {
            return ERR_INVALIDCALL;
        }
        // Set only once every check has passed, so a refused Lock needs no Unlock. The pointer
        // handed out leads straight into bytes, which must not be resized while it is in use.
        locked = true;
        ++locks;
        *data = bytes.data() + offset;
        return S_OK_STATUS;
    });
}

Status GfxDoubleBuffer::Unlock() {
    GfxCall call;
    call.op = "Unlock";
    call.buffer = this;
    return Run(owner_, call, [&](GfxDouble*, const GfxCall&) -> Status {
        if (!locked) {
            return ERR_INVALIDCALL;
        }
        locked = false;
        return S_OK_STATUS;
    });
}

QuadVertex GfxDoubleBuffer::Quad(size_t i) const {
    return QuadAt(bytes, i * sizeof(QuadVertex));
}
TextVertex GfxDoubleBuffer::Text(size_t i) const {
    return TextAt(bytes, i * sizeof(TextVertex));
}

// ---- The double ----

GfxDouble::GfxDouble() : self_(std::make_shared<GfxDouble*>(this)) {
    ResetDeviceState();
}

// self_ is the last data member, so it is destroyed first and the weak links of surviving objects
// expire before the rules and records go.
GfxDouble::~GfxDouble() = default;

void GfxDouble::ResetDeviceState() {
    // Replacing the whole struct also unbinds every texture and the stream, and leaves any open
    // scene.
    state = DeviceState{};
    state.renderStates[RS_SRCBLEND] = BLEND_ONE;
    state.renderStates[RS_DESTBLEND] = BLEND_ZERO;
    state.renderStates[RS_ALPHABLENDENABLE] = 0;
    state.renderStates[RS_TEXTUREFACTOR] = 0xFFFFFFFF;
    state.renderStates[RS_LIGHTING] = 1;
    // Only stage 0 starts enabled; the others have both operations disabled. The bound of 8 must
    // not exceed kGfxStages, the size of the array.
    for (uint32_t stage = 0; stage < 8; ++stage) {
        state.stageStates[stage][TSS_COLOROP] = stage == 0 ? TOP_MODULATE : TOP_DISABLE;
        state.stageStates[stage][TSS_COLORARG1] = TA_TEXTURE;
        state.stageStates[stage][TSS_COLORARG2] = TA_CURRENT;
        state.stageStates[stage][TSS_ALPHAOP] = stage == 0 ? TOP_SELECTARG1 : TOP_DISABLE;
        state.stageStates[stage][TSS_ALPHAARG1] = TA_TEXTURE;
        state.stageStates[stage][TSS_ALPHAARG2] = TA_CURRENT;
    }
    MatrixIdentity(&state.world);
    MatrixIdentity(&state.view);
    MatrixIdentity(&state.projection);
}

namespace {
// Every operation the double can fail ("Release" is recorded but never fails).
constexpr const char* kGfxOps[] = {
    "CreateGfxSystem",
    "GetAdapterDisplayMode",
    "CreateDevice",
    "Clear",
    "BeginScene",
    "EndScene",
    "Present",
    "SetTransform",
    "SetRenderState",
    "GetRenderState",
    "SetTextureStageState",
    "SetTexture",
    "SetVertexShader",
    "SetStreamSource",
    "DrawPrimitive",
    "CreateVertexBuffer",
    "Lock",
    "Unlock",
    "GetLevelDesc",
    "CreateTextureFromFile",
    "GetImageInfoFromFile",
    "CreateFont",
    "DrawText",
};

// Runs before a rule is added, so a name that throws leaves the rules as they were. The names must
// equal the op strings the calls fill in, letter for letter.
void CheckGfxOp(const std::string& op) {
    CheckOperationName(op, kGfxOps, std::size(kGfxOps), "the graphics double");
}
}  // namespace

void GfxDouble::Fail(const std::string& op, Status code, int times, int skip) {
    CheckGfxOp(op);
    rules_.Add(op, code, times, skip);
}

void GfxDouble::FailNth(const std::string& op, int n, Status code) {
    CheckGfxOp(op);
    // The calls of op made so far pass, and then the ones up to the n-th.
    const int made = counts_.count(op) != 0 ? counts_.at(op) : 0;
    if (n > made) {
        // The skip covers the calls still to pass. With 2 calls made and n = 5 it is 5 - 1 - 2 =
        // 2: calls 3 and 4 pass and the 5th fails. An n that has already gone by adds no rule.
        rules_.Add(op, code, kFailOnce, n - 1 - made);
    }
}

void GfxDouble::FailFile(const std::string& pathPart, Status code, int times,
                         const std::string& op) {
    CheckGfxOp(op);
    // The part is normalised once and kept in the matcher, while the path of each call is
    // normalised when it is tested.
    rules_.Add(op, code, times, 0,
               [part = picture::NormalisePath(pathPart.c_str())](const GfxCall& call) {
                   return picture::NormalisePath(call.path.c_str()).find(part) != std::string::npos;
               });
}

void GfxDouble::FailWhen(const std::string& op, Status code,
                         std::function<bool(const GfxCall&)> when, int times) {
    CheckGfxOp(op);
    rules_.Add(op, code, times, 0, std::move(when));
}

void GfxDouble::ClearFailures() {
    rules_.Clear();
}

void GfxDouble::AddPicture(const std::string& path, uint32_t width, uint32_t height,
                           PixelFormat format) {
    // Adding the same normalised path again replaces the earlier size and format.
    pictures_[picture::NormalisePath(path.c_str())] = ImageInfo{width, height, format};
}

Status GfxDouble::Check(const GfxCall& call) {
    // Counted before the rules are asked, so failed calls count too, which FailNth relies on. Take
    // stops at the first rule that fails the call, so the countdowns of later rules do not move.
    ++counts_[call.op];
    return rules_.Take(call.op, call).value_or(S_OK_STATUS);
}

void GfxDouble::Record(GfxCall call) {
    calls.push_back(std::move(call));
}

Status GfxDouble::PictureSize(const char* path, ImageInfo* info) {
    auto it = pictures_.find(picture::NormalisePath(path));
    // An added picture wins over a real file of the same path.
    if (it != pictures_.end()) {
        *info = it->second;
        return S_OK_STATUS;
    }
    return picture::ReadFileInfo(path, info);
}

int GfxDouble::Count(const std::string& op) const {
    auto it = counts_.find(op);
    // Releases are counted from the recorded calls, so ClearRecords sets this number back to 0,
    // while the counts of other operations run on.
    if (op == "Release") {
        return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                              [](const GfxCall& c) { return c.op == "Release"; }));
    }
    return it != counts_.end() ? it->second : 0;
}

std::vector<const GfxCall*> GfxDouble::CallsOf(const std::string& op) const {
    std::vector<const GfxCall*> out;
    for (const GfxCall& c : calls) {
        if (c.op == op) {
            // The pointers lead into calls: recording another call or clearing the records can
            // invalidate them.
            out.push_back(&c);
        }
    }
    return out;
}

std::vector<std::string> GfxDouble::Ops() const {
    std::vector<std::string> out;
    out.reserve(calls.size());
    for (const GfxCall& c : calls) {
        out.push_back(c.op);
    }
    return out;
}

GfxDoubleTexture* GfxDouble::TextureOf(GfxTexture* texture) const {
    // Gives null for a null pointer or another class of texture. The object must still be alive,
    // since the cast inspects it.
    return dynamic_cast<GfxDoubleTexture*>(texture);
}

GfxDoubleBuffer* GfxDouble::BufferOf(GfxVertexBuffer* buffer) const {
    return dynamic_cast<GfxDoubleBuffer*>(buffer);
}

void GfxDouble::ClearRecords() {
    // counts_, the failure rules and the live-object counters stay, so FailNth still counts from
    // the install.
    calls.clear();
    draws.clear();
    texts.clear();
    presents = 0;
}

GfxSystem* GfxDouble::CreateGfxSystem(uint32_t sdkVersion) {
    GfxCall call;
    call.op = "CreateGfxSystem";
    call.value = sdkVersion;
    GfxSystem* made = nullptr;
    Status status = Check(call);
    // A failure rule takes precedence over the version check, so its code is the one recorded.
    if (Succeeded(status) && sdkVersion != GFX_SDK_VERSION) {
        status = ERR_NOTAVAILABLE;
    }
    if (Succeeded(status)) {
        made = NewDoubleSystem(self_);
        ++liveSystems;
    }
    call.result = status;
    Record(std::move(call));
    return made;
}

Status GfxDouble::GetImageInfoFromFile(const char* path, ImageInfo* info) {
    GfxCall call;
    call.op = "GetImageInfoFromFile";
    call.path = path != nullptr ? path : "";
    Status status = Check(call);
    if (Succeeded(status)) {
        status = path == nullptr || info == nullptr ? ERR_INVALIDCALL : PictureSize(path, info);
    }
    // The size is copied into the record only on success, when info is known to be non-null and
    // filled.
    if (Succeeded(status)) {
        call.width = info->width;
        call.height = info->height;
        call.format = info->format;
    }
    call.result = status;
    Record(std::move(call));
    return status;
}

GfxDouble& InstallGfxDouble() {
    // Assigning g_double destroys the previous double, so the backend must stop pointing at it
    // first.
    InstallGraphicsBackend(nullptr);
    g_double = std::make_unique<GfxDouble>();
    InstallGraphicsBackend(g_double.get());
    return *g_double;
}

void UninstallGfxDouble() {
    InstallGraphicsBackend(nullptr);
    g_double.reset();
}
