// Names and descriptions of the result codes this layer returns.
#include "platform/Input.h"
#include "platform/Sound.h"
#include "platform/Status.h"

namespace {
struct StatusText {
    Status code;
    const char* name;
    const char* description;
};

constexpr StatusText kTexts[] = {
    {S_OK_STATUS, "S_OK", "The operation completed successfully."},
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
