#pragma once
// Reading the files the game reads without being held up by what stands in
// their place, and writing a file so that nothing is lost whatever happens on
// the way.
#include <cstddef>
#include <cstdio>
#include <string>

// Opens a file the game reads, in binary mode ("rb"). Only a regular file
// (after symbolic links) is opened, and the open never waits: a FIFO, a device
// such as /dev/zero, a socket or a directory in its place gives null with
// errno ENOTSUP (EISDIR for a directory), as a missing file gives null with
// ENOENT and an unreadable one with EACCES. The caller closes the file with
// fclose.
std::FILE* OpenReadableFile(const char* path);

// Replaces the contents of the file at `path` with `size` bytes of `data`, so
// that a crash, a power loss or a full disk leaves either the old file or the
// new one, complete, and nothing else:
// - the bytes go to an unnamed file in the same directory (O_TMPFILE; where
//   the file system has none, a temporary file of a unique name beside it),
//   which is flushed to disk, given a temporary name only once complete,
//   renamed over the old file, and the directory is flushed after it; the
//   temporary names a crash between those two steps leaves are cleared at the
//   next replacement (and by ClearStaleReplacements at start-up);
// - a symbolic link the player owns is followed and its target replaced; the
//   link stays. A link owned by another user is refused (EPERM);
// - the new file keeps the old one's permission bits less writing by others
//   (and its owner and group where the system allows); a new file is made
//   0644 less the umask: never writable by others;
// - an existing file is replaced only if it could have been opened for reading
//   and writing as it is, and only if it is a regular file: anything else is
//   left alone and its error returned (EACCES for a write-protected or
//   unreadable file, EISDIR for a directory, ENOTSUP for other kinds).
// Returns 0, or the errno of the step that failed; the old file is then as it
// was and no temporary file is left behind. A failure to flush the directory
// after the rename (the new file is in place but may not yet be on disk) is
// returned too.
int ReplaceFileAtomically(const char* path, const void* data, std::size_t size);

// Removes the temporary files that replacements of `path` left when the
// program ended in the middle of one ("<path>.XXXXXX"): only the player's own
// regular files that no replacement running now holds.
void ClearStaleReplacements(const char* path);

// The steps of a replacement, for the tests that end the program at each.
enum class ReplaceStep { Opened, Written, Linked, Renamed };
void SetReplaceStepHook(void (*hook)(ReplaceStep));

// A directory of the program's own in the temporary directory ("<prefix>" and
// six characters, mode 0700), held (locked) for as long as the program runs.
// The ones such a program left when it was killed (no longer held, made more
// than a minute ago, the player's own) are removed first. Empty when none can
// be made.
std::string MakeHeldTemporaryDir(const std::string& prefix);
