// The window double's dialogs and their controls (what DialogSdl.cpp does for
// the game).
#include "WindowDouble.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "../common/DialogChoice.h"
#include "WindowDoubleParts.h"
#include "app/Settings.h"

using namespace window_double;

// Plays a modal dialog from start to finish inside one call, driven by a script instead of a user.
// DialogBoxParam takes the next queued script, builds the state of the controls, and calls the
// dialog procedure for initialisation, scripted presses and a final button. The procedure calls
// back into the other methods, which find the open state by its handle and read or change it.
// EndDialog only marks that state as ended; DialogBoxParam copies the outcome into the dialog's
// record and then destroys it. The window shape methods work on one shape shared with the
// fullscreen key.
intptr_t WindowDouble::DialogBoxParam(ModuleHandle instance, const DialogTemplate& dialog,
                                      WindowHandle owner, DialogProc proc, LParam initParam) {
    // The script is taken off the queue before any failure check, so a call that fails still uses
    // one up. With an empty queue a default script applies.
    DialogScript script;
    if (!dialogScripts_.empty()) {
        script = std::move(dialogScripts_.front());
        dialogScripts_.pop_front();
    }
    DialogRecord record;
    record.templateId = dialog.id;
    record.title = dialog.title;
    record.owner = owner;
    record.instance = instance;
    record.initParam = initParam;
    if (Failing("DialogBoxParam")) {
        dialogs.push_back(record);
        return 0;
    }
    // Both failures return 0 and still leave a record, but one without a handle. A null procedure
    // takes precedence over the script's own error.
    if (script.failCreate || proc == nullptr) {
        lastError = proc == nullptr ? SYSERR_INVALID_PARAMETER : script.createError;
        dialogs.push_back(record);
        return 0;
    }

    auto state = std::make_unique<DialogState>();
    state->tmpl = dialog;
    state->proc = proc;
    for (const DialogControl& control : dialog.controls) {
        // emplace keeps the first entry when two controls share an id. Every control gets a text
        // entry, so SetDlgItemText and GetDlgItemText can use this map to tell whether an id
        // exists.
        state->texts.emplace(control.id, control.text);
        if (control.kind == DLGCTL_CHECKBOX) {
            state->checks.emplace(control.id, false);
        } else if (control.kind == DLGCTL_CHOICE) {
            state->choices.emplace(control.id, DialogChoiceState{});
        }
        if (control.kind == DLGCTL_DEFPUSHBUTTON && state->defaultId == 0) {
            state->defaultId = control.id;
        }
    }
    // The state's heap address serves as the handle. It stays the same when the unique_ptr moves
    // into openDialogs_, and is valid until the erase at the end.
    WindowHandle handle = reinterpret_cast<WindowHandle>(state.get());
    record.handle = handle;
    // An index is kept rather than a reference because the procedure may open another dialog,
    // which appends to dialogs.
    state->record = dialogs.size();
    dialogs.push_back(record);
    DialogState* open = state.get();
    openDialogs_.push_back(std::move(state));

    Activate(owner, WA_INACTIVE);
    proc(handle, WM_INITDIALOG, 0, initParam);
    // These two steps run even if the procedure ended the dialog during WM_INITDIALOG; typing,
    // presses and the final button are skipped in that case.
    DeliverWhileOpen(script.whileOpen, owner);
    if (script.whileOpenHook) {
        script.whileOpenHook(handle);
    }

    if (!open->ended && !script.typed.empty()) {
        int editId = script.editId;
        // With no edit control named, the typing goes to the first one in the template. If the
        // chosen id has no text entry, nothing is typed.
        if (editId == 0) {
            for (const DialogControl& control : dialog.controls) {
                if (control.kind == DLGCTL_EDIT) {
                    editId = control.id;
                    break;
                }
            }
        }
        auto text = open->texts.find(editId);
        if (text != open->texts.end()) {
            if (script.replaceText) {
                text->second.clear();
            }
            auto limit = open->limits.find(editId);
            // The limit counts characters, not bytes, and includes text already there. With a
            // limit of 5, "ab" in the control and "wxyz" typed, the text becomes "abwxy" and only
            // "wxy" is recorded as typed.
            size_t most = limit != open->limits.end() ? limit->second : EDIT_DEFAULT_LIMIT;
            for (const std::string& ch : Chars(script.typed)) {
                if (Utf8CharCount(text->second) >= most) {
                    break;
                }
                text->second += ch;
                dialogs[open->record].typedIntoEdit += ch;
            }
        }
    }

    for (const DialogPress& press : script.presses) {
        // Checked before each press, since the procedure may end the dialog in answer to an
        // earlier one.
        if (!open->ended) {
            Press(handle, press);
        }
    }
    if (!open->ended && script.afterPresses) {
        script.afterPresses(handle);
    }

    if (!open->ended) {
        // The button is the script's, else the current default, which DM_SETDEFID may have
        // changed, else the first button in the template, else IDOK.
        int button = script.button != 0 ? script.button : open->defaultId;
        for (const DialogControl& control : dialog.controls) {
            if (button == 0 && IsButton(control.kind)) {
                button = control.id;
            }
        }
        if (button == 0) {
            button = IDOK;
        }
        WParam command = MakeWParam(button, BN_CLICKED);
        dialogs[open->record].commands.push_back(command);
        proc(handle, WM_COMMAND, command, 0);
    }

    // Looked up only now, after the last call to the procedure, as earlier calls may have added
    // records.
    DialogRecord& done = dialogs[open->record];
    done.finalTexts = open->texts;
    done.finalChecks = open->checks;
    done.finalChoices = open->choices;
    done.defaultId = open->defaultId;
    done.endedByProc = open->ended;
    // -1 means the procedure never called EndDialog. As a procedure may also end with -1 itself,
    // endedByProc tells the two apart.
    done.result = open->ended ? open->result : -1;
    intptr_t result = done.result;
    // Found by identity, not by position. Removing it before the owner is activated means that
    // whatever the activation triggers no longer finds this dialog open.
    openDialogs_.erase(std::find_if(openDialogs_.begin(), openDialogs_.end(),
                                    [&](const auto& s) { return s.get() == open; }));
    Activate(owner, WA_ACTIVE);
    return result;
}

