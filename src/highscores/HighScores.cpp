// The high-score table and its file.
#include "highscores/HighScores.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/Files.h"
#include "app/Paths.h"
#include "game/GameState.h"
#include "platform/Window.h"
#include "report/ErrorReport.h"

uint32_t g_hiScores[kHiScoreSlots] = {};
char g_hiNames[kHiScoreSlots][kHiNameSize] = {};

namespace {
constexpr const char* kSourceName = kMainModule;

constexpr int kFileVersion = 6;
constexpr int kStoredEntries = 11;  // indices 0-10 are written and read

// The disguise. A name byte of entry k is raised by s(k) = k + 1 (1 to 11):
// every byte of printable ASCII (0x20-0x7E) and of UTF-8 text (0x80-0xF4)
// then stays clear of the zero byte, the line breaks and every blank, so a
// disguised name is always one line of its own and never loses a leading
// byte to the reader. A score is stored as score x (n + C - k) x M with n the
// name's length; C = 11 keeps the factor at least 1 for k up to 10 and M = 1
// keeps it at most 41, so every score up to kLargestStoredScore survives the
// 32 bits of the stored value.
constexpr uint32_t kScoreC = 11;
constexpr uint32_t kScoreM = 1;
constexpr uint32_t kLargestFactor = (kHiNameMaxLength + kScoreC) * kScoreM;
constexpr uint32_t kLargestStoredScore = UINT32_MAX / kLargestFactor;

uint8_t NameShift(int k) {
    return static_cast<uint8_t>(k + 1);
}
uint32_t ScoreFactor(int k, std::size_t n) {
    return (static_cast<uint32_t>(n) + kScoreC - static_cast<uint32_t>(k)) * kScoreM;
}

// Copies at most 30 characters of `name` into a table slot, always terminated.
void SetName(int index, const char* name) {
    std::size_t length = name == nullptr ? 0 : strnlen(name, kHiNameMaxLength);
    if (length > 0) {
        std::memcpy(g_hiNames[index], name, length);
    }
    g_hiNames[index][length] = '\0';
}

bool IsDefaultName(const char* name) {
    return std::strcmp(name, kDefaultName) == 0;
}

}  // namespace

int RankOfScore(uint32_t score) {
    int k = kHiScorePlaces - 1;
    while (k >= 0 && g_hiScores[k] <= score) {
        --k;
    }
    return k + 2;
}

int InsertScore(uint32_t score, const char* name) {
    int k = kHiScorePlaces - 1;
    while (k >= 0 && score > g_hiScores[k]) {
        g_hiScores[k + 1] = g_hiScores[k];
        SetName(k + 1, g_hiNames[k]);
        --k;
    }
    g_hiScores[k + 1] = score;
    SetName(k + 1, name);
    return k + 1;
}

void FillDefaultEntries() {
    int k = kHiScorePlaces - 1;
    while (k >= 10 && IsDefaultName(g_hiNames[k])) {
        --k;
    }
    const uint32_t step = g_hiScores[k] / static_cast<uint32_t>(20 - k);
    for (int i = k + 1; i < kHiScorePlaces; ++i) {
        g_hiScores[i] = static_cast<uint32_t>(20 - i) * step;
        SetName(i, kDefaultName);
    }
}

void SetDefaultHighScores() {
    for (int i = 0; i < kHiScorePlaces; ++i) {
        g_hiScores[i] = i < 10 ? 1000u - 100u * static_cast<uint32_t>(i) : 0u;
        SetName(i, kDefaultName);
    }
    FillDefaultEntries();
}

