// tumbaroo_datagen: draws and synthesises every data file of the game.
//
//   tumbaroo_datagen <outdir>                 writes all files into <outdir>
//   tumbaroo_datagen <outdir> <name>...       writes only the jobs whose name contains a <name>
//   tumbaroo_datagen --menu-background <file> writes the main menu without its items (a .tga)
//   tumbaroo_datagen --icons <dir>            writes the desktop icons, <dir>/<N>x<N>/tumbaroo.png
//
// The output is the same, byte for byte, on every run.
#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "datagen.h"

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--menu-background") {
        return datagen::WriteTga(argv[2], datagen::DrawMenuBackground()) ? 0 : 1;
    }
    if (argc == 3 && std::string(argv[1]) == "--icons") {
        return datagen::WriteDesktopIcons(argv[2]) ? 0 : 1;
    }
    if (argc < 2) {
        std::fprintf(
            stderr, "usage: %s <outdir> [name...] | --menu-background <file.tga> | --icons <dir>\n",
            argv[0]);
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (!std::filesystem::is_directory(dir)) {
        std::fprintf(stderr, "tumbaroo_datagen: cannot create %s\n", dir.c_str());
        return 1;
    }

    std::vector<datagen::Job> all;
    datagen::AddSoundJobs(all);  // first: the longest single jobs
    datagen::AddMusicJobs(all);
    datagen::AddClownJobs(all);
    datagen::AddPropJobs(all);
    datagen::AddScreenJobs(all);
    datagen::AddFontJobs(all);

    std::vector<datagen::Job> jobs;
    for (auto& job : all) {
        bool wanted = argc == 2;
        for (int i = 2; i < argc && !wanted; ++i) {
            wanted = job.name.find(argv[i]) != std::string::npos;
        }
        if (wanted) {
            jobs.push_back(std::move(job));
        }
    }

    std::atomic<size_t> next{0};
    std::mutex failMutex;
    std::vector<std::string> failed;
    auto worker = [&] {
        for (size_t i = next++; i < jobs.size(); i = next++) {
            if (!jobs[i].run(dir)) {
                std::lock_guard<std::mutex> lock(failMutex);
                failed.push_back(jobs[i].name);
            }
        }
    };
    const unsigned threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) {
        pool.emplace_back(worker);
    }
    for (auto& t : pool) {
        t.join();
    }
    for (const auto& name : failed) {
        std::fprintf(stderr, "tumbaroo_datagen: failed to write %s\n", name.c_str());
    }
    return failed.empty() ? 0 : 1;
}
