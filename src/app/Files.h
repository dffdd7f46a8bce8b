#pragma once
// Reading the files the game reads without being held up by what stands in
// their place, and writing a file so that nothing is lost whatever happens on
// the way.
#include <cstddef>
#include <cstdio>

// Opens a file the game reads, in binary mode ("rb"). Only a regular file
// (after symbolic links) is opened, and the open never waits: a FIFO, a device
// such as /dev/zero, a socket or a directory in its place gives null with
// errno ENOTSUP (EISDIR for a directory), as a missing file gives null with
// ENOENT and an unreadable one with EACCES. The caller closes the file with
// fclose.
std::FILE* OpenReadableFile(const char* path);

// Replaces the contents of the file at `path` with `size` bytes of `data`, so
// that a crash, a power loss or a full disk leaves either the old file or the
// new one, complete:
// - the bytes go to a temporary file of a unique name in the same directory,
//   which is flushed to disk, renamed over the old file, and the directory is
//   flushed after it;
// - a symbolic link is followed and its target replaced; the link stays;
// - the new file keeps the old one's permission bits (and its owner and group
//   where the system allows); a new file is made as the C library's fopen would
//   make it (0666 less the umask);
// - an existing file is replaced only if it could have been opened for reading
//   and writing as it is, and only if it is a regular file: anything else is
//   left alone and its error returned (EACCES for a write-protected or
//   unreadable file, EISDIR for a directory, ENOTSUP for other kinds).
// Returns 0, or the errno of the step that failed; the old file is then as it
// was and no temporary file is left behind. A failure to flush the directory
// after the rename (the new file is in place but may not yet be on disk) is
// returned too.
int ReplaceFileAtomically(const char* path, const void* data, std::size_t size);