namespace {

// The most of the table file that is read: a table the game wrote is a few
// hundred bytes; whatever follows the first MiB (a huge file that never ends
// a line) counts as the end of the file.
constexpr std::size_t kMaxTableFileBytes = 1024 * 1024;
std::size_t s_tableBytesLeft = 0;

int NextTableByte(std::FILE* file) {
    if (s_tableBytesLeft == 0) {
        return EOF;
    }
    --s_tableBytesLeft;
    return std::fgetc(file);
}

// One line without its line break ("\n" or "\r\n"); at most `limit` bytes
// are kept and the rest of the line is skipped. False at the end of the file
// when nothing was read.
bool ReadLine(std::FILE* file, std::string& line, std::size_t limit) {
    line.clear();
    int c = NextTableByte(file);
    if (c == EOF) {
        return false;
    }
    std::size_t length = 0;  // bytes of the line, kept or not
    int previous = EOF;
    while (c != EOF && c != '\n') {
        if (line.size() < limit) {
            line.push_back(static_cast<char>(c));
        }
        ++length;
        previous = c;
        c = NextTableByte(file);
    }
    if (previous == '\r' && line.size() == length) {
        line.pop_back();
    }
    return true;
}

// A decimal number in the 32-bit range, signed or unsigned, as its 32-bit
// pattern; anything else is not a number.
bool ParseStoredScore(const std::string& text, uint32_t& value) {
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long long number = std::strtoll(begin, &end, 10);
    if (end == begin || errno == ERANGE || number < INT32_MIN || number > UINT32_MAX) {
        return false;
    }
    value = static_cast<uint32_t>(number);
    return true;
}

// The error of a table file that was there but could not be read at start-up
// (0: none). Such a file is never replaced: the table in memory does not hold
// what it holds.
int s_unreadTable = 0;

void ReportUnreadable(int error) {
    s_unreadTable = error != 0 ? error : EIO;
    REPORT_ERROR(static_cast<int32_t>(SystemErrorFromErrno(s_unreadTable)),
                 "fopen(hiscores.txt) for loading");
}

void ReportSaveFailure(int error) {
    REPORT_ERROR(static_cast<int32_t>(SystemErrorFromErrno(error)),
                 "fopen(hiscores.txt) for saving");
}

// Whether the table file read at start-up as unreadable is still there, and
// why it cannot be replaced (0: it is gone, so a new table may be saved).
int UnreadTableInTheWay() {
    if (s_unreadTable == 0) {
        return 0;
    }
    errno = 0;
    std::FILE* file = OpenReadableFile(UserDataFile(kHiScoreFile).c_str());
    const int error = errno;
    if (file != nullptr) {
        std::fclose(file);
        return s_unreadTable;
    }
    if (error == ENOENT) {
        s_unreadTable = 0;
        return 0;
    }
    return error;
}

bool ReadVersion(std::FILE* file) {
    std::string line;
    if (!ReadLine(file, line, 64)) {
        return false;
    }
    std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) {
        return false;
    }
    std::size_t wordEnd = line.find_first_of(" \t", start);
    if (wordEnd == std::string::npos || line.compare(start, wordEnd - start, "Version") != 0) {
        return false;
    }
    const char* number = line.c_str() + wordEnd;
    char* end = nullptr;
    errno = 0;
    const long version = std::strtol(number, &end, 10);
    return end != number && errno != ERANGE && version >= kFileVersion;
}

}  // namespace

