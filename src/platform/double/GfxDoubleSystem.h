#pragma once
// The graphics double's system (GfxDoubleSystem.cpp): made by
// GfxDouble::CreateGfxSystem, it and the devices and fonts it makes record
// into the double they belong to while that double lives; so do the textures
// and buffers (GfxDouble.cpp), through the helpers here.
#include <memory>
#include <utility>

#include "GfxDouble.h"
#include "platform/Graphics.h"

// The double an object belongs to, or null once that double is gone.
inline GfxDouble* OwnerOf(const std::weak_ptr<GfxDouble*>& owner) {
    std::shared_ptr<GfxDouble*> alive = owner.lock();
    return alive ? *alive : nullptr;
}

// Runs one operation: counts it, applies the failure rules, lets `body`
// validate and act when nothing failed, and records it with its result.
template <typename Body>
inline Status Run(const std::weak_ptr<GfxDouble*>& owner, GfxCall call, Body body) {
    GfxDouble* d = OwnerOf(owner);
    if (d == nullptr) {
        return body(nullptr, call);
    }
    Status status = d->Check(call);
    if (Succeeded(status)) {
        status = body(d, call);
    }
    call.result = status;
    d->Record(std::move(call));
    return status;
}

inline void RecordRelease(const std::weak_ptr<GfxDouble*>& owner, const char* object, const void* p,
                          int GfxDouble::*live) {
    GfxDouble* d = OwnerOf(owner);
    if (d == nullptr) {
        return;
    }
    GfxCall call;
    call.op = "Release";
    call.object = object;
    call.released = p;
    d->Record(std::move(call));
    --(d->*live);
}

GfxSystem* NewDoubleSystem(std::weak_ptr<GfxDouble*> owner);
