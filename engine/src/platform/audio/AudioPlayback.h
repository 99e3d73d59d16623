// The shared sound player that every cp_ sound function goes through. It owns the music (one
// looping track on the audio output), follows the application going inactive and active
// again and audio interruptions, and hands every sound-effect request to the installed
// sound-effect engine.
#pragma once

#include "AudioPlaybackEngine.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

class AudioFilePlayer;
class AudioOutput;

class AudioPlayback {
public:
    // The process's player on the process's audio output; created on first use and never
    // destroyed, so no audio thread can outlive it.
    static AudioPlayback& sharedInstance();

    explicit AudioPlayback(AudioOutput& output);
    AudioPlayback(const AudioPlayback&) = delete;
    AudioPlayback& operator=(const AudioPlayback&) = delete;
    ~AudioPlayback();

    // The output that the music and the mixer engine play on.
    AudioOutput& output() { return audioOutput; }
    // Installed before startSoundSystem; replaces (and frees) the previous engine.
    void setSfxEngine(std::unique_ptr<AudioPlaybackEngine> engine);
    AudioPlaybackEngine* sfxEngine() const { return engine.get(); }

    void startSoundSystem();
    void terminateSoundSystem();
    void applicationWillResignActive();
    void applicationDidBecomeActive();
    // AUDIO_INTERRUPTION_BEGAN or AUDIO_INTERRUPTION_ENDED.
    void audioInterruption(unsigned type);

    // Sound effects.
    int loadWave(const char* path);
    bool freeWave(int handle);
    bool playWave(int handle);
    bool stopAllWaves();
    void setWaveVolume(int volume);
    void setWaveFlag(bool flag) { waveFlag = flag; }
    bool getWaveFlag() const { return waveFlag; }

    // Music. A path names an Ogg Vorbis file; one ending ".m4a" is read from the file of the
    // same name ending ".ogg", as no AAC decoder is at hand. Null reloads the known path.
    bool loadMusic(const char* path);
    void freeMusic();
    bool playMusic();
    void stopMusic();
    void setMusicVolume(int volume);
    void setMusicFlag(bool flag);
    bool getMusicFlag() const { return musicFlag; }

    void pauseSound();
    void resumeSound();

private:
    void musicPlayerPlay();
    void musicPlayerStop();
    void releaseMusicPlayer();

    AudioOutput& audioOutput;
    std::unique_ptr<AudioPlaybackEngine> engine;

    std::atomic<bool> pausedFlag{false};
    std::atomic<bool> waveFlag{true};
    std::atomic<bool> musicFlag{true};
    std::atomic<bool> musicPlayerPlaying{false};

    std::recursive_mutex lock; // the music player and its path, against the UI thread
    std::unique_ptr<AudioFilePlayer> musicPlayer;
    std::string musicPath;
    int musicVolume = 100;
};
