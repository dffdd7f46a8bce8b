// Recording and replaying games: a window system laid over the installed one
// (clock, message queue, window procedure, boxes and dialogs), and the calls
// that start and end a recording or replay. Recording passes every call on and
// writes what came back; replaying answers from the file. The layers over the
// input devices, the graphics and the sound are ReplayDevices.cpp.
#include "Replay.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <thread>

#include "RecordingFile.h"
#include "ReplayParts.h"
#include "WindowForwarder.h"
#include "app/Files.h"
#include "app/Recording.h"
#include "platform/Graphics.h"
#include "platform/Sound.h"
#include "platform/Window.h"

#ifndef TUMBAROO_VERSION
#define TUMBAROO_VERSION "unknown"
#endif

namespace {

// The window messages that change the game's state.
bool StateMessage(uint32_t message) {
    return message == WM_ACTIVATE || message == WM_DESTROY || message == WM_LBUTTONDOWN ||
           message == WM_RBUTTONDOWN;
}

// A dialog in a replay has no window; its procedure gets this handle.
WindowHandle const kReplayDialog = reinterpret_cast<WindowHandle>(static_cast<uintptr_t>(0xD1A1));

const char* KindName(RecEventKind kind) {
    switch (kind) {
        case RecEventKind::Clock:
            return "a clock reading";
        case RecEventKind::Keys:
            return "a keyboard reading";
        case RecEventKind::Mouse:
            return "a mouse reading";
        case RecEventKind::Result:
            return "a device call";
        case RecEventKind::Message:
            return "a window message";
        case RecEventKind::Box:
            return "a box's answer";
        case RecEventKind::DialogMsg:
            return "a dialog message";
        case RecEventKind::DialogText:
            return "a dialog's text";
        case RecEventKind::DialogEnd:
            return "a dialog's end";
        case RecEventKind::Seed:
            return "the random seed";
        case RecEventKind::Frame:
            return "a frame's state";
        case RecEventKind::Control:
            return "the control in use";
    }
    return "an event";
}

class Recorder;
// The running recording or replay: owned from the moment StartRecording or
// StartReplay has everything in place (Run) until FinishRecording deletes it.
Recorder* g_recorder = nullptr;
ReplayReport g_lastReport;
LResult RecordedWindowProc(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);
intptr_t RecordedDialogProc(WindowHandle dialog, uint32_t message, WParam wParam, LParam lParam);

class Recorder final : public WindowForwarder, public ReplayTap {
public:
    Recorder(WindowSystem* inner, ReplayMode mode) : WindowForwarder(inner), mode_(mode) {}

    ReplayMode mode() const override { return mode_; }
    RecordingWriter& writer() { return writer_; }
    RecordingContents& contents() { return contents_; }
    ReplayOptions options;
    ReplayReport report;

    // ---- the replay's cursor ----

    // The recording's events are decoded one at a time: `head_` is the next.
    void BeginReplay() {
        cursor_ = RecCursor(contents_);
        Advance();
    }
    bool AtEnd() const { return !haveHead_; }
    const RecEvent* Head() const { return haveHead_ ? &head_ : nullptr; }
    void Advance() { haveHead_ = cursor_.Next(&head_); }
    size_t EventsLeft() const {
        return contents_.eventCount - (cursor_.Taken() - (haveHead_ ? 1 : 0));
    }

    // Window messages due before the game's next question reach its window
    // procedure now, as they did while it was recorded.
    void DeliverMessages() {
        while (!stopping_ && Head() != nullptr && Head()->kind == RecEventKind::Message) {
            const RecEvent e = *Head();
            Advance();
            if (gameProc_ != nullptr) {
                gameProc_(WindowForReplay(), e.message, static_cast<WParam>(e.wParam),
                          static_cast<LParam>(e.lParam));
            }
        }
    }

    // The next event, which must be of `kind`; null when the recording has
    // ended or goes another way (the replay then stops).
    const RecEvent* Take(RecEventKind kind) {
        DeliverMessages();
        if (stopping_) {
            return nullptr;
        }
        const RecEvent* e = Head();
        if (e == nullptr) {
            report.reachedEnd = true;
            Stop();
            return nullptr;
        }
        if (e->kind != kind) {
            Diverge(std::string("the game asked for ") + KindName(kind) +
                    " where the recording has " + KindName(e->kind));
            return nullptr;
        }
        if (e->kind == RecEventKind::Clock) {
            return e;  // a clock event is passed by TimeGetTime, after its run
        }
        taken_ = *e;
        Advance();
        return &taken_;
    }

