// Opening the files the game reads, and the atomic replacement of a file,
// through the POSIX calls.
#include "app/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>

namespace {

constexpr int kMaxLinkHops = 40;        // as the kernel's own limit for a path
constexpr std::size_t kNameSuffix = 6;  // "<file>.XXXXXX", as mkstemp names them

void (*g_stepHook)(ReplaceStep) = nullptr;
void Step(ReplaceStep step) {
    if (g_stepHook != nullptr) {
        g_stepHook(step);
    }
}

std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a path finally names once symbolic links are followed (the path of
// a file that does not exist yet is its own). Only links the player owns are
// followed: one that another user made (in a directory others may write to)
// is refused with EPERM. 0 or the errno.
int FollowLinks(const std::string& path, std::string* target) {
    std::string current = path;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat st = {};
        if (lstat(current.c_str(), &st) != 0) {
            if (errno == ENOENT) {
                *target = current;
                return 0;
            }
            return errno;
        }
        if (!S_ISLNK(st.st_mode)) {
            *target = current;
            return 0;
        }
        if (st.st_uid != geteuid()) {
            return EPERM;
        }
        std::string link(st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : 4096, '\0');
        const ssize_t length = readlink(current.c_str(), link.data(), link.size());
        if (length < 0) {
            return errno;
        }
        if (static_cast<std::size_t>(length) >= link.size()) {
            return ENAMETOOLONG;  // the link changed while it was read
        }
        link.resize(static_cast<std::size_t>(length));
        current = link.front() == '/' ? link : DirectoryOf(current) + "/" + link;
    }
    return ELOOP;
}

int WriteAll(int fd, const unsigned char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t written = write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

// A new file is never writable by others, whatever the umask allows.
mode_t NewFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0644 & ~mask;
}

// Writes the temporary file: owner, mode (never writable by others), bytes,
// flushed to disk. 0 or the errno.
int FillTemporary(int fd, const struct stat* old, const void* data, std::size_t size) {
    mode_t mode = NewFileMode();
    if (old != nullptr) {
        mode = old->st_mode & 07777 & ~mode_t{S_IWOTH};
        if (old->st_uid != geteuid() || old->st_gid != getegid()) {
            // Keeping the owner is only possible with the right to; a player's
            // own file already has them.
            (void)fchown(fd, old->st_uid, old->st_gid);
        }
    }
    if (fchmod(fd, mode) != 0) {
        return errno;
    }
    if (int error = WriteAll(fd, static_cast<const unsigned char*>(data), size); error != 0) {
        return error;
    }
    return fsync(fd) != 0 ? errno : 0;
}

#ifdef __EMSCRIPTEN__
// The page's player folders live in memory; IndexedDB is their disk
// (src/platform/sdl/web/WebPage.cpp).
extern "C" void tumbaroo_keep_files();
#endif

int FlushDirectory(const std::string& dir) {
#ifdef __EMSCRIPTEN__
    (void)dir;
    tumbaroo_keep_files();
    return 0;
#endif
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    int error = fsync(fd) != 0 ? errno : 0;
    close(fd);
    // Some file systems cannot flush a directory; their renames are durable
    // by other means.
    return error == EINVAL ? 0 : error;
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Whether `entry` is a temporary name of `name` ("<name>.XXXXXX").
bool TemporaryNameOf(const std::string& name, const char* entry) {
    const std::size_t length = std::strlen(entry);
    if (length != name.size() + 1 + kNameSuffix ||
        name.compare(0, name.size(), entry, name.size()) != 0 || entry[name.size()] != '.') {
        return false;
    }
    for (std::size_t i = name.size() + 1; i < length; ++i) {
        const char c = entry[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
            return false;
        }
    }
    return true;
}

// A temporary name beside `target` for the unnamed file `fd`, linked in once
// the file is complete. 0 or the errno.
int LinkUnnamed(int fd, const std::string& target, std::string* temporary) {
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::random_device random;
        std::string name = target + ".";
        for (std::size_t k = 0; k < kNameSuffix; ++k) {
            name += kChars[random() % (sizeof(kChars) - 1)];
        }
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            *temporary = name;
            return 0;
        }
        if (errno != EEXIST) {
            return errno;
        }
    }
    return EEXIST;
}

// The file for the new contents, locked while it is written and put in
// place (so that another start never takes it for a crash's leftover):
// unnamed where the file system can (O_TMPFILE), so that nothing is left if
// the program ends before it is complete; else a temporary name beside the
// target. -1 and errno when neither can be made.
int OpenTemporary(const std::string& target, bool* unnamed, std::string* temporary) {
#if defined(O_TMPFILE) && !defined(__EMSCRIPTEN__)  // the page's file system has none
    int fd = open(DirectoryOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
#else
    int fd = -1;
#endif
    *unnamed = fd >= 0;
    if (fd < 0) {
        *temporary = target + ".XXXXXX";
        fd = mkostemp(temporary->data(), O_CLOEXEC);
    }
    if (fd >= 0) {
        (void)flock(fd, LOCK_EX);
    }
    return fd;
}

}  // namespace

void SetReplaceStepHook(void (*hook)(ReplaceStep)) {
    g_stepHook = hook;
}

