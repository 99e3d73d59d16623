// Sound for the whole game: sound effects loaded by path and played by handle (-1 means not
// loaded), one looping music track, and the switches and volumes (0..100). Every function runs
// on the game thread and goes through the shared player, AudioPlayback. Paths may use ':' or
// '\' as separators.
#pragma once

int cp_loadWave(const char* path);
bool cp_freeWave(int handle);
// True without a sound while effects are off or the application is inactive. The second
// argument is not used (callers pass -101).
bool cp_playWave(int handle, int unused);
bool cp_stopAllWaves();

// Always true: a file that cannot be opened leaves the music silent.
bool cp_loadMusic(const char* path);
int cp_freeMusic();
// False while music is off or before any music was loaded.
bool cp_playMusic();
// Stops and rewinds the track.
int cp_stopMusic();
// The application going inactive and active again: the track keeps its place.
int cp_pauseSound();
int cp_resumeSound();

// The switches live in memory only; the engine settings store restores them at start-up.
void cp_setWaveFlag(bool flag);
bool cp_getWaveFlag();
// Also starts the music (on) or stops and rewinds it (off).
void cp_setMusicFlag(bool flag);
bool cp_getMusicFlag();
int cp_setWaveVolume(int volume);
int cp_setMusicVolume(int volume);

// The sound-effect engine that the platform start-up installs: "mixer" (our own mixer on the
// audio output; also what an empty or unknown name gives) or "openal".
void cp_selectSfxEngine(const char* name);
// The start-up's sound step: names the engine in the log, opens the audio output, installs the
// engine and starts sound. Without an audio device the game runs silent and says so once.
void cp_startSoundSystem();