    void Diverge(const std::string& what) {
        if (!report.diverged) {
            report.diverged = true;
            report.divergedFrame = report.frames;
            report.divergence = what;
        }
        Stop();
    }
    void Stop() { stopping_ = true; }
    // A headless replay draws only its last frames: the recording's end is
    // this close (a few seconds of play), or the replay has stopped.
    bool DrawingNow() const override {
        return mode_ != ReplayMode::Replay || options.drawEveryFrame || stopping_ ||
               EventsLeft() < 4000;
    }

    // ---- the game's state ----

    void OnFrame(uint32_t hash) {
        if (mode_ == ReplayMode::Record) {
            writer_.Frame(static_cast<uint8_t>(hash));
            return;
        }
        if (mode_ != ReplayMode::Replay || stopping_) {
            return;
        }
        ++report.frames;
        const RecEvent* e = Take(RecEventKind::Frame);
        if (e != nullptr && e->value != (hash & 0xFF)) {
            report.frames -= 1;
            Diverge("the game's state after frame " + std::to_string(report.frames + 1) +
                    " differs from the recording's");
            report.divergedFrame = report.frames + 1;
        }
    }

    uint32_t Seed(uint32_t real) {
        if (mode_ == ReplayMode::Record) {
            writer_.Seed(real);
            return real;
        }
        const RecEvent* e = Take(RecEventKind::Seed);
        return e != nullptr ? e->value : real;
    }

    // The kind of control the prompts name: kept at every question, as the
    // prompts may ask in the middle of a frame.
    ControlKind Control(ControlKind real) {
        if (mode_ == ReplayMode::Record) {
            writer_.Control(real);
            return real;
        }
        const RecEvent* e = Take(RecEventKind::Control);
        if (e != nullptr) {
            lastControl_ = static_cast<ControlKind>(e->value);
        }
        return lastControl_;
    }

    // Device call results: recorded, and given back in a replay.
    Status DeviceResult(Status real) override {
        if (mode_ == ReplayMode::Record) {
            writer_.Result(real);
            return real;
        }
        const RecEvent* e = Take(RecEventKind::Result);
        return e != nullptr ? e->status : 0;
    }

    // A keyboard reading of 256 bytes, or a mouse reading.
    Status KeyboardRead(Status real, uint8_t* keys) override {
        if (mode_ == ReplayMode::Record) {
            writer_.Keys(real, Succeeded(real) ? keys : nullptr);
            return real;
        }
        const RecEvent* e = Take(RecEventKind::Keys);
        if (e == nullptr) {
            std::memset(keys, 0, 256);  // a stopped replay holds no key
            return 0;
        }
        for (uint32_t i = 1; i < e->count; ++i) {
            const RecKeyChange c = contents_.KeyChange(*e, i - 1);
            keys_[c.key] = c.value;
        }
        if (e->count > 0) {
            std::memcpy(keys, keys_, 256);
        }
        return e->status;
    }
    Status MouseRead(Status real, MouseState* mouse) override {
        if (mode_ == ReplayMode::Record) {
            writer_.Mouse(real, Succeeded(real) ? mouse : nullptr);
            return real;
        }
        const RecEvent* e = Take(RecEventKind::Mouse);
        if (e == nullptr) {
            *mouse = MouseState{};
            return 0;
        }
        if (e->count > 0) {
            *mouse = e->mouse;
        }
        return e->status;
    }

    // The watcher's keyboard, read while the game waits without reading it.
    void SetWatcherKeyboard(InputDevice* keyboard) override { watcherKeyboard_ = keyboard; }
    InputDevice* WatcherKeyboard() const override { return watcherKeyboard_; }

    // The watcher's Esc stops a replay.
    void WatchKeys(const uint8_t* keys) override {
        if (options.watch && (keys[KEY_ESCAPE] & 0x80) != 0) {
            report.stopped = true;
            Stop();
        }
    }

    // ---- the window procedure ----

