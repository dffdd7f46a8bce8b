#pragma once
// Temporary directories for the tests and benchmarks: one made with mkdtemp
// and removed with everything in it when the object goes, and one that is also
// the working directory while it lives (a game over saves "hiscores.txt" into
// the working directory).
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class TempDir {
public:
    // `tag` names the directory: /tmp/tumbaroo-<tag>-XXXXXX.
    explicit TempDir(const char* tag = "test") {
        std::string pattern =
            (std::filesystem::temp_directory_path() / ("tumbaroo-" + std::string(tag) + "-XXXXXX"))
                .string();
        if (mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~TempDir() {
        std::error_code ignored;
        if (!path_.empty()) {
            std::filesystem::remove_all(path_, ignored);
        }
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Empty when the directory could not be made.
    const std::filesystem::path& path() const { return path_; }
    std::string Path(const std::string& name) const { return (path_ / name).string(); }
    // Writes a file of these bytes into the directory; returns its path.
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        const std::string file = Path(name);
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        return file;
    }

private:
    std::filesystem::path path_;
};

// A temporary directory that is the working directory until it goes; the
// previous working directory then comes back.
class ScopedWorkingDir : public TempDir {
public:
    explicit ScopedWorkingDir(const char* tag = "test")
        : TempDir(tag), previous_(std::filesystem::current_path()) {
        if (!path().empty()) {
            std::filesystem::current_path(path());
        }
    }
    ~ScopedWorkingDir() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
    }

private:
    std::filesystem::path previous_;
};
