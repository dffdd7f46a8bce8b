#pragma once
// Status results of every platform operation: 32-bit signed codes, 0 success,
// negative failure. The numeric values are the ones the game's callers test for.
#include <cstdint>

using Status = int32_t;

constexpr Status ToStatus(uint32_t code) {
    return static_cast<Status>(code);
}

constexpr Status S_OK_STATUS = 0;
constexpr Status ERR_FAIL = ToStatus(0x80004005);          // unspecified failure
constexpr Status ERR_OUTOFMEMORY = ToStatus(0x8007000E);   // out of memory
constexpr Status ERR_INVALIDARG = ToStatus(0x80070057);    // an argument is invalid
constexpr Status ERR_NOINTERFACE = ToStatus(0x80004002);   // interface not supported
constexpr Status ERR_FILENOTFOUND = ToStatus(0x80070002);  // the file does not exist
constexpr Status ERR_ACCESSDENIED = ToStatus(0x80070005);  // the file may not be read
constexpr Status ERR_INPUTLOST = ToStatus(0x8007001E);     // input device lost
constexpr Status ERR_NOTACQUIRED = ToStatus(0x8007000C);   // input device not acquired
constexpr Status ERR_INVALIDCALL = ToStatus(0x8876086C);   // graphics: invalid call
constexpr Status ERR_NOTAVAILABLE = ToStatus(0x8876086A);  // graphics: not available
constexpr Status ERR_OUTOFVIDEOMEMORY = ToStatus(0x8876017C);
constexpr Status ERR_INVALIDDATA = ToStatus(0x88760B59);    // picture file is not valid
constexpr Status ERR_SND_NODRIVER = ToStatus(0x88780078);   // no sound device
constexpr Status ERR_SND_BADFORMAT = ToStatus(0x88780064);  // sound format not supported
constexpr Status ERR_SND_INVALIDCALL = ToStatus(0x88780032);
constexpr Status ERR_SND_BUFFERLOST = ToStatus(0x88780096);

constexpr bool Failed(Status s) {
    return s < 0;
}
constexpr bool Succeeded(Status s) {
    return s >= 0;
}

// Name and description of a result code, for the error reporter's box.
// Every code this layer returns has both, and so has every system error code
// (Window.h's SYSERR_*) that its window calls report; unknown codes get a
// generic text.
const char* StatusName(Status code);
const char* StatusDescription(Status code);

// The failure status of a file operation from its system error number
// (errno): ERR_FILENOTFOUND for a missing file, the system error code of the
// reason in a failure status where one matches (ERR_ACCESSDENIED, path not
// found, ...), and otherwise a failure status that carries the number, so that
// StatusName and StatusDescription give the system's own name and text
// ("EISDIR", "Is a directory").
Status StatusFromErrno(int error);