    LResult OnWindowMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
        if (mode_ == ReplayMode::Record) {
            if (StateMessage(message)) {
                writer_.Message(message, wParam, lParam);
            }
            return gameProc_ != nullptr ? gameProc_(window, message, wParam, lParam) : 0;
        }
        // A replay: the real window's own state messages are not the game's.
        if (message == WM_CLOSE || message == WM_DESTROY) {
            report.stopped = true;
            Stop();
            return 0;
        }
        if (StateMessage(message)) {
            return 0;
        }
        return gameProc_ != nullptr ? gameProc_(window, message, wParam, lParam) : 0;
    }

    intptr_t OnDialogMessage(WindowHandle dialog, uint32_t message, WParam wParam, LParam lParam) {
        if (message == WM_INITDIALOG || message == WM_COMMAND) {
            writer_.DialogMsg(message, wParam, message == WM_INITDIALOG ? 0 : lParam);
        }
        return dialogProc_ != nullptr ? dialogProc_(dialog, message, wParam, lParam) : 0;
    }

    // ---- WindowSystem ----

    uint16_t RegisterClassEx(const WindowClassDesc& desc) override {
        gameProc_ = desc.proc;
        WindowClassDesc ours = desc;
        ours.proc = RecordedWindowProc;
        return inner_->RegisterClassEx(ours);
    }
    WindowHandle CreateWindowEx(uint32_t exStyle, const char* className, const char* title,
                                uint32_t style, int x, int y, int width, int height,
                                WindowHandle parent, ModuleHandle instance) override {
        window_ = inner_->CreateWindowEx(exStyle, className, title, style, x, y, width, height,
                                         parent, instance);
        return window_;
    }

    bool PeekMessage(Msg* msg, WindowHandle window, uint32_t filterMin, uint32_t filterMax,
                     uint32_t removeFlags) override {
        if (mode_ != ReplayMode::Replay) {
            return inner_->PeekMessage(msg, window, filterMin, filterMax, removeFlags);
        }
        // The real window's messages are handled here (its paint, the
        // watcher closing it); the game's come from the recording.
        Msg real;
        while (!quitPosted_ && inner_->PeekMessage(&real, nullptr, 0, 0, PM_NOREMOVE)) {
            if (inner_->GetMessage(&real, nullptr, 0, 0) <= 0) {
                report.stopped = true;
                Stop();
                break;
            }
            inner_->TranslateMessage(&real);
            inner_->DispatchMessage(&real);
        }
        // The game's own messages reach it at its next question (as they
        // were recorded between two of them), never here: one recorded
        // inside a box must reach it inside that box.
        if (stopping_ && !quitPosted_ && !destroySent_) {
            // The end of a replay closes the game as closing its window does.
            destroySent_ = true;
            if (gameProc_ != nullptr) {
                gameProc_(window_, WM_DESTROY, 0, 0);
            }
        }
        if (!quitPosted_) {
            return false;
        }
        *msg = Msg{};
        msg->message = WM_QUIT;
        msg->wParam = static_cast<WParam>(quitCode_);
        return true;
    }
    int GetMessage(Msg* msg, WindowHandle window, uint32_t filterMin, uint32_t filterMax) override {
        if (mode_ != ReplayMode::Replay) {
            return inner_->GetMessage(msg, window, filterMin, filterMax);
        }
        *msg = Msg{};
        if (quitPosted_) {
            msg->message = WM_QUIT;
            msg->wParam = static_cast<WParam>(quitCode_);
            return 0;
        }
        return 1;
    }
    bool TranslateMessage(const Msg* msg) override {
        return mode_ == ReplayMode::Replay ? true : inner_->TranslateMessage(msg);
    }
    LResult DispatchMessage(const Msg* msg) override {
        return mode_ == ReplayMode::Replay ? 0 : inner_->DispatchMessage(msg);
    }
    void PostQuitMessage(int exitCode) override {
        if (mode_ == ReplayMode::Replay) {
            quitPosted_ = true;
            quitCode_ = exitCode;
            return;
        }
        inner_->PostQuitMessage(exitCode);
    }

