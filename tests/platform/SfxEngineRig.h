// One sound-effect engine behind a shared player of its own, with the samples it plays
// rendered on demand: the mixer on an audio output that no device pulls, OpenAL on its
// loopback device. Neither needs sound hardware.
#pragma once

#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioPlayback.h"
#include "platform/audio/mixer/AudioPlayback_Mixer.h"
#include "platform/audio/openal/AudioPlayback_OpenAL.h"

#include <memory>
#include <ostream>
#include <vector>

enum class SfxEngineKind { Mixer, OpenAL };

inline std::ostream& operator<<(std::ostream& out, SfxEngineKind kind)
{
    return out << (kind == SfxEngineKind::Mixer ? "Mixer" : "OpenAL");
}

class SfxEngineRig {
public:
    explicit SfxEngineRig(SfxEngineKind kind) : player(output)
    {
        if (kind == SfxEngineKind::Mixer) {
            auto engine = std::make_unique<AudioPlayback_Mixer>(output);
            mixer = engine.get();
            player.setSfxEngine(std::move(engine));
        } else {
            auto engine = std::make_unique<AudioPlayback_OpenAL>(OpenALOutput{nullptr, 44100});
            openal = engine.get();
            player.setSfxEngine(std::move(engine));
        }
        player.startSoundSystem();
    }

    // The next frames the engine plays, once the calls made so far have taken effect.
    std::vector<float> Render(int frames)
    {
        std::vector<float> out(2 * size_t(frames));
        if (mixer) {
            mixer->waitForQueue();
            output.Render(out.data(), frames);
        } else {
            openal->waitForFades();
            openal->renderLoopback(out.data(), frames);
        }
        return out;
    }

    AudioOutput output;
    AudioPlayback player;
    AudioPlayback_Mixer* mixer = nullptr;
    AudioPlayback_OpenAL* openal = nullptr;
};
