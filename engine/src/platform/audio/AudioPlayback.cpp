/*
 * Keeps one looping music track on the audio output and forwards sound-effect calls to an engine
 * that may not be installed yet, in which case loadWave gives -1. loadMusic builds the music
 * player and adds it to the output; releaseMusicPlayer takes it off again and destroys it. The
 * mutex guards the player, its path and its volume, and is recursive because loadMusic, freeMusic
 * and audioInterruption hold it while calling methods that lock it again. The flags are atomics,
 * so they are also read and written without it.
 */
#include "AudioPlayback.h"

#include "AudioFilePlayer.h"
#include "AudioOutput.h"
#include "platform/files/cp_path.h"
#include "soundFiles.h"

AudioPlayback& AudioPlayback::sharedInstance()
{
    static AudioPlayback* player = new AudioPlayback(*new AudioOutput);
    return *player;
}

AudioPlayback::AudioPlayback(AudioOutput& output) : audioOutput(output) {}

AudioPlayback::~AudioPlayback()
{
    releaseMusicPlayer();
}

void AudioPlayback::setSfxEngine(std::unique_ptr<AudioPlaybackEngine> next)
{
    engine = std::move(next);
}

void AudioPlayback::startSoundSystem()
{
    if (engine)
        engine->startSoundSystem();
}

void AudioPlayback::terminateSoundSystem()
{
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        releaseMusicPlayer();
        // With the path gone, a later playMusic returns false and resumeSound starts nothing until
        // a new track is loaded.
        musicPath.clear();
    }
    if (engine)
        engine->terminateSoundSystem();
}

void AudioPlayback::applicationWillResignActive()
{
    pauseSound();
}

void AudioPlayback::applicationDidBecomeActive()
{
    resumeSound();
}

int AudioPlayback::loadWave(const char* path)
{
    return engine ? engine->loadWave(cp_path(path).c_str()) : -1;
}

bool AudioPlayback::freeWave(int handle)
{
    return engine && engine->freeWave(handle);
}

bool AudioPlayback::playWave(int handle)
{
    // Answered before the engine is asked, so even an unknown handle gives true here.
    if (!waveFlag || pausedFlag)
        return true;
    return engine && engine->playWave(handle);
}

bool AudioPlayback::stopAllWaves()
{
    return engine && engine->stopAllWaves();
}

void AudioPlayback::setWaveVolume(int volume)
{
    if (engine)
        engine->setWaveVolume(volume);
}

void AudioPlayback::musicPlayerPlay()
{
    // Set even when no player exists; audioInterruption reads it to decide whether the rebuilt
    // track should start.
    musicPlayerPlaying = true;
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (musicPlayer)
        musicPlayer->Play();
}

void AudioPlayback::musicPlayerStop()
{
    musicPlayerPlaying = false;
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (musicPlayer)
        musicPlayer->Stop();
}

void AudioPlayback::releaseMusicPlayer()
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (!musicPlayer)
        return;
    // The output was given a raw pointer, so the source must come off it before reset frees the
    // player.
    audioOutput.RemoveSource(musicPlayer.get());
    musicPlayer.reset();
}

bool AudioPlayback::loadMusic(const char* path)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (path) {
        musicPath = cp_path(path);
        if (hasSoundExtension(musicPath, "m4a"))
            musicPath = withSoundExtension(musicPath, ".ogg");
    }
    // Going through musicPlayerStop also clears musicPlayerPlaying, so a track loaded over a
    // playing one waits for playMusic.
    if (musicPlayer && musicPlayer->IsPlaying())
        musicPlayerStop();
    releaseMusicPlayer();
    if (!musicPath.empty()) {
        // A file that cannot be opened leaves no player; play, stop and volume then do nothing.
        musicPlayer = AudioFilePlayer::Create(musicPath.c_str());
        if (musicPlayer) {
            // Looping and volume are set before AddSource, because the audio thread may render the
            // player once it is added. A stored volume of 50 becomes 0.5.
            musicPlayer->SetNumberOfLoops(-1);
            musicPlayer->SetVolume(float(musicVolume) / 100.0f);
            musicPlayer->PrepareToPlay();
            audioOutput.AddSource(musicPlayer.get());
        }
    }
    return true;
}

void AudioPlayback::freeMusic()
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    musicPath.clear();
    musicPlayerStop();
    releaseMusicPlayer();
}

bool AudioPlayback::playMusic()
{
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        // A file that failed to open still leaves its path set, so true does not prove that a
        // player exists.
        if (!musicFlag || musicPath.empty())
            return false;
    }
    musicPlayerPlay();
    return true;
}

void AudioPlayback::stopMusic()
{
    musicPlayerStop();
    std::lock_guard<std::recursive_mutex> guard(lock);
    // The rewind is what sets this apart from pauseSound, which keeps the position.
    if (musicPlayer)
        musicPlayer->SetCurrentTime(0);
}

void AudioPlayback::setMusicVolume(int volume)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    musicVolume = volume;
    if (musicPlayer)
        musicPlayer->SetVolume(float(volume) / 100.0f);
}

void AudioPlayback::setMusicFlag(bool flag)
{
    // Stored first, because playMusic refuses while the flag is off.
    musicFlag = flag;
    if (flag)
        playMusic();
    else
        stopMusic();
}

void AudioPlayback::pauseSound()
{
    pausedFlag = true;
    // This clears musicPlayerPlaying too, so an interruption that ends during the pause rebuilds
    // the player without starting it.
    musicPlayerStop();
}

void AudioPlayback::resumeSound()
{
    pausedFlag = false;
    bool known;
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        known = !musicPath.empty();
    }
    if (musicFlag && known)
        musicPlayerPlay(); // the track goes on from where it stopped
}

void AudioPlayback::audioInterruption(unsigned type)
{
    if (type == AUDIO_INTERRUPTION_BEGAN) {
        if (engine)
            engine->audioInterruptionCallback(type);
        return;
    }
    if (type != AUDIO_INTERRUPTION_ENDED)
        return;
    if (engine)
        engine->audioInterruptionCallback(type);
    // The interrupted player is given up; a fresh one starts the track from its beginning
    // when music was playing, and otherwise waits silent.
    std::lock_guard<std::recursive_mutex> guard(lock);
    // With the player already gone, loadMusic skips its stop branch and musicPlayerPlaying keeps
    // its value.
    releaseMusicPlayer();
    if (musicPlayerPlaying) {
        loadMusic(nullptr);
        playMusic();
    } else if (!musicPath.empty()) {
        loadMusic(nullptr);
    }
}
