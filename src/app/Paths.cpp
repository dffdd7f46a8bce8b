// Where the game's files live: the data directory and the player's own directories.
#include "app/Paths.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Picks the directory the data files are read from and the one the player's own files go to, then
// moves an old score table from the first to the second. EnterGameDirectories drives this at
// start: it resolves the data directory and makes it the working directory, resolves the player's
// directory and records it in the two variables here, and then lets TakeOverOldFile do the move.
// UserDataFile and PrepareUserDataDir read those variables afterwards, so what they answer depends
// on whether a directory has been set by then. Failures come back as a problem text or are printed
// to stderr.
std::string g_userDataDir;
// With the path above this makes three states: both clear means nothing was set and names stay
// relative, a path means files go there, and this flag with an empty path means there is no place
// to keep them.
bool g_noUserDataDir = false;  // set, but the player has none

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// An absolute form of `path` with its links resolved; the path itself when it
// cannot be resolved.
std::string RealPath(const std::string& path) {
    char* real = realpath(path.c_str(), nullptr);
    if (real == nullptr) {
        return path;
    }
    std::string result(real);
    std::free(real);
    return result;
}

// An empty `dir` leaves the name bare instead of turning it into a path at the root, and a slash
// already at the end is not doubled: "/" and "x" give "/x".
std::string Join(const std::string& dir, const std::string& name) {
    if (dir.empty() || dir.back() == '/') {
        return dir + name;
    }
    return dir + "/" + name;
}

std::string ErrnoText(int error) {
    return std::strerror(error);
}

// The home directory: $HOME when it is an absolute path, else the password database's.
std::string HomeDir() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return home;
    }
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r also returns 0 when the user has no entry, and only `found` tells the two apart.
    // The strings of the entry lie in `buffer`, so pw_dir has to be copied into the returned
    // string before the buffer goes.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] == '/') {
        return found->pw_dir;
    }
    return {};
}

}  // namespace

// Tries the option, then the build tree, then the installed place. The first that applies decides:
// if its directory is absent, the result is a problem and the later ones are not tried. `path` and
// `source` are set together, and only on success, so callers can test for an empty path.
DataDirChoice ResolveDataDir(const std::string& option, const std::string& executableDir,
                             const DataDirLayout& layout) {
    DataDirChoice choice;
    if (!option.empty()) {
        if (!IsDirectory(option)) {
            choice.problem =
                "the data directory " + option + " given with --data-dir does not exist";
            return choice;
        }
        choice.path = RealPath(option);
        choice.source = DataDirSource::CommandLine;
        return choice;
    }
    const std::string exe = executableDir.empty() ? std::string() : RealPath(executableDir);
    // Both sides go through RealPath because they are compared as text; a symbolic link on the way
    // to either would otherwise make the same directory look like two.
    if (!exe.empty() && !layout.buildDir.empty() && IsDirectory(layout.buildDir) &&
        exe == RealPath(layout.buildDir)) {
        if (!IsDirectory(layout.buildDataDir)) {
            choice.problem = "the build's data directory " + layout.buildDataDir +
                             " does not exist (the build makes it)";
            return choice;
        }
        choice.path = RealPath(layout.buildDataDir);
        choice.source = DataDirSource::BuildTree;
        return choice;
    }
    if (!exe.empty() && !layout.installedDataDir.empty()) {
        // A relative installed directory counts from the executable, not from the working
        // directory: "/opt/g/bin" with "../share/g" gives "/opt/g/bin/../share/g", which RealPath
        // then shortens to "/opt/g/share/g".
        const std::string installed = layout.installedDataDir.front() == '/'
                                          ? layout.installedDataDir
                                          : Join(exe, layout.installedDataDir);
        if (IsDirectory(installed)) {
            choice.path = RealPath(installed);
            choice.source = DataDirSource::Installed;
            return choice;
        }
        choice.problem = "the data directory " + installed + " does not exist";
        return choice;
    }
    choice.problem = "the game's own place is unknown, so its data directory cannot be found";
    return choice;
}

DataDirLayout GameDataDirLayout() {
    return {TUMBAROO_BUILD_DIR, TUMBAROO_BUILD_DATA_DIR, TUMBAROO_INSTALLED_DATA_DIR};
}

std::string ExecutableDir() {
    char exe[PATH_MAX];
    // readlink does not end the text with a null, so one byte is kept free for the one written
    // below.
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) {
        return {};
    }
    exe[n] = '\0';
    std::string path(exe);
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return {};
    }
    // For an executable directly in the root the slash is at 0, and one character is kept so that
    // the result is "/" and not empty.
    path.resize(slash == 0 ? 1 : slash);
    return path;
}

