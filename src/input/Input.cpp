// The keyboard and the mouse.
#include "input/Input.h"

InputSystem* g_pDI = nullptr;
InputDevice* g_pKeyboard = nullptr;
InputDevice* g_pMouse = nullptr;
uint8_t g_keyBuffer[256] = {};
bool g_keyDown[256] = {};
bool g_keyWasDown[256] = {};
MouseState g_mouseState;
bool g_clickLatch = false;
bool g_middleLatch = false;
bool g_pauseLatch = false;

void InitInput(WindowHandle /*hWnd*/) {}
void ReinitMouse(bool /*shared*/) {}
void ProcessInput() {}
