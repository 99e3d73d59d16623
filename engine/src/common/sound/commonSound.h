// Music by name, the common sounds, the transition sound that outlives the next scene's
// request to stop all sounds, and the wave and music volumes.
#pragma once

#include <string>

enum CommonSoundIndex { COMMON_SOUND_SILENCE, COMMON_SOUND_BUTTON, COMMON_SOUND_WARN, COMMON_SOUND_TICK };

// The handle of a common sound; -1 when it is not loaded.
int getCommonSound(int index);

// Starts the music of the name unless it already plays (letter case aside); the result is the
// load result, true when it already plays.
bool playCommonMusic(const char* name);
void stopCommonMusic();
const std::string& getCommonMusicName();
// The file a music name loads: its directory, "\", its stem and ".m4a".
std::string getCommonMusicFile(const char* name);

// Clamped to 0..100 and handed to the platform.
void setCommonWaveVolume(int volume);
void setCommonMusicVolume(int volume);

// Stops every sound, plays the handle (-1: none) and marks the transition pending, so that
// stopCommonSounds of the next scene leaves it playing until clearCommonTransitionSound.
void playCommonTransitionSound(int handle);
void stopCommonSounds();
void clearCommonTransitionSound();
