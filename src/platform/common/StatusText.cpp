// Names and descriptions of the result codes this layer returns, and of the
// system error codes its window calls leave in GetLastError or return from the
// registry (positive, so they never meet a failure status).
#include "platform/Input.h"
#include "platform/Sound.h"
#include "platform/Status.h"
#include "platform/Window.h"

namespace {
struct StatusText {
    Status code;
    const char* name;
    const char* description;
};

constexpr StatusText kTexts[] = {
    {S_OK_STATUS, "S_OK", "The operation completed successfully."},
    {INPUT_NOEFFECT, "S_FALSE",
     "The operation succeeded but had no effect (already done, or nothing to do)."},
    {ERR_FAIL, "E_FAIL", "An undetermined error occurred."},
    {ERR_OUTOFMEMORY, "E_OUTOFMEMORY", "Not enough memory to complete the operation."},
    {ERR_INVALIDARG, "E_INVALIDARG", "An invalid parameter was passed."},
    {ERR_NOINTERFACE, "E_NOINTERFACE", "The requested interface is not supported."},
    {ERR_FILENOTFOUND, "ERROR_FILE_NOT_FOUND", "The system cannot find the file specified."},
    {ERR_INPUTLOST, "INPUT_LOST",
     "Access to the input device has been lost. It must be re-acquired."},
    {ERR_NOTACQUIRED, "INPUT_NOTACQUIRED",
     "The operation cannot be performed unless the device is acquired."},
    {ERR_OTHERAPPHASPRIO, "INPUT_OTHERAPPHASPRIO",
     "Another application has a higher priority level, preventing this call from succeeding."},
    {ERR_INVALIDCALL, "GFX_INVALIDCALL", "Invalid call: a parameter or the device state is wrong."},
    {ERR_NOTAVAILABLE, "GFX_NOTAVAILABLE", "The requested graphics service is not available."},
    {ERR_OUTOFVIDEOMEMORY, "GFX_OUTOFVIDEOMEMORY", "Out of video memory."},
    {ERR_INVALIDDATA, "PICTURE_INVALIDDATA",
     "The picture file is missing, truncated, corrupt or of an unsupported format."},
    {ERR_SND_NODRIVER, "SOUND_NODRIVER", "No sound driver is available for use."},
    {ERR_SND_BADFORMAT, "SOUND_BADFORMAT", "The specified wave format is not supported."},
    {ERR_SND_INVALIDCALL, "SOUND_INVALIDCALL",
     "This call is not valid for the current state of this object."},
    {ERR_SND_CONTROLUNAVAIL, "SOUND_CONTROLUNAVAIL",
     "The buffer control (volume, pan, and so on) requested by the caller is not available."},
    {ERR_SND_BUFFERLOST, "SOUND_BUFFERLOST",
     "The buffer memory has been lost and must be restored."},

    {SYSERR_FILE_NOT_FOUND, "ERROR_FILE_NOT_FOUND", "The system cannot find the file specified."},
    {SYSERR_ACCESS_DENIED, "ERROR_ACCESS_DENIED", "Access is denied."},
    {SYSERR_INVALID_HANDLE, "ERROR_INVALID_HANDLE", "The handle is invalid."},
    {SYSERR_NOT_ENOUGH_MEMORY, "ERROR_NOT_ENOUGH_MEMORY",
     "Not enough storage is available to process this command."},
    {SYSERR_INVALID_PARAMETER, "ERROR_INVALID_PARAMETER", "The parameter is incorrect."},
    {SYSERR_MOD_NOT_FOUND, "ERROR_MOD_NOT_FOUND", "The specified module could not be found."},
    {SYSERR_INSUFFICIENT_BUFFER, "ERROR_INSUFFICIENT_BUFFER",
     "The data area passed to a system call is too small."},
    {SYSERR_MORE_DATA, "ERROR_MORE_DATA", "More data is available."},
    {SYSERR_INVALID_WINDOW_HANDLE, "ERROR_INVALID_WINDOW_HANDLE", "Invalid window handle."},
    {SYSERR_CANNOT_FIND_WND_CLASS, "ERROR_CANNOT_FIND_WND_CLASS", "Cannot find window class."},
    {SYSERR_CLASS_ALREADY_EXISTS, "ERROR_CLASS_ALREADY_EXISTS", "Class already exists."},
    {SYSERR_CONTROL_ID_NOT_FOUND, "ERROR_CONTROL_ID_NOT_FOUND", "Control ID not found."},
    {SYSERR_RESOURCE_NAME_NOT_FOUND, "ERROR_RESOURCE_NAME_NOT_FOUND",
     "The specified resource name cannot be found in the image file."},
};

const StatusText* Find(Status code) {
    for (const StatusText& t : kTexts) {
        if (t.code == code) {
            return &t;
        }
    }
    return nullptr;
}
}  // namespace

const char* StatusName(Status code) {
    const StatusText* t = Find(code);
    return t != nullptr ? t->name : "Unknown";
}

const char* StatusDescription(Status code) {
    const StatusText* t = Find(code);
    return t != nullptr ? t->description : "An unknown error code.";
}