// The state stays alive so that the procedure can go on using the handle until it returns. If
// called twice, the later result wins.
bool WindowDouble::EndDialog(WindowHandle dialog, intptr_t result) {
    calls.push_back("EndDialog");
    DialogState* state = FindDialog(dialog);
    if (state == nullptr) {
        lastError = SYSERR_INVALID_WINDOW_HANDLE;
        return false;
    }
    state->ended = true;
    state->result = result;
    return true;
}

// Replaces the text without applying the EM_LIMITTEXT limit, which only holds for scripted typing,
// and without notifying the procedure.
bool WindowDouble::SetDlgItemText(WindowHandle dialog, int id, const char* text) {
    if (Failing("SetDlgItemText")) {
        return false;
    }
    DialogState* state = FindDialog(dialog);
    if (state == nullptr) {
        lastError = SYSERR_INVALID_WINDOW_HANDLE;
        return false;
    }
    auto item = state->texts.find(id);
    if (item == state->texts.end()) {
        lastError = SYSERR_CONTROL_ID_NOT_FOUND;
        return false;
    }
    item->second = Text(text);
    dialogs[state->record].setTexts.push_back(DialogItemText{id, item->second});
    return true;
}

uint32_t WindowDouble::GetDlgItemText(WindowHandle dialog, int id, char* buffer, int maxCount) {
    if (Failing("GetDlgItemText")) {
        CopyText("", buffer, maxCount);
        return 0;
    }
    DialogState* state = FindDialog(dialog);
    // The empty iterator is only a placeholder for an unknown dialog; the next test checks state
    // first and so never compares it. Each failure path also writes an empty text, so the caller's
    // buffer does not keep old contents.
    auto item = state != nullptr ? state->texts.find(id) : std::map<int, std::string>::iterator{};
    if (state == nullptr || item == state->texts.end()) {
        lastError = state == nullptr ? SYSERR_INVALID_WINDOW_HANDLE : SYSERR_CONTROL_ID_NOT_FOUND;
        CopyText("", buffer, maxCount);
        return 0;
    }
    return CopyText(item->second, buffer, maxCount);
}

LResult WindowDouble::SendDlgMessage(WindowHandle dialog, uint32_t message, WParam wParam,
                                     LParam /*lParam*/) {
    calls.push_back("SendDlgMessage");
    DialogState* state = FindDialog(dialog);
    if (state == nullptr) {
        lastError = SYSERR_INVALID_WINDOW_HANDLE;
        return 0;
    }
    if (message == DM_SETDEFID) {
        // The id is not checked against the template. It becomes the button DialogBoxParam clicks
        // when the script names none.
        state->defaultId = LoWord(wParam);
        return 1;
    }
    if (message == DM_GETDEFID) {
        // The id is in the low word and DC_HASDEFID in the high word, so 0 can only mean that
        // there is no default.
        return state->defaultId != 0
                   ? static_cast<LResult>(MakeWParam(state->defaultId, DC_HASDEFID))
                   : 0;
    }
    return 0;
}