    int MessageBox(WindowHandle owner, const char* text, const char* title,
                   uint32_t style) override {
        if (mode_ == ReplayMode::Record) {
            ++modal_;
            const int button = inner_->MessageBox(owner, text, title, style);
            --modal_;
            writer_.Box(button);
            return button;
        }
        if (mode_ != ReplayMode::Replay) {
            return inner_->MessageBox(owner, text, title, style);
        }
        DeliverMessages();
        const RecEvent* e = Head();
        if (e == nullptr || e->kind != RecEventKind::Box) {
            // A box the recorded game never showed (this machine lacks
            // something that one had): answered OK, as a player would.
            std::fprintf(stderr, "tumbaroo: replay: a box the recording does not hold: %s\n",
                         text != nullptr ? text : "");
            return IDOK;
        }
        const int button = static_cast<int>(e->value);
        Advance();
        return button;
    }

    intptr_t DialogBoxParam(ModuleHandle instance, const DialogTemplate& dialog, WindowHandle owner,
                            DialogProc proc, LParam initParam) override {
        if (mode_ == ReplayMode::Record) {
            DialogProc outer = dialogProc_;
            dialogProc_ = proc;
            ++modal_;
            const intptr_t result =
                inner_->DialogBoxParam(instance, dialog, owner, RecordedDialogProc, initParam);
            --modal_;
            dialogProc_ = outer;
            writer_.DialogEnd(result);
            return result;
        }
        if (mode_ != ReplayMode::Replay) {
            return inner_->DialogBoxParam(instance, dialog, owner, proc, initParam);
        }
        // The dialog's procedure gets the recorded messages; what it sets is
        // shown nowhere, what it reads comes from the recording.
        for (;;) {
            DeliverMessages();
            const RecEvent* e = Head();
            if (stopping_ || e == nullptr) {
                if (e == nullptr) {
                    report.reachedEnd = true;
                }
                Stop();
                return 0;
            }
            if (e->kind == RecEventKind::DialogEnd) {
                const intptr_t result = static_cast<intptr_t>(e->lParam);
                Advance();
                return result;
            }
            if (e->kind != RecEventKind::DialogMsg) {
                Diverge(std::string("a dialog is open where the recording has ") +
                        KindName(e->kind));
                return 0;
            }
            const RecEvent m = *e;
            Advance();
            proc(kReplayDialog, m.message, static_cast<WParam>(m.wParam),
                 m.message == WM_INITDIALOG ? initParam : static_cast<LParam>(m.lParam));
        }
    }
    bool EndDialog(WindowHandle dialog, intptr_t result) override {
        return dialog == kReplayDialog ? true : inner_->EndDialog(dialog, result);
    }
    bool SetDlgItemText(WindowHandle dialog, int id, const char* text) override {
        return dialog == kReplayDialog ? true : inner_->SetDlgItemText(dialog, id, text);
    }
    uint32_t GetDlgItemText(WindowHandle dialog, int id, char* buffer, int maxCount) override {
        if (dialog != kReplayDialog) {
            const uint32_t got = inner_->GetDlgItemText(dialog, id, buffer, maxCount);
            if (mode_ == ReplayMode::Record) {
                writer_.DialogText(buffer != nullptr && maxCount > 0 ? std::string(buffer, got)
                                                                     : std::string());
            }
            return got;
        }
        const RecEvent* e = Take(RecEventKind::DialogText);
        if (buffer == nullptr || maxCount <= 0) {
            return 0;
        }
        const std::string text = e != nullptr ? contents_.Text(*e) : std::string();
        const size_t n = std::min(text.size(), static_cast<size_t>(maxCount - 1));
        std::memcpy(buffer, text.data(), n);
        buffer[n] = 0;
        return static_cast<uint32_t>(n);
    }
    LResult SendDlgMessage(WindowHandle dialog, uint32_t message, WParam wParam,
                           LParam lParam) override {
        return dialog == kReplayDialog ? 0
                                       : inner_->SendDlgMessage(dialog, message, wParam, lParam);
    }
    LResult SendDlgItemMessage(WindowHandle dialog, int id, uint32_t message, WParam wParam,
                               LParam lParam) override {
        return dialog == kReplayDialog
                   ? 0
                   : inner_->SendDlgItemMessage(dialog, id, message, wParam, lParam);
    }

    // The window's shape changes nothing in the game: passed on in every mode.

