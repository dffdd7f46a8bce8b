#include "audio/WaveFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/Files.h"
#include "audio/SoundEffects.h"
#include "platform/Window.h"
#include "report/ErrorReport.h"

namespace {
constexpr const char* kSourceName = kMainModule;

uint16_t ReadU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

bool TagAt(const uint8_t* bytes, size_t offset, const char* tag) {
    return std::memcmp(bytes + offset, tag, 4) == 0;
}

// Reads up to `count` bytes into `region`; what the file does not have stays
// as the buffer gave it.
void ReadInto(std::FILE* file, void* region, uint32_t count) {
    if (region != nullptr && count > 0) {
        (void)std::fread(region, 1, count, file);
    }
}
}  // namespace

WaveHeader ParseWaveHeader(const uint8_t (&bytes)[kWaveHeaderBytes]) {
    WaveHeader header;
    header.tagsValid = TagAt(bytes, 0, "RIFF") && TagAt(bytes, 8, "WAVE") &&
                       TagAt(bytes, 12, "fmt ") && TagAt(bytes, 36, "data");
    header.channels = ReadU16(bytes + 22);
    header.samplesPerSec = ReadU32(bytes + 24);
    header.bitsPerSample = ReadU16(bytes + 34);
    header.dataSize = ReadU32(bytes + 40);
    return header;
}

WaveFormat WaveFormatFromHeader(const WaveHeader& header) {
    // Always PCM, whatever the file's own format tag; the alignment and the
    // byte rate are recomputed from the channels, bits and rate.
    WaveFormat format;
    format.formatTag = WAVE_FORMAT_PCM;
    format.channels = header.channels;
    format.samplesPerSec = header.samplesPerSec;
    format.blockAlign = static_cast<uint16_t>((header.bitsPerSample / 8) * header.channels);
    format.avgBytesPerSec = static_cast<uint32_t>(format.blockAlign) * header.samplesPerSec;
    format.bitsPerSample = header.bitsPerSample;
    format.extraSize = 0;
    return format;
}

SoundBufferDesc WaveBufferDesc(const WaveHeader& header, const WaveFormat* format) {
    SoundBufferDesc desc;
    desc.size = 36;
    desc.flags = SNDBUF_CTRLFREQUENCY | SNDBUF_CTRLPAN | SNDBUF_CTRLVOLUME;
    desc.bufferBytes = header.dataSize;
    desc.reserved = 0;
    desc.format = format;
    return desc;
}

SoundBuffer* LoadWaveFile(const char* fileName) {
    errno = 0;
    std::FILE* file = OpenReadableFile(fileName);
    if (file == nullptr) {
        // The player reads why: a missing file, or the system's reason.
        const int error = errno;
        REPORT_ERRORF(
            error == ENOENT ? ERR_FILENOTFOUND : static_cast<Status>(SystemErrorFromErrno(error)),
            "fopen(%s)", fileName);
        return nullptr;
    }
    std::fseek(file, 0, SEEK_SET);
    // A file shorter than the header leaves the rest of it zero.
    uint8_t bytes[kWaveHeaderBytes] = {};
    (void)std::fread(bytes, 1, sizeof(bytes), file);
    const WaveHeader header = ParseWaveHeader(bytes);
    if (!header.tagsValid) {
        // Reported, and read from the fixed offsets all the same.
        REPORT_ERROR(0, "Reading Header");
    }
    const WaveFormat format = WaveFormatFromHeader(header);
    SoundBufferDesc desc = WaveBufferDesc(header, &format);
    // The buffer holds no more than the file does: a header that claims more
    // data than follows it (a cut or corrupt file) gets a buffer of the bytes
    // that are there, never one sized by the claim alone. A claim larger than
    // any sound buffer can hold is refused by the buffer creation as it is.
    long fileBytes = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        fileBytes = std::ftell(file);
    }
    const uint64_t present = fileBytes > static_cast<long>(kWaveHeaderBytes)
                                 ? uint64_t(fileBytes) - kWaveHeaderBytes
                                 : 0;
    if (desc.bufferBytes <= SOUND_BUFFER_MAX_BYTES && desc.bufferBytes > present) {
        desc.bufferBytes = static_cast<uint32_t>(present);
    }

    // The buffer creation refuses a size of 0 or one no buffer can hold;
    // nothing here is sized by the header's numbers.
    SoundBuffer* first = nullptr;
    Status hr =
        g_pDSound == nullptr ? ERR_SND_INVALIDCALL : g_pDSound->CreateSoundBuffer(&desc, &first);
    if (Failed(hr) || first == nullptr) {
        REPORT_ERROR(Failed(hr) ? hr : ERR_SND_INVALIDCALL, "CreateSoundBuffer()");
        std::fclose(file);
        return nullptr;
    }
    SoundBuffer* buffer = nullptr;
    hr = first->QueryBuffer8(&buffer);
    first->Release();
    if (Failed(hr) || buffer == nullptr) {
        std::fclose(file);
        return nullptr;
    }

    std::fseek(file, static_cast<long>(kWaveHeaderBytes), SEEK_SET);
    void* region1 = nullptr;
    void* region2 = nullptr;
    uint32_t bytes1 = 0;
    uint32_t bytes2 = 0;
    hr = buffer->Lock(0, desc.bufferBytes, &region1, &bytes1, &region2, &bytes2, 0);
    if (Failed(hr)) {
        // A buffer that cannot be filled would only play noise.
        buffer->Release();
        std::fclose(file);
        return nullptr;
    }
    ReadInto(file, region1, bytes1);
    ReadInto(file, region2, bytes2);
    buffer->Unlock(region1, bytes1, region2, bytes2);
    std::fclose(file);
    return buffer;
}