// `path` and `problem` can both be set: a relative value in the variable is reported, yet the
// fallback under the home directory is still used. Only an empty path means there is no directory.
// Nothing is created here; MakeUserDir does that.
UserDir ResolveUserDir(UserDirKind kind) {
    const char* variable = kind == UserDirKind::Data ? "XDG_DATA_HOME" : "XDG_CONFIG_HOME";
    const char* fallback = kind == UserDirKind::Data ? ".local/share" : ".config";
    UserDir dir;
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] == '/') {
        dir.path = Join(value, "tumbaroo");
        return dir;
    }
    if (value != nullptr && value[0] != '\0') {
        dir.problem =
            std::string(variable) + " (" + value + ") is not an absolute path and is ignored";
    }
    const std::string home = HomeDir();
    if (home.empty()) {
        if (!dir.problem.empty()) {
            dir.problem += "; ";
        }
        dir.problem += std::string("there is no home directory and ") + variable + " is not set";
        return dir;
    }
    dir.path = Join(Join(home, fallback), "tumbaroo");
    return dir;
}

// `problem` must not be null and is written only on failure; `error` may be null and is otherwise
// set to 0 or the errno.
bool MakeUserDir(const std::string& dir, std::string* problem, int* error) {
    int ignored = 0;
    int& failure = error != nullptr ? *error : ignored;
    failure = 0;
    if (dir.empty() || dir.front() != '/') {
        *problem = "no directory for the player's files";
        failure = ENOENT;
        return false;
    }
    // Every missing component from the top down.
    for (size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
        const std::string part = slash == std::string::npos ? dir : dir.substr(0, slash);
        // For "/a/b" this makes "/a", then "/a/b"; the search starts at 1 to skip the root. EEXIST
        // also comes back for a plain file: one in the middle makes the next mkdir fail, and one
        // at the end is caught by the check after the loop.
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            failure = errno;
            *problem = "cannot create " + part + ": " + ErrnoText(failure);
            return false;
        }
        if (slash == std::string::npos) {
            break;
        }
    }
    if (!IsDirectory(dir)) {
        *problem = dir + " is not a directory";
        failure = ENOTDIR;
        return false;
    }
    return true;
}

// An empty `dir` records that the player has no directory, which differs from ClearUserDataDir,
// after which names are relative again.
void SetUserDataDir(const std::string& dir) {
    g_userDataDir = dir;
    g_noUserDataDir = dir.empty();
}

void ClearUserDataDir() {
    g_userDataDir.clear();
    g_noUserDataDir = false;
}

const std::string& UserDataDir() {
    return g_userDataDir;
}

// An empty result means the file cannot be kept anywhere; a bare name is relative to the working
// directory.
std::string UserDataFile(const char* name) {
    if (g_noUserDataDir) {
        return {};
    }
    if (g_userDataDir.empty()) {
        return name;
    }
    return Join(g_userDataDir, name);
}

// Returns the errno only when making the directory failed. Having no directory at all is reported
// on stderr but still gives 0.
int PrepareUserDataDir() {
    if (g_noUserDataDir) {
        std::fprintf(stderr, "tumbaroo: the high scores cannot be kept: %s\n",
                     "there is no directory for the player's files");
        return 0;
    }
    if (g_userDataDir.empty() || IsDirectory(g_userDataDir)) {
        return 0;
    }
    std::string problem;
    int error = 0;
    if (!MakeUserDir(g_userDataDir, &problem, &error)) {
        std::fprintf(stderr, "tumbaroo: the high scores cannot be kept: %s\n", problem.c_str());
    }
    return error;
}

namespace {

// Copies `from` into the open file `to` and flushes it to disk.
bool CopyInto(int from, int to, std::string* problem) {
    char buffer[8192];
    for (;;) {
        const ssize_t n = read(from, buffer, sizeof buffer);
        if (n == 0) {
            break;
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            *problem = "cannot read it: " + ErrnoText(errno);
            return false;
        }
        // write may take less than it was given: if 5000 of 8192 bytes go out, the next round
        // offers the remaining 3192 from where it stopped.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = write(to, buffer + done, static_cast<size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR) {
                    continue;
                }
                *problem = "cannot write the copy: " + ErrnoText(errno);
                return false;
            }
            done += w;
        }
    }
    // Flushed before the caller gives the copy its final name and removes the original, so a crash
    // cannot leave the new name on contents that never reached the disk.
    if (fsync(to) != 0) {
        *problem = "cannot write the copy: " + ErrnoText(errno);
        return false;
    }
    return true;
}

}  // namespace

