// The program's shell: start-up, the main loop, the window procedure and the
// ordered shutdown.
#include "shell/TumbarooMain.h"

WindowHandle g_hWnd = nullptr;
ModuleHandle g_hInstance = nullptr;
CursorHandle g_hCursor = nullptr;

int WinMain(ModuleHandle /*hInstance*/, ModuleHandle /*hPrevInstance*/, const char* /*cmdLine*/,
            int /*showCmd*/) {
    return 0;
}

int TumbarooMain() {
    return 0;
}

LResult WndProc(WindowHandle /*hWnd*/, uint32_t /*message*/, WParam /*wParam*/, LParam /*lParam*/) {
    return 0;
}

void SetClientSize(int /*width*/, int /*height*/) {}

Rect ClientToWindowRect(int /*width*/, int /*height*/) {
    return Rect{};
}

void CheckDirectXVersion() {}

void LoadGameResources(float /*width*/, float /*height*/, WindowHandle /*hWnd*/) {}

void Cleanup() {}
