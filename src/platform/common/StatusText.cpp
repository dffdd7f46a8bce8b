// Names and descriptions of the result codes this layer returns, and of the
// system error codes its window calls leave in GetLastError or return from the
// registry (positive, so they never meet a failure status), and the system
// error numbers (errno) of file operations in those codes.
#include <cerrno>
#include <cstring>

#include "platform/InputDevices.h"
#include "platform/Sound.h"
#include "platform/Status.h"
#include "platform/Window.h"

namespace {
// Translates between three sets of numbers: the layer's status codes, system error codes and errno
// values. Errno goes in through SystemErrorFromErrno, and StatusFromErrno turns that answer into a
// failure status. StatusName and StatusDescription go the other way: they first ask ErrnoOf
// whether a code carries a raw errno and leave those to the C library, and look the rest up
// through Find. Both tables are constant and searched from the top, so no state is shared and no
// order of calls is needed.
struct StatusText {
    Status code;
    const char* name;
    const char* description;
};

// Find returns the first row whose code matches, so a row placed above another with the same value
// hides it. The strings are literals, so pointers to them stay valid for the whole run.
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
    // Also ERR_OTHERAPPHASPRIO of an input device: the same code.
    {ERR_ACCESSDENIED, "ERROR_ACCESS_DENIED", "Access is denied."},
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
    {SYSERR_PATH_NOT_FOUND, "ERROR_PATH_NOT_FOUND", "The system cannot find the path specified."},
    {SYSERR_TOO_MANY_OPEN_FILES, "ERROR_TOO_MANY_OPEN_FILES", "The system cannot open the file."},
    {SYSERR_WRITE_PROTECT, "ERROR_WRITE_PROTECT", "The media is write protected."},
    {SYSERR_SHARING_VIOLATION, "ERROR_SHARING_VIOLATION",
     "The process cannot access the file because it is being used by another process."},
    {SYSERR_FILE_EXISTS, "ERROR_FILE_EXISTS", "The file exists."},
    {SYSERR_DISK_FULL, "ERROR_DISK_FULL", "There is not enough space on the disk."},
    {SYSERR_DIR_NOT_EMPTY, "ERROR_DIR_NOT_EMPTY", "The directory is not empty."},
    {SYSERR_BUSY, "ERROR_BUSY", "The requested resource is in use."},
    {SYSERR_FILENAME_EXCED_RANGE, "ERROR_FILENAME_EXCED_RANGE",
     "The filename or extension is too long."},
    {SYSERR_FILE_TOO_LARGE, "ERROR_FILE_TOO_LARGE",
     "The file size exceeds the limit allowed and cannot be saved."},
    {SYSERR_CANT_RESOLVE_FILENAME, "ERROR_CANT_RESOLVE_FILENAME",
     "The name of the file cannot be resolved by the system."},
};

// System error numbers that have a code of the table.
struct ErrnoCode {
    // Several errno values may share one code, such as EMFILE and ENFILE, so the errno cannot be
    // recovered from a code found here.
    int error;
    uint32_t code;
};

// The row for 0 is needed: without it SystemErrorFromErrno would answer ERR_FAIL for "no error". A
// number without a row keeps its identity by being added to SYSERR_ERRNO_BASE.
constexpr ErrnoCode kErrnoCodes[] = {
    {0, SYSERR_SUCCESS},
    {ENOENT, SYSERR_FILE_NOT_FOUND},
    {ENOTDIR, SYSERR_PATH_NOT_FOUND},
    {EMFILE, SYSERR_TOO_MANY_OPEN_FILES},
    {ENFILE, SYSERR_TOO_MANY_OPEN_FILES},
    {EACCES, SYSERR_ACCESS_DENIED},
    {EPERM, SYSERR_ACCESS_DENIED},
    {EBADF, SYSERR_INVALID_HANDLE},
    {ENOMEM, SYSERR_NOT_ENOUGH_MEMORY},
    {EROFS, SYSERR_WRITE_PROTECT},
    {ETXTBSY, SYSERR_SHARING_VIOLATION},
    {EEXIST, SYSERR_FILE_EXISTS},
    {EINVAL, SYSERR_INVALID_PARAMETER},
    {ENOSPC, SYSERR_DISK_FULL},
    {EDQUOT, SYSERR_DISK_FULL},
    {ERANGE, SYSERR_INSUFFICIENT_BUFFER},
    {ENOTEMPTY, SYSERR_DIR_NOT_EMPTY},
    {EBUSY, SYSERR_BUSY},
    {ENAMETOOLONG, SYSERR_FILENAME_EXCED_RANGE},
    {EFBIG, SYSERR_FILE_TOO_LARGE},
    {ELOOP, SYSERR_CANT_RESOLVE_FILENAME},
};