LResult WindowDouble::SendDlgItemMessage(WindowHandle dialog, int id, uint32_t message,
                                         WParam wParam, LParam lParam) {
    calls.push_back("SendDlgItemMessage");
    DialogState* state = FindDialog(dialog);
    if (state == nullptr) {
        lastError = SYSERR_INVALID_WINDOW_HANDLE;
        return 0;
    }
    // The template is searched rather than the text map because the control's kind decides which
    // messages it answers. A message that does not suit the kind returns 0 and leaves lastError
    // alone.
    const DialogControl* control = nullptr;
    for (const DialogControl& c : state->tmpl.controls) {
        if (c.id == id) {
            control = &c;
            break;
        }
    }
    if (control == nullptr) {
        lastError = SYSERR_CONTROL_ID_NOT_FOUND;
        return 0;
    }
    if (message == EM_LIMITTEXT && control->kind == DLGCTL_EDIT) {
        // A limit of 0 restores the default. Text already longer than the new limit is not
        // shortened.
        state->limits[id] = wParam != 0 ? static_cast<uint32_t>(wParam) : EDIT_DEFAULT_LIMIT;
    } else if (control->kind == DLGCTL_CHECKBOX && message == BM_SETCHECK) {
        // Setting a check from code does not call the procedure; only Press sends a command.
        state->checks[id] = wParam == BST_CHECKED;
    } else if (control->kind == DLGCTL_CHECKBOX && message == BM_GETCHECK) {
        return state->checks[id] ? static_cast<LResult>(BST_CHECKED) : 0;
    } else if (control->kind == DLGCTL_CHOICE) {
        DialogChoiceState& choice = state->choices[id];
        return ChoiceMessage(choice.items, choice.selected, message, wParam, lParam);
    }
    return 0;
}

// Acts as the user would: the control changes first and the procedure is told afterwards, so a
// procedure that queries the control sees the new state. The command's lParam carries the new
// check state or selected index.
void WindowDouble::Press(WindowHandle dialog, const DialogPress& press) {
    if (press.id == DialogPress::kFullscreenKey) {
        shape.fullscreen = !shape.fullscreen;
        const bool fullscreen = shape.fullscreen;
        ChangeSetting([fullscreen](Settings& s) { s.fullscreen = fullscreen; });
        // Every open dialog is told, the most recently opened first, whichever one received the
        // press.
        for (auto open = openDialogs_.rbegin(); open != openDialogs_.rend(); ++open) {
            (*open)->proc(reinterpret_cast<WindowHandle>(open->get()), WM_OWNERSHAPECHANGED, 0, 0);
        }
        return;
    }
    DialogState* state = FindDialog(dialog);
    if (state == nullptr) {
        return;
    }
    WParam command = 0;
    LParam value = 0;
    if (auto check = state->checks.find(press.id); check != state->checks.end()) {
        check->second = !check->second;
        command = MakeWParam(press.id, BN_CLICKED);
        value = check->second ? static_cast<LParam>(BST_CHECKED) : 0;
    } else if (auto choice = state->choices.find(press.id); choice != state->choices.end()) {
        DialogChoiceState& c = choice->second;
        const int n = static_cast<int>(c.items.size());
        if (n == 0) {
            return;
        }
        // Step 0 moves on by one and wraps, while any other step stops at the ends. With 3 items
        // and index 2 selected, step 0 gives 0, but step 1 gives 3, clamped back to 2, which is no
        // change and sends no command.
        const int next =
            std::clamp(press.step == 0 ? (c.selected + 1) % n : c.selected + press.step, 0, n - 1);
        if (next == c.selected) {
            return;
        }
        c.selected = next;
        command = MakeWParam(press.id, static_cast<int>(CBN_SELCHANGE));
        value = next;
    } else {
        return;  // a press on a control that cannot change does nothing
    }
    dialogs[state->record].commands.push_back(command);
    state->proc(dialog, WM_COMMAND, command, value);
}

// The window is only checked for existence; the shape returned is the double's single one. A null
// output pointer reports the same error as an unknown window.
bool WindowDouble::GetWindowShape(WindowHandle window, WindowShape* shape_out) {
    if (Failing("GetWindowShape")) {
        return false;
    }
    if (FindWindow(window) == nullptr || shape_out == nullptr) {
        lastError = SYSERR_INVALID_WINDOW_HANDLE;
        return false;
    }
    *shape_out = shape;
    return true;
}

bool WindowDouble::SetWindowShape(WindowHandle window, const WindowShape& wanted) {
    if (Failing("SetWindowShape")) {
        return false;
    }
    if (FindWindow(window) == nullptr) {
        lastError = SYSERR_INVALID_WINDOW_HANDLE;
        return false;
    }
    // The request is logged as given, before the size is judged. Width and height are taken only
    // as a pair: 800 by 0 changes the fullscreen flag but keeps the old size.
    shapesSet.push_back(wanted);
    shape.fullscreen = wanted.fullscreen;
    if (wanted.width > 0 && wanted.height > 0) {
        shape.width = wanted.width;
        shape.height = wanted.height;
    }
    return true;
}