    // The loop's pacing waits on a clock of its own; it decides when frames
    // run, never what happens in them (the clock reads are recorded). A
    // replay does not wait: it keeps the recorded time itself.
    bool WaitUntil(uint64_t deadline, bool wakeOnEvent) override {
        if (mode_ == ReplayMode::Replay) {
            return false;
        }
        return inner_->WaitUntil(deadline, wakeOnEvent);
    }

    uint32_t TimeGetTime() override {
        if (mode_ == ReplayMode::Record) {
            const uint32_t now = inner_->TimeGetTime();
            if (modal_ == 0) {
                writer_.Clock(now);
            }
            return now;
        }
        if (mode_ != ReplayMode::Replay || modal_ > 0) {
            return inner_->TimeGetTime();
        }
        const RecEvent* e = Take(RecEventKind::Clock);
        if (e == nullptr) {
            // Stopped: the clock stands, so no frame beyond the recording runs.
            return clock_;
        }
        // A run of equal steps: the same event answers each read of it.
        const uint32_t value = e->value + e->delta * repeatTaken_;
        if (repeatTaken_ >= e->repeat) {
            repeatTaken_ = 0;
            Advance();
        } else {
            ++repeatTaken_;
        }
        clock_ = value;
        Pace(value);
        return value;
    }
    void Sleep(uint32_t ms) override {
        if (mode_ != ReplayMode::Replay) {
            inner_->Sleep(ms);
        }
        // A replay keeps the recorded time itself (Pace).
    }
    // A replay that has stopped (its recording ended or went another way)
    // asks the game to close wherever it waits, as does the watcher closing
    // the window or ending the program (SIGTERM, SIGINT).
    bool CloseRequested() override {
        if (mode_ != ReplayMode::Replay) {
            return inner_->CloseRequested();
        }
        if (!stopping_ && inner_->CloseRequested()) {
            report.stopped = true;
            Stop();
        }
        uint8_t keys[256] = {};
        if (!stopping_ && options.watch && watcherKeyboard_ != nullptr &&
            Succeeded(watcherKeyboard_->GetDeviceState(256, keys))) {
            WatchKeys(keys);
        }
        return stopping_;
    }

    WindowSystem* inner() const { return inner_; }

private:
    WindowHandle WindowForReplay() const { return window_; }

    // At the replay's speed the recorded clock runs beside the real one.
    void Pace(uint32_t recorded) {
        if (options.speed <= 0.0) {
            return;
        }
        using Clock = std::chrono::steady_clock;
        if (!paceStarted_) {
            paceStarted_ = true;
            paceStart_ = Clock::now();
            paceRecorded_ = recorded;
            return;
        }
        const double ms = static_cast<double>(recorded - paceRecorded_) / options.speed;
        const auto due = paceStart_ + std::chrono::microseconds(static_cast<int64_t>(ms * 1000.0));
        const auto now = Clock::now();
        if (due > now) {
            std::this_thread::sleep_for(due - now);
        }
    }

    ReplayMode mode_;
    RecordingWriter writer_;
    InputDevice* watcherKeyboard_ = nullptr;
    RecordingContents contents_;
    RecCursor cursor_{contents_};
    RecEvent head_;
    bool haveHead_ = false;
    RecEvent taken_;  // the event Take passed last
    uint32_t repeatTaken_ = 0;
    WindowProc gameProc_ = nullptr;
    DialogProc dialogProc_ = nullptr;
    WindowHandle window_ = nullptr;
    int modal_ = 0;
    bool stopping_ = false;
    bool quitPosted_ = false;
    bool destroySent_ = false;
    int quitCode_ = 0;
    uint32_t clock_ = 0;
    uint8_t keys_[256] = {};
    ControlKind lastControl_ = CONTROL_MOUSE;
    bool paceStarted_ = false;
    std::chrono::steady_clock::time_point paceStart_;
    uint32_t paceRecorded_ = 0;
};

LResult RecordedWindowProc(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    return g_recorder != nullptr ? g_recorder->OnWindowMessage(window, message, wParam, lParam) : 0;
}

intptr_t RecordedDialogProc(WindowHandle dialog, uint32_t message, WParam wParam, LParam lParam) {
    return g_recorder != nullptr ? g_recorder->OnDialogMessage(dialog, message, wParam, lParam) : 0;
}

