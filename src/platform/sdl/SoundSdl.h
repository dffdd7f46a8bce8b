#pragma once
// The SDL sound service's own shutdown step (for ShutdownSdlPlatform): closes
// the audio device of every sound device still open, so the audio thread is
// gone before SDL quits. Buffers the game still holds stay valid and silent.
void ShutdownSdlSound();
