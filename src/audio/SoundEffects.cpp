#include "audio/SoundEffects.h"

#include "audio/WaveFile.h"
#include "shell/ErrorReport.h"

SoundDevice* g_pDSound = nullptr;
SoundBuffer* g_pPrimaryBuffer = nullptr;
SoundBuffer* g_sndPop = nullptr;
SoundBuffer* g_sndBoing = nullptr;
SoundBuffer* g_sndBoing2 = nullptr;
SoundBuffer* g_sndVault = nullptr;
SoundBuffer* g_sndClap = nullptr;
SoundBuffer* g_sndElvis = nullptr;
SoundBuffer* g_sndSexyGroo = nullptr;
SoundBuffer* g_sndHallelu = nullptr;
SoundBuffer* g_sndOohLala = nullptr;
SoundBuffer* g_sndRegister = nullptr;

void SetupSound(WindowHandle) {}
void PlaySound(SoundBuffer*) {}
void RestartSound(SoundBuffer*) {}
void PlayQuiet(SoundBuffer*) {}
void PlayPop(float, uint32_t) {}
