/*
 * Forwards the game's plain sound functions to the one shared AudioPlayback and brings sound up at
 * start-up. cp_selectSfxEngine only stores a name, which cp_startSoundSystem reads, so the choice
 * has to be made before the start.
 */
#include "cp_sound.h"

#include "AudioOutput.h"
#include "AudioPlayback.h"
#include "platform/audio/mixer/AudioPlayback_Mixer.h"
#include "platform/audio/openal/AudioPlayback_OpenAL.h"
#include "platform/cp_log.h"

#include <cstring>
#include <string>

namespace {

std::string g_sfxEngine;

AudioPlayback& player()
{
    return AudioPlayback::sharedInstance();
}

} // namespace

int cp_loadWave(const char* path)
{
    return player().loadWave(path);
}

bool cp_freeWave(int handle)
{
    return player().freeWave(handle);
}

bool cp_playWave(int handle, int)
{
    return player().playWave(handle);
}

bool cp_stopAllWaves()
{
    return player().stopAllWaves();
}

bool cp_loadMusic(const char* path)
{
    return player().loadMusic(path);
}

int cp_freeMusic()
{
    player().freeMusic();
    // A constant that says nothing about the outcome, as in the other functions here that return
    // 1.
    return 1;
}

bool cp_playMusic()
{
    return player().playMusic();
}

int cp_stopMusic()
{
    player().stopMusic();
    return 1;
}

int cp_pauseSound()
{
    player().pauseSound();
    return 1;
}

int cp_resumeSound()
{
    player().resumeSound();
    return 1;
}

void cp_setWaveFlag(bool flag)
{
    player().setWaveFlag(flag);
}

bool cp_getWaveFlag()
{
    return player().getWaveFlag();
}

void cp_setMusicFlag(bool flag)
{
    player().setMusicFlag(flag);
}

bool cp_getMusicFlag()
{
    return player().getMusicFlag();
}

int cp_setWaveVolume(int volume)
{
    player().setWaveVolume(volume);
    return 1;
}

int cp_setMusicVolume(int volume)
{
    player().setMusicVolume(volume);
    return 1;
}

void cp_selectSfxEngine(const char* name)
{
    // Null is stored as an empty name, which selects the mixer without a warning.
    g_sfxEngine = name ? name : "";
}

void cp_startSoundSystem()
{
    AudioPlayback& p = player();
    const bool openal = g_sfxEngine == "openal";
    if (!g_sfxEngine.empty() && !openal && g_sfxEngine != "mixer")
        cp_log("Sound: unknown sfx engine \"%s\", using the mixer\n", g_sfxEngine.c_str());
    cp_log(openal ? "Using OpenAL sfx engine\n" : "Using mixer sfx engine\n");
    std::string error;
    // A failed open does not end the start-up: an engine is still installed below, so later calls
    // have one to go to. The OpenAL engine is not given this output, so only the music is reported
    // silent with it.
    if (!p.output().Open(nullptr, &error))
        cp_log("Sound: no audio device (%s), %s silent\n", error.c_str(),
               openal ? "music is" : "sound effects and music are");
    if (openal)
        p.setSfxEngine(std::make_unique<AudioPlayback_OpenAL>());
    else
        p.setSfxEngine(std::make_unique<AudioPlayback_Mixer>(p.output()));
    // Comes last because the call is passed to the installed engine and would do nothing without
    // one.
    p.startSoundSystem();
}
