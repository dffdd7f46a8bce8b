#pragma once
// What the fuzz targets share: a private working directory (the readers that
// open files by name find the fuzzer's bytes there) and writing one input
// into it.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz {

// Makes a fresh temporary directory the working directory, once per process;
// it is removed when the process ends normally.
inline void EnterScratchDirectory() {
    static bool entered = false;
    if (entered) {
        return;
    }
    char pattern[] = "/tmp/tumbaroo-fuzz-XXXXXX";
    if (mkdtemp(pattern) == nullptr || chdir(pattern) != 0) {
        std::perror("tumbaroo fuzz: no scratch directory");
        std::abort();
    }
    entered = true;
    static const std::string made = pattern;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(made, ignored);
    });
}

inline void WriteInput(const char* name, const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen(name, "wb");
    if (file == nullptr) {
        std::perror(name);
        std::abort();
    }
    if (size > 0 && std::fwrite(data, 1, size, file) != size) {
        std::abort();
    }
    std::fclose(file);
}

}  // namespace fuzz