void LoadHighScores() {
    s_unreadTable = 0;
    s_tableBytesLeft = kMaxTableFileBytes;
    ClearStaleReplacements(UserDataFile(kHiScoreFile).c_str());  // what a save cut short left
    errno = 0;
    std::FILE* file = OpenReadableFile(UserDataFile(kHiScoreFile).c_str());
    if (file == nullptr) {
        const int error = errno;
        if (error == ENOENT) {
            SetDefaultHighScores();
            g_showHelp = true;
        } else {
            ReportUnreadable(error);
        }
        return;
    }
    errno = 0;
    if (!ReadVersion(file)) {
        // A read that fails (a directory of that name, a bad disk) is a table
        // that cannot be read, not a missing one.
        const int error = errno;
        const bool unreadable = std::ferror(file) != 0;
        std::fclose(file);
        if (unreadable) {
            ReportUnreadable(error);
            return;
        }
        SetDefaultHighScores();
        g_showHelp = true;
        return;
    }

    uint32_t scores[kStoredEntries] = {};
    char names[kStoredEntries][kHiNameSize] = {};
    int entriesRead = 0;
    std::string nameLine;
    std::string scoreLine;
    while (entriesRead < kStoredEntries) {
        if (!ReadLine(file, nameLine, kHiNameMaxLength) || !ReadLine(file, scoreLine, 64)) {
            break;
        }
        const int k = entriesRead;
        const uint8_t shift = NameShift(k);
        for (std::size_t i = 0; i < nameLine.size(); ++i) {
            names[k][i] = static_cast<char>(static_cast<uint8_t>(nameLine[i]) - shift);
        }
        // A disguised zero byte ends the name, as it would end the text.
        const std::size_t n = strnlen(names[k], kHiNameMaxLength);
        uint32_t stored = 0;
        if (!ParseStoredScore(scoreLine, stored)) {
            stored = 0;
        }
        scores[k] =
            stored / kScoreM / (static_cast<uint32_t>(n) + kScoreC - static_cast<uint32_t>(k));
        ++entriesRead;
    }
    const int readError = errno;
    const bool unreadable = std::ferror(file) != 0;
    std::fclose(file);
    if (unreadable) {
        ReportUnreadable(readError);
        return;
    }

    if (entriesRead == 0) {
        SetDefaultHighScores();
        return;
    }
    const int kept = entriesRead < 10 ? entriesRead : 10;
    for (int k = 0; k < kept; ++k) {
        g_hiScores[k] = scores[k];
        SetName(k, names[k]);
    }
    // Entries the file did not hold fall in equal steps from the last one read.
    if (kept < 10) {
        const int last = kept - 1;
        const uint32_t step = g_hiScores[last] / static_cast<uint32_t>(20 - last);
        for (int i = kept; i < 10; ++i) {
            g_hiScores[i] = static_cast<uint32_t>(20 - i) * step;
            SetName(i, kDefaultName);
        }
    }
    for (int i = 10; i < kHiScorePlaces; ++i) {
        SetName(i, kDefaultName);
    }
    FillDefaultEntries();
}

void SaveHighScores() {
    char names[kStoredEntries][kHiNameSize] = {};
    uint32_t scores[kStoredEntries] = {};
    for (int k = 0; k < kStoredEntries; ++k) {
        const std::size_t n = strnlen(g_hiNames[k], kHiNameMaxLength);
        for (std::size_t i = 0; i < n; ++i) {
            names[k][i] = static_cast<char>(static_cast<uint8_t>(g_hiNames[k][i]) + NameShift(k));
        }
        // A score beyond the 32-bit reach of the disguise is kept at the largest
        // one that reads back; play does not come near it.
        const uint32_t score =
            g_hiScores[k] < kLargestStoredScore ? g_hiScores[k] : kLargestStoredScore;
        scores[k] = score * ScoreFactor(k, n);
    }

    std::string text;
    char line[64];
    std::snprintf(line, sizeof line, "%s %d\n", "Version", kFileVersion);
    text += line;
    for (int k = 0; k < kStoredEntries; ++k) {
        text += names[k];
        std::snprintf(line, sizeof line, "\n%d\n", static_cast<int32_t>(scores[k]));
        text += line;
    }

    // A directory that cannot be made is reported with its own reason.
    if (const int error = PrepareUserDataDir(); error != 0) {
        ReportSaveFailure(error);
        return;
    }
    // A table file that could not be read keeps what it holds.
    if (const int error = UnreadTableInTheWay(); error != 0) {
        ReportSaveFailure(error);
        return;
    }
    // The new table replaces the old file only once it is completely on disk,
    // so a crash, a power loss or a full disk loses nothing; a file the player
    // could not write is left as it is and reported.
    if (const int error =
            ReplaceFileAtomically(UserDataFile(kHiScoreFile).c_str(), text.data(), text.size());
        error != 0) {
        ReportSaveFailure(error);
    }
}
