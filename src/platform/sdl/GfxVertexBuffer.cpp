// Vertex formats and the device's vertex buffers (kept in memory: the
// device transforms every vertex itself).
#include "GfxDeviceSdl.h"

bool ParseFvf(uint32_t fvf, VertexLayout* layout) {
    VertexLayout l;
    uint32_t position = fvf & 0xE;
    if (position == FVF_XYZ) {
        l.size = 12;
    } else if (position == FVF_XYZRHW) {
        l.size = 16;
        l.pretransformed = true;
    } else {
        return false;  // blend weights are not supported
    }
    if ((fvf & 0x10) != 0) {  // normal
        l.hasNormal = true;
        l.size += 12;
    }
    if ((fvf & 0x20) != 0) {  // point size
        l.size += 4;
    }
    if ((fvf & FVF_DIFFUSE) != 0) {
        l.diffuse = static_cast<int>(l.size);
        l.size += 4;
    }
    if ((fvf & 0x80) != 0) {  // specular
        l.size += 4;
    }
    uint32_t texSets = (fvf >> 8) & 0xF;
    if (texSets > 8 || (fvf >> 16) != 0) {
        return false;  // only two-float coordinate sets
    }
    if (texSets > 0) {
        l.tex = static_cast<int>(l.size);
    }
    l.size += texSets * 8;
    *layout = l;
    return true;
}

Status SdlVertexBuffer::Lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t /*flags*/) {
    if (data == nullptr) {
        return ERR_INVALIDCALL;
    }
    *data = nullptr;
    if (locked_ || offset >= bytes.size()) {
        return ERR_INVALIDCALL;
    }
    uint64_t length = size == 0 ? bytes.size() - offset : size;
    if (uint64_t{offset} + length > bytes.size()) {
        return ERR_INVALIDCALL;
    }
    locked_ = true;
    *data = bytes.data() + offset;
    return S_OK_STATUS;
}
Status SdlVertexBuffer::Unlock() {
    if (!locked_) {
        return ERR_INVALIDCALL;
    }
    locked_ = false;
    return S_OK_STATUS;
}
