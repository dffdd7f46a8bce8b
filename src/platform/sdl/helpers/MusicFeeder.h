#pragma once
// The music's producer: reads a 16-bit PCM WAV file from disk a piece at a
// time and keeps the mixer's stream a good half second ahead, on a thread of
// its own, so neither the game's frames nor an open box can let it run dry.
// At the end of the file's samples it goes on from their start.
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

#include "../../common/Mixer.h"

class MusicFeeder {
public:
    // Opens `path` and the mixer's stream; the stream stays paused.
    // ERR_FILENOTFOUND, ERR_SND_BADFORMAT, or ERR_OUTOFMEMORY on failure.
    static Status Open(Mixer& mixer, const char* path, std::unique_ptr<MusicFeeder>* feeder);
    ~MusicFeeder();
    MusicFeeder(const MusicFeeder&) = delete;
    MusicFeeder& operator=(const MusicFeeder&) = delete;

    // Reads ahead now, as far as the ring has room (the thread does it too).
    void Fill();
    // Where a file's PCM samples are, after its header (for the tests).
    struct Layout {
        WaveFormat format;
        long dataStart = 0;
        uint32_t dataBytes = 0;
    };
    static bool ReadLayout(std::FILE* file, Layout* layout);

private:
    MusicFeeder(Mixer& mixer, std::FILE* file, const Layout& layout);
    void Run();

    Mixer& mixer_;
    std::FILE* file_;
    Layout layout_;
    uint32_t offset_ = 0;  // bytes into the samples
    std::atomic<bool> stop_{false};
    std::mutex napMutex_;
    std::condition_variable woken_;  // stop_ was set
    std::thread thread_;
};
