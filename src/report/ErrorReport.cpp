// The error reporter and the trace channel.
#include "report/ErrorReport.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/Window.h"

namespace {
// Turns a failed call into a modal box and lets the player's answer decide whether the program
// goes on. ReportErrorFormat composes its label and passes it to ReportError, which builds the
// message here, counts the box and sets g_quit on Cancel. Null names and texts become empty
// strings, since appending a null pointer to a std::string is undefined. Trace takes its own path
// and ignores g_quit.
std::string ComposeReport(const char* file, int line, int32_t result, const char* text) {
    std::string message;
    message += "Tumbaroo has experienced a potentially nasty error condition.\n";
    message += "Detailed information follows - please let us know about this problem!\n\n";
    message += "Press OK to try to continue playing, or CANCEL to exit.\n\n";
    message += "Error Details:\n";
    message += "  Filename: ";
    message += file != nullptr ? file : "";
    message += "\n";
    message += "  Line Num: " + std::to_string(line) + "\n";
    const char* name = Win().ErrorString(result);
    const char* description = Win().ErrorDescription(result);
    message += "  Error: ";
    message += name != nullptr ? name : "";
    message += "\n";
    message += "  Error Desc: ";
    message += description != nullptr ? description : "";
    message += "\n";
    message += "  Extra Info: ";
    message += text != nullptr ? text : "";
    return message;
}

uint32_t g_boxesShown = 0;

}  // namespace

uint32_t ErrorBoxesShown() {
    return g_boxesShown;
}

void ReportError(const char* file, int line, int32_t result, const char* text, bool show) {
    // g_quit silences reports whatever set it, so a program that is already ending opens no
    // further box.
    if (g_quit || !show) {
        return;
    }
    const std::string message = ComposeReport(file, line, result, text);
    // Counted before the modal call, so code that runs while the box is open already sees it in
    // ErrorBoxesShown.
    ++g_boxesShown;
    const int answer =
        Win().MessageBox(g_hWnd, message.c_str(), kErrorBoxTitle, MB_OKCANCEL | MB_ICONHAND);
    if (answer == IDCANCEL) {
        g_quit = true;
    }
}

void ReportErrorFormat(const char* file, int line, int32_t result, bool show, const char* format,
                       ...) {
    if (g_quit || !show) {
        return;
    }
    // A label of more than 511 characters is cut there; vsnprintf still terminates it.
    char label[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(label, sizeof label, format, args);
    va_end(args);
    ReportError(file, line, result, label, show);
}

void Trace(const char* file, int line, const char* text) {
    Win().Trace(file, line, 0, text != nullptr ? text : "");
}
