#pragma once
// The handles, message words and rectangles of the window system
// (platform/Window.h) on their own: what a header needs to name a window, a
// module, a window procedure or a rectangle without the whole window system.
#include <cstdint>

struct WindowTag;
using WindowHandle = WindowTag*;  // a window or a dialog; null = none
struct ModuleTag;
using ModuleHandle = ModuleTag*;
struct IconTag;
using IconHandle = IconTag*;
struct CursorTag;
using CursorHandle = CursorTag*;
struct RegKeyTag;
using RegKeyHandle = RegKeyTag*;

using WParam = uintptr_t;
using LParam = intptr_t;
using LResult = intptr_t;
using WindowProc = LResult (*)(WindowHandle, uint32_t message, WParam, LParam);
using DialogProc = intptr_t (*)(WindowHandle dialog, uint32_t message, WParam, LParam);

struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};
