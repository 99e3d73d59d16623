/*
 * Keeps one piece of music loaded at a time and remembers its name, so that asking for the same
 * name again leaves it running. The pending flag links the transition sound to stopCommonSounds:
 * while it is set that call does nothing. Volumes are stored in the common state after clamping,
 * and the platform gets the stored value.
 */
#include "commonSound.h"

#include "common/commonState.h"

#include "core/pathnames.h"
#include "platform/files/cp_path.h"
#include "platform/audio/cp_sound.h"

#include <algorithm>
#include <strings.h>

namespace {

std::string g_music;
bool g_transitionPending = false;

} // namespace

int getCommonSound(int index)
{
    // The four values of CommonSoundIndex are the valid range; any other index gives the same -1
    // as a sound that is not loaded.
    if (index < 0 || index >= 4)
        return -1;
    return commonState().sounds.handles[index];
}

std::string getCommonMusicFile(const char* name)
{
    std::string file = getFileDirectory(name);
    if (!file.empty())
        file += '\\';
    file += getFileStem(name);
    file += ".m4a";
    return file;
}

bool playCommonMusic(const char* name)
{
    const char* wanted = name ? name : "";
    if (strcasecmp(wanted, g_music.c_str()) == 0)
        return true;
    cp_stopMusic();
    cp_freeMusic();
    const bool loaded = cp_loadMusic(cp_path(getCommonMusicFile(wanted).c_str()).c_str());
    cp_playMusic();
    g_music = wanted;
    return loaded;
}

void stopCommonMusic()
{
    cp_stopMusic();
    cp_freeMusic();
    g_music.clear();
}

const std::string& getCommonMusicName()
{
    return g_music;
}

void setCommonWaveVolume(int volume)
{
    CommonLevels& levels = commonState().levels;
    levels.waveVolume = std::clamp(volume, 0, 100);
    cp_setWaveVolume(levels.waveVolume);
}

void setCommonMusicVolume(int volume)
{
    CommonLevels& levels = commonState().levels;
    levels.musicVolume = std::clamp(volume, 0, 100);
    cp_setMusicVolume(levels.musicVolume);
}

void playCommonTransitionSound(int handle)
{
    // The stop comes first, because after cp_playWave it would cut off the new sound too.
    cp_stopAllWaves();
    if (handle != -1)
        cp_playWave(handle, -101);
    g_transitionPending = true;
}

void stopCommonSounds()
{
    if (!g_transitionPending)
        cp_stopAllWaves();
}

void clearCommonTransitionSound()
{
    g_transitionPending = false;
}