// `problem` is filled on Failed, but also on TakenOver when the old file could not be removed, so
// callers should look at it in both cases.
TakeOverResult TakeOverOldFile(const std::string& oldPath, const std::string& newPath,
                               std::string* problem) {
    struct stat st {};
    if (lstat(oldPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return TakeOverResult::NothingToTake;
    }
    // lstat, so that even a symbolic link leading nowhere counts as something already there and is
    // left alone.
    if (lstat(newPath.c_str(), &st) == 0) {
        return TakeOverResult::NewerKept;
    }
    const size_t slash = newPath.rfind('/');
    if (slash != std::string::npos && slash > 0 &&
        !MakeUserDir(newPath.substr(0, slash), problem)) {
        return TakeOverResult::Failed;
    }
    const int from = open(oldPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0) {
        *problem = "cannot open " + oldPath + ": " + ErrnoText(errno);
        return TakeOverResult::Failed;
    }
    // The copy is made under a name of its own and then linked to the new
    // name, which fails if a file appeared there meanwhile: nothing is ever
    // written over.
    std::string temp = newPath + ".XXXXXX";
    const int to = mkostemp(temp.data(), O_CLOEXEC);
    if (to < 0) {
        *problem = "cannot create a file beside " + newPath + ": " + ErrnoText(errno);
        close(from);
        return TakeOverResult::Failed;
    }
    // mkstemp makes the file for its owner only; the table gets the mode a
    // file the game writes gets.
    const mode_t mask = umask(0);
    umask(mask);
    // mkostemp gave 0600; with a umask of 022 this makes it 0644.
    fchmod(to, 0666 & ~mask);
    std::string copyProblem;
    const bool copied = CopyInto(from, to, &copyProblem);
    close(from);
    // Some file systems report a failed write only at close, so its result counts as part of the
    // copy.
    const bool closed = close(to) == 0;
    if (!copied || !closed) {
        *problem =
            oldPath + ": " + (copied ? "cannot write the copy: " + ErrnoText(errno) : copyProblem);
        unlink(temp.c_str());
        return TakeOverResult::Failed;
    }
#ifdef __EMSCRIPTEN__
    // The page's file system has no hard links, and no other program: the
    // file cannot appear between the look and the rename.
    struct stat there {};
    // The comma expression fails the way link would, with -1 and EEXIST, so the handling below
    // serves both builds.
    int linked = stat(newPath.c_str(), &there) == 0 ? (errno = EEXIST, -1)
                                                    : rename(temp.c_str(), newPath.c_str());
#else
    int linked = link(temp.c_str(), newPath.c_str());
#endif
    if (linked != 0 && (errno == EPERM || errno == ENOTSUP || errno == ENOSYS)) {
        // A file system without hard links still renames without replacing.
#ifndef __EMSCRIPTEN__
        linked = renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, newPath.c_str(), RENAME_NOREPLACE);
#endif
    }
    if (linked != 0) {
        // Saved first, since the unlink may change errno.
        const int error = errno;
        unlink(temp.c_str());
        if (error == EEXIST) {
            return TakeOverResult::NewerKept;
        }
        *problem = "cannot create " + newPath + ": " + ErrnoText(error);
        return TakeOverResult::Failed;
    }
    // After link the file has two names and this drops the spare one; after a rename the temporary
    // name is already gone and the call merely fails.
    unlink(temp.c_str());
    // Done last, so that the table exists under at least one name at every moment. If it fails the
    // move still counts, and the next start finds both files and keeps the new one.
    if (unlink(oldPath.c_str()) != 0) {
        *problem = "the old file " + oldPath + " could not be removed: " + ErrnoText(errno);
    }
    return TakeOverResult::TakenOver;
}

// Returns false only when a directory given as an option could not be resolved; other troubles are
// printed and the game goes on.
bool EnterGameDirectories(const std::string& dataDirOption, const DataDirLayout& layout) {
    const DataDirChoice data = ResolveDataDir(dataDirOption, ExecutableDir(), layout);
    if (data.path.empty()) {
        std::fprintf(stderr, "tumbaroo: %s\n", data.problem.c_str());
        if (data.source == DataDirSource::None && !dataDirOption.empty()) {
            return false;
        }
        std::fprintf(stderr, "tumbaroo: looking for the data files in the working directory\n");
    } else if (chdir(data.path.c_str()) != 0) {
        std::fprintf(stderr, "tumbaroo: cannot enter the data directory %s: %s\n",
                     data.path.c_str(), ErrnoText(errno).c_str());
    }

    const UserDir user = ResolveUserDir(UserDirKind::Data);
    if (!user.problem.empty()) {
        std::fprintf(stderr, "tumbaroo: %s\n", user.problem.c_str());
    }
    if (user.path.empty()) {
        std::fprintf(stderr, "tumbaroo: the high scores cannot be kept\n");
    }
    // Has to come before UserDataFile is asked for the new table's name below. An empty path is
    // passed on too, which marks that there is no directory.
    SetUserDataDir(user.path);

    // The old table is named through data.path and not the working directory, so this works even
    // if chdir failed.
    if (!data.path.empty() && !user.path.empty()) {
        const std::string oldTable = Join(data.path, "hiscores.txt");
        const std::string newTable = UserDataFile("hiscores.txt");
        std::string problem;
        switch (TakeOverOldFile(oldTable, newTable, &problem)) {
            case TakeOverResult::TakenOver:
                std::fprintf(stderr, "tumbaroo: the high-score table moved from %s to %s\n",
                             oldTable.c_str(), newTable.c_str());
                if (!problem.empty()) {
                    std::fprintf(stderr, "tumbaroo: %s\n", problem.c_str());
                }
                break;
            case TakeOverResult::NewerKept:
                std::fprintf(stderr,
                             "tumbaroo: %s is not used: the high-score table is kept in %s\n",
                             oldTable.c_str(), newTable.c_str());
                break;
            case TakeOverResult::Failed:
                std::fprintf(stderr, "tumbaroo: the high-score table in %s was not moved: %s\n",
                             oldTable.c_str(), problem.c_str());
                break;
            case TakeOverResult::NothingToTake:
                break;
        }
    }
    return true;
}
