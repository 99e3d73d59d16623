/*
 * Opens an SDL device whose callback, fill, hands SDL's buffer to Render, which mixes the added
 * sources under a mutex. The source pointers are not owned, so a source must be removed before its
 * object goes away.
 */
#include "AudioOutput.h"

#include <SDL.h>
#include <algorithm>
#include <cstring>

AudioOutput::~AudioOutput()
{
    // SDL's thread calls back into this object, so the device closes before the mutex and the
    // source list are destroyed.
    Close();
}

bool AudioOutput::Open(const char* deviceName, std::string* error)
{
    if (device)
        return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error)
            *error = SDL_GetError();
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = AUDIO_OUTPUT_RATE;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = fill;
    want.userdata = this;
    SDL_AudioSpec have{};
    // SDL converts to whatever the hardware wants, so the sources always see one format.
    device = SDL_OpenAudioDevice(deviceName, 0, &want, &have, 0);
    if (device == 0) {
        if (error)
            *error = SDL_GetError();
        // Balances the SDL_InitSubSystem above, as Close does after a successful Open.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // SDL opens a device paused; 0 starts the callbacks.
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void AudioOutput::Close()
{
    if (!device)
        return;
    SDL_CloseAudioDevice(device);
    device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioOutput::AddSource(AudioSource* source)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (std::find(sources.begin(), sources.end(), source) == sources.end())
        sources.push_back(source);
}

void AudioOutput::RemoveSource(AudioSource* source)
{
    std::lock_guard<std::mutex> lock(mutex);
    sources.erase(std::remove(sources.begin(), sources.end(), source), sources.end());
}

void AudioOutput::Render(float* stereo, int frames)
{
    std::fill(stereo, stereo + 2 * frames, 0.0f);
    // Held while the sources render, so a source must not add or remove sources from its own
    // Render.
    std::lock_guard<std::mutex> lock(mutex);
    for (AudioSource* source : sources)
        source->Render(stereo, frames);
}

void AudioOutput::fill(void* self, uint8_t* stream, int bytes)
{
    // A frame is two floats: 8192 bytes are 1024 frames.
    static_cast<AudioOutput*>(self)->Render(reinterpret_cast<float*>(stream), bytes / int(2 * sizeof(float)));
}