void ClearStaleReplacements(const char* path) {
    if (path == nullptr || *path == '\0') {
        return;
    }
    const std::string target = path;
    const std::string dir = DirectoryOf(target);
    const std::string name = NameOf(target);
    DIR* listing = opendir(dir.c_str());
    if (listing == nullptr) {
        return;
    }
    while (const dirent* entry = readdir(listing)) {
        if (!TemporaryNameOf(name, entry->d_name)) {
            continue;
        }
        const std::string stale = dir + "/" + entry->d_name;
        const int fd =
            open(stale.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        // Only our own regular file that no save holds, and still the one
        // that bears the name.
        struct stat st = {}, named = {};
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
            flock(fd, LOCK_EX | LOCK_NB) == 0 && lstat(stale.c_str(), &named) == 0 &&
            named.st_dev == st.st_dev && named.st_ino == st.st_ino) {
            unlink(stale.c_str());
        }
        close(fd);
    }
    closedir(listing);
}

std::FILE* OpenReadableFile(const char* path) {
    if (path == nullptr || *path == '\0') {
        errno = ENOENT;
        return nullptr;
    }
    // O_NONBLOCK: opening a FIFO for reading would wait for a writer.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    struct stat st = {};
    int error = 0;
    if (fstat(fd, &st) != 0) {
        error = errno;
    } else if (S_ISDIR(st.st_mode)) {
        error = EISDIR;
    } else if (!S_ISREG(st.st_mode)) {
        error = ENOTSUP;
    } else {
        const int flags = fcntl(fd, F_GETFL);
        if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
            error = errno;
        }
    }
    std::FILE* file = error == 0 ? fdopen(fd, "rb") : nullptr;
    if (file == nullptr) {
        error = error != 0 ? error : errno;
        close(fd);
        errno = error;
    }
    return file;
}

int ReplaceFileAtomically(const char* path, const void* data, std::size_t size) {
    if (path == nullptr || *path == '\0' || (data == nullptr && size > 0)) {
        return EINVAL;
    }
    std::string target;
    if (int error = FollowLinks(path, &target); error != 0) {
        return error;
    }

    // What is there: only a regular file that could be opened for reading and
    // writing is replaced.
    struct stat old = {};
    bool exists = false;
    if (stat(target.c_str(), &old) == 0) {
        if (S_ISDIR(old.st_mode)) {
            return EISDIR;
        }
        if (!S_ISREG(old.st_mode)) {
            return ENOTSUP;
        }
        const int fd = open(target.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            return errno;
        }
        close(fd);
        exists = true;
    } else if (errno != ENOENT) {
        return errno;
    }

    ClearStaleReplacements(target.c_str());
    bool unnamed = false;
    std::string temporary;
    int fd = OpenTemporary(target, &unnamed, &temporary);
    if (fd < 0) {
        return errno;
    }
    Step(ReplaceStep::Opened);
    int error = FillTemporary(fd, exists ? &old : nullptr, data, size);
    Step(ReplaceStep::Written);
    if (error == 0 && unnamed && LinkUnnamed(fd, target, &temporary) != 0) {
        // No way to name the unnamed file here (no /proc): a named one.
        close(fd);
        temporary = target + ".XXXXXX";
        fd = mkostemp(temporary.data(), O_CLOEXEC);
        if (fd < 0) {
            return errno;
        }
        (void)flock(fd, LOCK_EX);
        error = FillTemporary(fd, exists ? &old : nullptr, data, size);
    }
    if (unnamed) {
        Step(ReplaceStep::Linked);
    }
    if (error == 0 && rename(temporary.c_str(), target.c_str()) != 0) {
        error = errno;
    }
    Step(ReplaceStep::Renamed);
    if (error != 0 && !temporary.empty()) {
        unlink(temporary.c_str());
    }
    if (close(fd) != 0 && error == 0) {
        error = errno;  // the lock goes with it, once the file is in place
    }
    if (error != 0) {
        return error;
    }
    return FlushDirectory(DirectoryOf(target));
}

std::string MakeHeldTemporaryDir(const std::string& prefix) {
    std::error_code ec;
    const std::string top = std::filesystem::temp_directory_path(ec).string();
    if (ec || top.empty()) {
        return std::string();
    }
    // What killed programs left: unheld, old enough, ours, a directory.
    if (DIR* listing = opendir(top.c_str())) {
        const time_t now = time(nullptr);
        while (const dirent* entry = readdir(listing)) {
            const std::string name = entry->d_name;
            if (name.size() != prefix.size() + kNameSuffix ||
                name.compare(0, prefix.size(), prefix) != 0) {
                continue;
            }
            const std::string path = top + "/" + name;
            const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0) {
                continue;
            }
            struct stat st = {};
            if (fstat(fd, &st) == 0 && st.st_uid == geteuid() && st.st_mtime + 60 < now &&
                flock(fd, LOCK_EX | LOCK_NB) == 0) {
                std::filesystem::remove_all(path, ec);
            }
            close(fd);
        }
        closedir(listing);
    }
    std::string dir = top + "/" + prefix + "XXXXXX";
    if (mkdtemp(dir.data()) == nullptr) {
        return std::string();
    }
    // Held by a descriptor that stays open until the program ends.
    const int held = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (held >= 0) {
        (void)flock(held, LOCK_EX);
    }
    return dir;
}
