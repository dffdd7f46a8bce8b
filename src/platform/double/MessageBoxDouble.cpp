// The window double's message boxes (what MessageBoxSdl.cpp does for the game).
#include "WindowDouble.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "WindowDoubleParts.h"

using namespace window_double;

// ---- Boxes and dialogs ----

int WindowDouble::MessageBox(WindowHandle owner, const char* text, const char* title,
                             uint32_t style) {
    MessageBoxRecord record;
    record.owner = owner;
    record.text = Text(text);
    record.title = Text(title);
    record.style = style;
    // A failing box leaves the queued scripts untouched and sends no activation messages.
    if (Failing("MessageBox")) {
        record.result = 0;
        messageBoxes.push_back(record);
        return 0;
    }
    MessageBoxScript script;
    if (!boxScripts_.empty()) {
        script = std::move(boxScripts_.front());
        boxScripts_.pop_front();
    }
    bool hasCancel = (style & 0x0F) == MB_OKCANCEL;
    // IDCANCEL needs a Cancel button: unless the low four style bits equal MB_OKCANCEL, it becomes
    // IDOK. Other answers pass through unchecked.
    record.result = (script.answer == IDCANCEL && !hasCancel) ? IDOK : script.answer;
    // Stored before the script's messages go out, so a box opened while this one is up is listed
    // after it.
    messageBoxes.push_back(record);
    Activate(owner, WA_INACTIVE);
    DeliverWhileOpen(script.whileOpen, owner);
    Activate(owner, WA_ACTIVE);
    return record.result;
}
