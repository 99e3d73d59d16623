#include "cp_sound.h"

#include <atomic>

namespace {
// Written by the game thread, read by the sound threads.
std::atomic<bool> g_waveFlag{true};
std::atomic<bool> g_musicFlag{true};
} // namespace

void cp_setWaveFlag(bool flag)
{
    g_waveFlag = flag;
}

bool cp_getWaveFlag()
{
    return g_waveFlag;
}

void cp_setMusicFlag(bool flag)
{
    // No music is loaded by anything yet, so there is no track to start or stop.
    g_musicFlag = flag;
}

bool cp_getMusicFlag()
{
    return g_musicFlag;
}
