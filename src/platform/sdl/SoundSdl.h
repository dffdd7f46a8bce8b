#pragma once
// The SDL sound service's own shutdown step: closes the audio device of every
// sound device still open, so the audio thread is gone before SDL quits or the
// program's static objects are destroyed. InstallSdlSound arranges for it to
// run at exit; calling it earlier is harmless. Buffers the game still holds
// stay valid and silent.
void ShutdownSdlSound();