// A failure status made of a system error code (FACILITY_WIN32).
constexpr uint32_t kWin32Failure = 0x80070000;
// A failure status made of SYSERR_ERRNO_BASE + a number: the severity bit set.
constexpr uint32_t kFailureBit = 0x80000000;

// The system error number a code (or its failure status) carries, or -1.
int ErrnoOf(Status code) {
    // Dropping the severity bit makes the plain code and the failure status built from it read the
    // same.
    const uint32_t value = static_cast<uint32_t>(code) & ~kFailureBit;
    // The first test also keeps the subtraction from wrapping below zero. The upper limit of
    // 0xFFFF matches the one in SystemErrorFromErrno, so every number encoded there is accepted
    // here. The base itself carries no number, which means 0 is never returned.
    if (value <= SYSERR_ERRNO_BASE || value - SYSERR_ERRNO_BASE > 0xFFFF) {
        return -1;
    }
    return static_cast<int>(value - SYSERR_ERRNO_BASE);
}

// Looks for the exact code first, so a failure status with a row of its own keeps that wording.
// Only then is the system error code inside it tried. Returns null when neither has a row.
const StatusText* Find(Status code) {
    for (const StatusText& t : kTexts) {
        if (t.code == code) {
            return &t;
        }
    }
    // A failure status of a system error code reads as that code.
    const uint32_t value = static_cast<uint32_t>(code);
    // For example, 0x80070020 is looked up again as 0x20. The second call has a zero upper half,
    // so it cannot match this test and the recursion stops after one step.
    if ((value & 0xFFFF0000) == kWin32Failure) {
        return Find(static_cast<Status>(value & 0xFFFF));
    }
    return nullptr;
}
}  // namespace

// Numbers in the table get their system code, and other positive ones up to 0xFFFF become
// SYSERR_ERRNO_BASE plus the number, from which ErrnoOf can get them back. Negative or larger
// numbers give ERR_FAIL as an unsigned value.
uint32_t SystemErrorFromErrno(int error) {
    for (const ErrnoCode& e : kErrnoCodes) {
        if (e.error == error) {
            return e.code;
        }
    }
    return error > 0 && error <= 0xFFFF ? SYSERR_ERRNO_BASE + static_cast<uint32_t>(error)
                                        : static_cast<uint32_t>(ERR_FAIL);
}

// Always yields a failure, even for errno 0, so a caller that knows an operation failed cannot
// report success by accident.
Status StatusFromErrno(int error) {
    const uint32_t code = SystemErrorFromErrno(error);
    if (code == SYSERR_SUCCESS || code == static_cast<uint32_t>(ERR_FAIL)) {
        return ERR_FAIL;  // no number, or none that fits
    }
    // A code that fits in 16 bits goes into the low half of a FACILITY_WIN32 status, which Find
    // can unpack. A larger one is an errno-based code, which would not fit there, so it only gains
    // the severity bit that ErrnoOf strips again.
    return static_cast<Status>(code <= 0xFFFF ? kWin32Failure | code : kFailureBit | code);
}

// Never returns null. An errno without a table row, such as EIO, travels as base plus number, and
// its name comes from the C library instead of kTexts.
const char* StatusName(Status code) {
    if (const int error = ErrnoOf(code); error > 0) {
        // The system's own name of the number ("EIO"), where it has one.
#ifdef __EMSCRIPTEN__
        return "Unknown";  // the page's C library has no names of the numbers
#else
        // strerrorname_np is a GNU extension that returns null for a number it does not know,
        // hence the fallback.
        const char* name = strerrorname_np(error);
        return name != nullptr ? name : "Unknown";
#endif
    }
    const StatusText* t = Find(code);
    return t != nullptr ? t->name : "Unknown";
}

const char* StatusDescription(Status code) {
    if (const int error = ErrnoOf(code); error > 0) {
        // This text belongs to the C library and a later strerror call may overwrite it, unlike
        // the table's literals. Copy it if it must be kept.
        return std::strerror(error);
    }
    const StatusText* t = Find(code);
    return t != nullptr ? t->description : "An unknown error code.";
}
