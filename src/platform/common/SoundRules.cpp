/*
 * Decides whether a sound buffer description is acceptable, with separate rules for primary and
 * secondary buffers, and leaves a secondary buffer's wave format to the mixer.
 */
#include "SoundRules.h"

#include "Mixer.h"

Status CheckSoundBufferDesc(const SoundBufferDesc* desc) {
    // The size must match exactly, and it is checked before any other field is read.
    if (desc == nullptr || desc->size != 36) {
        return ERR_INVALIDARG;
    }
    if ((desc->flags & SNDBUF_PRIMARYBUFFER) != 0) {
        if (desc->bufferBytes != 0 || desc->format != nullptr ||
            (desc->flags & (SNDBUF_CTRLFREQUENCY | SNDBUF_CTRLPAN)) != 0) {
            return ERR_INVALIDARG;
        }
        return S_OK_STATUS;
    }
    // A size no buffer can hold is refused before anything is allocated.
    if (desc->bufferBytes == 0 || desc->bufferBytes > SOUND_BUFFER_MAX_BYTES) {
        return ERR_INVALIDARG;
    }
    return Mixer::CheckFormat(desc->format);
}
