/*
 * Every override hands its arguments unchanged to the method of the same name on inner_ and
 * returns that method's result unchanged. The one piece of state is that pointer, so this class
 * adds no order of calls of its own: whatever order the wrapped system needs is the order its
 * callers must keep. A derived layer overrides the calls it wants to change and reaches the
 * wrapped system through inner_; the remaining calls go straight through. Calls the wrapped system
 * makes on itself do not come back through the layer.
 */
#pragma once
// A window system that passes every call on to another one: the base of a
// layer over the installed window system that changes only some of its
// calls (the recording and replay of games override what they record).
#include "platform/Window.h"

class WindowForwarder : public WindowSystem {
public:
    // The pointer is kept as given, with no null check and no transfer of ownership. It must be
    // valid before the first forwarded call, and the object must outlive the last one.
    explicit WindowForwarder(WindowSystem* inner) : inner_(inner) {}

    uint16_t RegisterClassEx(const WindowClassDesc& desc) override {
        return inner_->RegisterClassEx(desc);
    }
    bool UnregisterClass(const char* className, ModuleHandle instance) override {
        return inner_->UnregisterClass(className, instance);
    }
    // The handle returned is the wrapped system's own, so it can go back to any forwarded method
    // without translation. A layer that hands out handles of its own must also override the
    // methods that take them.
    WindowHandle CreateWindowEx(uint32_t exStyle, const char* className, const char* title,
                                uint32_t style, int x, int y, int width, int height,
                                WindowHandle parent, ModuleHandle instance) override {
        return inner_->CreateWindowEx(exStyle, className, title, style, x, y, width, height, parent,
                                      instance);
    }
    bool ShowWindow(WindowHandle window, int command) override {
        return inner_->ShowWindow(window, command);
    }
    bool UpdateWindow(WindowHandle window) override { return inner_->UpdateWindow(window); }
    bool GetWindowRect(WindowHandle window, Rect* rect) override {
        return inner_->GetWindowRect(window, rect);
    }
    bool GetClientRect(WindowHandle window, Rect* rect) override {
        return inner_->GetClientRect(window, rect);
    }
    bool MoveWindow(WindowHandle window, int x, int y, int width, int height,
                    bool repaint) override {
        return inner_->MoveWindow(window, x, y, width, height, repaint);
    }
    WindowHandle GetDesktopWindow() override { return inner_->GetDesktopWindow(); }
    IconHandle LoadIcon(ModuleHandle instance, int id) override {
        return inner_->LoadIcon(instance, id);
    }
    CursorHandle LoadCursor(ModuleHandle instance, int id) override {
        return inner_->LoadCursor(instance, id);
    }
    CursorHandle SetCursor(CursorHandle cursor) override { return inner_->SetCursor(cursor); }
    // The wrapped system fills in msg directly, so an overriding layer can look at or change the
    // message only after the inner call has returned.
    bool PeekMessage(Msg* msg, WindowHandle window, uint32_t filterMin, uint32_t filterMax,
                     uint32_t removeFlags) override {
        return inner_->PeekMessage(msg, window, filterMin, filterMax, removeFlags);
    }
    // The int is passed on without being narrowed to bool, so a result other than 0 or 1 reaches
    // the caller intact.
    int GetMessage(Msg* msg, WindowHandle window, uint32_t filterMin, uint32_t filterMax) override {
        return inner_->GetMessage(msg, window, filterMin, filterMax);
    }
    bool TranslateMessage(const Msg* msg) override { return inner_->TranslateMessage(msg); }
    LResult DispatchMessage(const Msg* msg) override { return inner_->DispatchMessage(msg); }
    void PostQuitMessage(int exitCode) override { inner_->PostQuitMessage(exitCode); }
    LResult DefWindowProc(WindowHandle window, uint32_t message, WParam wParam,
                          LParam lParam) override {
        return inner_->DefWindowProc(window, message, wParam, lParam);
    }
    bool ValidateRect(WindowHandle window, const Rect* rect) override {
        return inner_->ValidateRect(window, rect);
    }
    int MessageBox(WindowHandle owner, const char* text, const char* title,
                   uint32_t style) override {
        return inner_->MessageBox(owner, text, title, style);
    }
    // The caller's proc is passed on unwrapped, so dialog messages go to it without passing
    // through this layer. To see them, an override has to hand the inner call a procedure of its
    // own.
    intptr_t DialogBoxParam(ModuleHandle instance, const DialogTemplate& dialog, WindowHandle owner,
                            DialogProc proc, LParam initParam) override {
        return inner_->DialogBoxParam(instance, dialog, owner, proc, initParam);
    }
    bool EndDialog(WindowHandle dialog, intptr_t result) override {
        return inner_->EndDialog(dialog, result);
    }
    bool SetDlgItemText(WindowHandle dialog, int id, const char* text) override {
        return inner_->SetDlgItemText(dialog, id, text);
    }
    uint32_t GetDlgItemText(WindowHandle dialog, int id, char* buffer, int maxCount) override {
        return inner_->GetDlgItemText(dialog, id, buffer, maxCount);
    }
    LResult SendDlgMessage(WindowHandle dialog, uint32_t message, WParam wParam,
                           LParam lParam) override {
        return inner_->SendDlgMessage(dialog, message, wParam, lParam);
    }
    LResult SendDlgItemMessage(WindowHandle dialog, int id, uint32_t message, WParam wParam,
                               LParam lParam) override {
        return inner_->SendDlgItemMessage(dialog, id, message, wParam, lParam);
    }
    bool GetWindowShape(WindowHandle window, WindowShape* shape) override {
        return inner_->GetWindowShape(window, shape);
    }
    bool SetWindowShape(WindowHandle window, const WindowShape& shape) override {
        return inner_->SetWindowShape(window, shape);
    }
    // The key written here belongs to the wrapped system. If a layer answers this call itself, it
    // must answer the query and the close for that key too.
    int32_t RegOpenKey(RegKeyHandle root, const char* subKey, RegKeyHandle* key) override {
        return inner_->RegOpenKey(root, subKey, key);
    }
    int32_t RegQueryValueEx(RegKeyHandle key, const char* valueName, uint8_t* data,
                            uint32_t* dataSize) override {
        return inner_->RegQueryValueEx(key, valueName, data, dataSize);
    }
    int32_t RegCloseKey(RegKeyHandle key) override { return inner_->RegCloseKey(key); }
    uint32_t GetCurrentDirectory(uint32_t bufferLength, char* buffer) override {
        return inner_->GetCurrentDirectory(bufferLength, buffer);
    }
    uint32_t TimeBeginPeriod(uint32_t periodMs) override {
        return inner_->TimeBeginPeriod(periodMs);
    }
    uint32_t TimeGetTime() override { return inner_->TimeGetTime(); }
    void Sleep(uint32_t ms) override { inner_->Sleep(ms); }
    bool CloseRequested() override { return inner_->CloseRequested(); }
    uint64_t TimeGetMicroseconds() override { return inner_->TimeGetMicroseconds(); }
    // The deadline is not converted: it is measured by the wrapped system's clock, even when a
    // layer overrides TimeGetMicroseconds. A layer with its own clock has to override both
    // together.
    bool WaitUntil(uint64_t deadline, bool wakeOnEvent) override {
        return inner_->WaitUntil(deadline, wakeOnEvent);
    }
    uint32_t GetRefreshRate(WindowHandle window) override { return inner_->GetRefreshRate(window); }
    // Forwarding makes no additional inner calls, so the error read here is not disturbed by this
    // class. An override that makes further inner calls may change what the caller then reads.
    uint32_t GetLastError() override { return inner_->GetLastError(); }
    ModuleHandle GetModuleHandle(const char* moduleName) override {
        return inner_->GetModuleHandle(moduleName);
    }
    Status CoInitialize() override { return inner_->CoInitialize(); }
    void CoUninitialize() override { inner_->CoUninitialize(); }
    const char* ErrorString(Status code) override { return inner_->ErrorString(code); }
    const char* ErrorDescription(Status code) override { return inner_->ErrorDescription(code); }
    void Trace(const char* file, int line, Status code, const char* text) override {
        inner_->Trace(file, line, code, text);
    }

protected:
    // Protected so that a layer can call the wrapped system from its overrides. It is not deleted
    // here.
    WindowSystem* inner_;
};
