// The device's vertex buffers, kept in memory: the device transforms every
// vertex itself.
#include "GfxDeviceSdl.h"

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
