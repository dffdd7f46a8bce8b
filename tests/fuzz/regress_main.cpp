// The fuzz targets without the fuzzer: each target once over its seed files
// and the fixtures of files that claim enormous contents, as a fast
// regression test. Arguments: files and directories (their regular files,
// sorted), and --ext=.a,.b to take only files with those endings from the
// directories. It fails when there was nothing to run.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bomb_fixtures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    std::vector<std::string> endings;
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--ext=", 0) == 0) {
            std::string list = arg.substr(6);
            for (size_t at = 0; at <= list.size();) {
                const size_t comma = std::min(list.find(',', at), list.size());
                endings.push_back(list.substr(at, comma - at));
                at = comma + 1;
            }
            continue;
        }
        const fs::path path = arg;
        if (!fs::is_directory(path)) {
            inputs.push_back(path);
            continue;
        }
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(path)) {
            const std::string name = entry.path().filename().string();
            const bool wanted =
                endings.empty() || std::any_of(endings.begin(), endings.end(), [&](const auto& e) {
                    return name.size() >= e.size() &&
                           name.compare(name.size() - e.size(), e.size(), e) == 0;
                });
            if (entry.is_regular_file() && wanted) {
                found.push_back(entry.path());
            }
        }
        std::sort(found.begin(), found.end());
        inputs.insert(inputs.end(), found.begin(), found.end());
    }
    size_t seeds = 0;
    for (const fs::path& input : inputs) {
        std::ifstream in(input, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", input.c_str());
            return 1;
        }
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
        ++seeds;
    }
    for (const bombs::Fixture& fixture : bombs::All()) {
        LLVMFuzzerTestOneInput(fixture.bytes.data(), fixture.bytes.size());
    }
    std::printf("%zu seed files and %zu fixtures ran\n", seeds, bombs::All().size());
    return seeds > 0 ? 0 : 1;
}
