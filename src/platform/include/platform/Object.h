#pragma once
// Reference-counted platform object: every device, buffer, texture and font
// the game holds is one. Release frees it when the last reference goes.
#include <cstdint>

class PlatformObject {
public:
    virtual ~PlatformObject() = default;
    uint32_t AddRef() { return ++refCount_; }
    uint32_t Release() {
        uint32_t left = --refCount_;
        if (left == 0) {
            delete this;
        }
        return left;
    }
    uint32_t RefCount() const { return refCount_; }

protected:
    PlatformObject() = default;
    PlatformObject(const PlatformObject&) = delete;
    PlatformObject& operator=(const PlatformObject&) = delete;

private:
    uint32_t refCount_ = 1;
};
