// Streams the music file into the mixer.
#include "MusicFeeder.h"

#include <chrono>
#include <cstring>
#include <new>
#include <vector>

#include "app/Files.h"

namespace {
constexpr uint32_t kPieceFrames = 2048;
// The ring holds three quarters of a second: refilled every tenth of one, it
// never falls below a good half second ahead.
constexpr auto kNap = std::chrono::milliseconds(100);

uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
}  // namespace

bool MusicFeeder::ReadLayout(std::FILE* file, Layout* layout) {
    uint8_t riff[12];
    if (std::fread(riff, 1, 12, file) != 12 || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0) {
        return false;
    }
    bool haveFormat = false;
    for (;;) {
        uint8_t head[8];
        if (std::fread(head, 1, 8, file) != 8) {
            return false;
        }
        const uint32_t size = Le32(head + 4);
        if (std::memcmp(head, "fmt ", 4) == 0) {
            uint8_t fmt[16];
            if (size < 16 || std::fread(fmt, 1, 16, file) != 16) {
                return false;
            }
            WaveFormat& f = layout->format;
            f.formatTag = Le16(fmt);
            f.channels = Le16(fmt + 2);
            f.samplesPerSec = Le32(fmt + 4);
            f.avgBytesPerSec = Le32(fmt + 8);
            f.blockAlign = Le16(fmt + 12);
            f.bitsPerSample = Le16(fmt + 14);
            haveFormat = true;
            if (std::fseek(file, static_cast<long>(size - 16 + (size & 1)), SEEK_CUR) != 0) {
                return false;
            }
        } else if (std::memcmp(head, "data", 4) == 0) {
            layout->dataStart = std::ftell(file);
            layout->dataBytes = size;
            return haveFormat && layout->dataStart > 0;
        } else if (std::fseek(file, static_cast<long>(size + (size & 1)), SEEK_CUR) != 0) {
            return false;
        }
    }
}

Status MusicFeeder::Open(Mixer& mixer, const char* path, std::unique_ptr<MusicFeeder>* feeder) {
    feeder->reset();
    std::FILE* file = path != nullptr ? OpenReadableFile(path) : nullptr;
    if (file == nullptr) {
        return ERR_FILENOTFOUND;
    }
    Layout layout;
    const bool read = ReadLayout(file, &layout);
    // The samples that are really there (a short file plays what it has).
    long end = 0;
    if (read && std::fseek(file, 0, SEEK_END) == 0) {
        end = std::ftell(file);
    }
    if (read && end > layout.dataStart) {
        layout.dataBytes =
            std::min<uint32_t>(layout.dataBytes, static_cast<uint32_t>(end - layout.dataStart));
    }
    const WaveFormat& f = layout.format;
    if (!read || !Mixer::Playable(f) || f.bitsPerSample != 16 || layout.dataBytes < f.blockAlign ||
        std::fseek(file, layout.dataStart, SEEK_SET) != 0) {
        std::fclose(file);
        return ERR_SND_BADFORMAT;
    }
    layout.dataBytes -= layout.dataBytes % f.blockAlign;
    if (!mixer.OpenStream(f, f.samplesPerSec * 3 / 4)) {
        std::fclose(file);
        return ERR_OUTOFMEMORY;
    }
    auto* made = new (std::nothrow) MusicFeeder(mixer, file, layout);
    if (made == nullptr) {
        mixer.CloseStream();
        std::fclose(file);
        return ERR_OUTOFMEMORY;
    }
    feeder->reset(made);
    made->Fill();
#ifndef __EMSCRIPTEN__
    made->thread_ = std::thread(&MusicFeeder::Run, made);  // the page's timer feeds it instead
#endif
    return S_OK_STATUS;
}

MusicFeeder::MusicFeeder(Mixer& mixer, std::FILE* file, const Layout& layout)
    : mixer_(mixer), file_(file), layout_(layout) {}

MusicFeeder::~MusicFeeder() {
    {
        std::lock_guard lock(napMutex_);
        stop_ = true;
    }
    woken_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
    mixer_.CloseStream();
    std::fclose(file_);
}

void MusicFeeder::Fill() {
    const uint32_t frameBytes = layout_.format.blockAlign;
    std::vector<uint8_t> bytes(static_cast<size_t>(kPieceFrames) * frameBytes);
    std::vector<int16_t> samples(static_cast<size_t>(kPieceFrames) * layout_.format.channels);
    for (;;) {
        const uint32_t frames = std::min(mixer_.StreamSpace(), kPieceFrames);
        if (frames == 0) {
            return;
        }
        uint32_t want = frames * frameBytes;
        uint32_t got = 0;
        while (got < want) {
            if (offset_ >= layout_.dataBytes) {
                offset_ = 0;  // round again from the start
                std::fseek(file_, layout_.dataStart, SEEK_SET);
            }
            const uint32_t chunk = std::min(want - got, layout_.dataBytes - offset_);
            const size_t n = std::fread(bytes.data() + got, 1, chunk, file_);
            if (n == 0) {
                // The file went short under us: start over next time.
                offset_ = layout_.dataBytes;
                if (got == 0) {
                    return;
                }
                want = got - got % frameBytes;
                break;
            }
            got += static_cast<uint32_t>(n);
            offset_ += static_cast<uint32_t>(n);
        }
        const uint32_t whole = want / frameBytes;
        for (size_t i = 0; i < static_cast<size_t>(whole) * layout_.format.channels; ++i) {
            samples[i] = static_cast<int16_t>(Le16(bytes.data() + 2 * i));
        }
        mixer_.WriteStream(samples.data(), whole);
    }
}

void MusicFeeder::Run() {
    std::unique_lock lock(napMutex_);
    while (!stop_) {
        lock.unlock();
        Fill();
        lock.lock();
        woken_.wait_for(lock, kNap, [this] { return stop_.load(); });
    }
}