// The high-score file as the recorded game starts with it (at most the
// 65535 bytes a recording keeps of it).
std::string ReadStartTable(const std::string& path) {
    std::FILE* file = OpenReadableFile(path.c_str());
    if (file == nullptr) {
        return std::string();
    }
    std::string text(65535, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), file));
    std::fclose(file);
    return text;
}

// A recorder of its own for a start that may still fail, unless one runs
// already (then null, with `error` saying so).
std::unique_ptr<Recorder> NewRecorder(ReplayMode mode, std::string* error) {
    if (g_recorder != nullptr) {
        *error = "a recording or replay is already running";
        return nullptr;
    }
    return std::make_unique<Recorder>(&Win(), mode);
}

// The started recorder becomes the running one, laid over the window system.
void Run(std::unique_ptr<Recorder> recorder) {
    g_recorder = recorder.release();
    InstallWindowSystem(g_recorder);
}

}  // namespace

ReplayTap* RunningReplay() {
    return g_recorder;
}

uint32_t RandomSeed() {
    const auto real = static_cast<uint32_t>(std::time(nullptr));
    return g_recorder != nullptr ? g_recorder->Seed(real) : real;
}

void NoteFrameState(uint32_t stateHash) {
    if (g_recorder != nullptr) {
        g_recorder->OnFrame(stateHash);
    }
}

GfxSystem* ReplayGfxSystem(GfxSystem* system) {
    if (g_recorder == nullptr || g_recorder->mode() != ReplayMode::Replay ||
        g_recorder->options.drawEveryFrame || system == nullptr) {
        return system;
    }
    return NewLastFramesSystem(system);
}

ControlKind RecordedControlKind(ControlKind kind) {
    return g_recorder != nullptr ? g_recorder->Control(kind) : kind;
}

bool StartRecording(const std::string& path, const std::string& dataDir,
                    const std::string& tablePath, std::string* error) {
    RecHeader header;
    header.gameVersion = TUMBAROO_VERSION;
    header.dataChecksum = DataFilesChecksum(dataDir);
    header.startTable = tablePath.empty() ? std::string() : ReadStartTable(tablePath);
    std::unique_ptr<Recorder> recorder = NewRecorder(ReplayMode::Record, error);
    if (recorder == nullptr || !recorder->writer().Open(path, header, error)) {
        return false;
    }
    Run(std::move(recorder));
    return true;
}

bool StartReplay(const std::string& path, const std::string& dataDir, const ReplayOptions& options,
                 std::string* startTable, std::string* error) {
    RecordingContents contents;
    const RecReadResult read = ReadRecordingFile(path, &contents, error);
    if (read != RecReadResult::Ok) {
        *error = path + ": " + *error;
        return false;
    }
    if (contents.header.gameVersion != TUMBAROO_VERSION) {
        *error = path + ": recorded with tumbaroo " + contents.header.gameVersion +
                 "; this is tumbaroo " + TUMBAROO_VERSION;
        return false;
    }
    if (contents.header.dataChecksum != DataFilesChecksum(dataDir)) {
        *error = path + ": recorded with other data files than those in " + dataDir;
        return false;
    }
    std::unique_ptr<Recorder> recorder = NewRecorder(ReplayMode::Replay, error);
    if (recorder == nullptr) {
        return false;
    }
    if (!options.soundsFile.empty() && !OpenSoundList(options.soundsFile, error)) {
        *error = path + ": " + *error;
        return false;
    }
    *startTable = contents.header.startTable;
    recorder->contents() = std::move(contents);
    recorder->BeginReplay();
    recorder->options = options;
    recorder->report.replaying = true;
    recorder->report.truncated = recorder->contents().truncated;
    recorder->report.validBytes = recorder->contents().validBytes;
    Run(std::move(recorder));
    return true;
}

void FinishRecording() {
    if (g_recorder == nullptr) {
        return;
    }
    g_recorder->writer().Close();
    if (g_recorder->mode() == ReplayMode::Replay && g_recorder->AtEnd()) {
        g_recorder->report.reachedEnd = true;
    }
    InstallWindowSystem(g_recorder->inner());
    g_lastReport = g_recorder->report;
    // Devices the game still holds pass their calls straight on from now.
    delete g_recorder;
    g_recorder = nullptr;
}

ReplayReport CurrentReplayReport() {
    return g_recorder != nullptr ? g_recorder->report : g_lastReport;
}
