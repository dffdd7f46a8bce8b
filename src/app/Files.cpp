// Opening the files the game reads, and the atomic replacement of a file,
// through the POSIX calls.
#include "app/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace {

constexpr int kMaxLinkHops = 40;  // as the kernel's own limit for a path

std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a path finally names once symbolic links are followed (the path of
// a file that does not exist yet is its own). 0 or the errno.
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

mode_t NewFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Writes the temporary file: owner, mode, bytes, flushed to disk. 0 or the errno.
int FillTemporary(int fd, const struct stat* old, const void* data, std::size_t size) {
    mode_t mode = NewFileMode();
    if (old != nullptr) {
        mode = old->st_mode & 07777;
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

}  // namespace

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

    std::string temporary = target + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    int error = FillTemporary(fd, exists ? &old : nullptr, data, size);
    if (close(fd) != 0 && error == 0) {
        error = errno;
    }
    if (error == 0 && rename(temporary.c_str(), target.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        unlink(temporary.c_str());
        return error;
    }
    return FlushDirectory(DirectoryOf(target));
}
