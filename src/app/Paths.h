#pragma once
// Where the game's files live on this system.
//
// The data directory holds the generated pictures, sounds and font, and the
// game runs in it (it opens them by bare name or from its start-up
// directory). It is, first found first:
//   - the directory named with --data-dir;
//   - the build's data directory, when the executable runs from its build tree;
//   - <prefix>/share/tumbaroo, found from the installed executable's own
//     place (<prefix>/games/tumbaroo), so a staged or moved tree works too.
//
// The player's own files live in the XDG base directories:
// $XDG_DATA_HOME/tumbaroo (default ~/.local/share/tumbaroo) holds
// "hiscores.txt"; $XDG_CONFIG_HOME/tumbaroo (default ~/.config/tumbaroo) the
// settings. A variable that is unset, empty or not an absolute path is
// ignored, as the XDG rules say. The directories are made (mode 0700, the
// user's own) when a file is first written there.
#include <string>

enum class DataDirSource { CommandLine, BuildTree, Installed, None };

// What the executable knows of its build and install layout.
struct DataDirLayout {
    std::string buildDir;      // where the build put the executable
    std::string buildDataDir;  // the build's data directory
    std::string
        installedDataDir;  // from the installed executable's directory, e.g. "../share/tumbaroo"
};

struct DataDirChoice {
    std::string path;  // absolute, without a trailing slash; empty when none was found
    DataDirSource source = DataDirSource::None;
    std::string problem;  // why none was found (for the player)
};

// The data directory for an executable in `executableDir`; `option` is the
// --data-dir value (empty when not given). A directory is taken only if it
// exists; a named one that does not is an error, not a reason to look on.
DataDirChoice ResolveDataDir(const std::string& option, const std::string& executableDir,
                             const DataDirLayout& layout);

// This build's layout: where the build put the game and its data, and where
// `make install` puts the data relative to the game.
DataDirLayout GameDataDirLayout();

// The running executable's directory, symbolic links resolved ("" if unknown).
std::string ExecutableDir();

enum class UserDirKind { Data, Config };

struct UserDir {
    std::string path;     // .../tumbaroo; empty when there is no home to put it in
    std::string problem;  // a variable that was ignored, or why there is no directory
};

// The game's directory of the given kind, from the environment as it is now.
UserDir ResolveUserDir(UserDirKind kind);

// Creates `dir` and its missing parents (mode 0700). False, with the reason,
// when it does not exist afterwards; `error` (when given) then holds the errno
// of the failure.
bool MakeUserDir(const std::string& dir, std::string* problem, int* error = nullptr);

// The directory the game's own files ("hiscores.txt") are kept in. Until it
// is set (the tests on the double, the benchmarks) they stay in the working
// directory. Set to "" when the player has no such directory: the files then
// cannot be opened at all.
void SetUserDataDir(const std::string& dir);
void ClearUserDataDir();  // back to the working directory
const std::string& UserDataDir();

// `name` in the user's data directory, `name` itself when none is set, ""
// (which no file operation opens) when the player has none.
std::string UserDataFile(const char* name);

// Makes sure the user's data directory exists before a file is written
// there; a failure is told on standard error and its errno returned (0 when
// the directory is there or none is set), for the game's own report.
int PrepareUserDataDir();

enum class TakeOverResult {
    NothingToTake,  // no file in the old place
    TakenOver,      // moved to the new place
    NewerKept,      // the new place already holds one: both left as they are
    Failed,         // could not be moved (problem says why); the old one is kept
};

// Moves a file from the place an older version kept it to its new place,
// once: never over a file already there, and the old one is removed only
// after the new one is complete on disk.
TakeOverResult TakeOverOldFile(const std::string& oldPath, const std::string& newPath,
                               std::string* problem);

// The start-up of the real program: finds the data directory (see
// ResolveDataDir) and makes it the working directory, sets the user's data
// directory, and takes over a "hiscores.txt" an older version left in the
// data directory. Problems are told on standard error and the game goes on
// (a file it then cannot open is reported as usual); false only when the
// directory named with --data-dir does not exist.
bool EnterGameDirectories(const std::string& dataDirOption, const DataDirLayout& layout);
