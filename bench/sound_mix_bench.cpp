// The sound-effect mixer: one second of 44.1 kHz stereo from 24 voices, rendered in the
// audio output's pieces of 1024 frames. The counter "x_realtime" is seconds of sound mixed
// per second of one core (the goal is over 200).
#include "platform/audio/AudioOutput.h"
#include "platform/audio/mixer/PcmBuffer.h"
#include "platform/audio/mixer/VoiceMixer.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <vector>

namespace {

void BM_MixTwentyFourVoices(benchmark::State& state)
{
    std::vector<float> tone(AUDIO_OUTPUT_RATE);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = float(0.5 * std::sin(2 * M_PI * 440.0 * double(i) / AUDIO_OUTPUT_RATE));
    auto buffer = std::make_shared<const PcmBuffer>(makePcmBuffer(tone.data(), tone.size(), 1, AUDIO_OUTPUT_RATE));
    VoiceMixer mixer;
    mixer.SetVolume(0.8f);
    AudioOutput output; // never opened: the benchmark pulls the mix itself
    output.AddSource(&mixer);
    std::vector<float> out(2 * 1024);
    for (auto _ : state) {
        for (int v = 0; v < VoiceMixer::kVoices; ++v)
            mixer.Schedule(v, buffer);
        for (int done = 0; done < AUDIO_OUTPUT_RATE; done += 1024) {
            output.Render(out.data(), std::min(1024, AUDIO_OUTPUT_RATE - done));
            benchmark::DoNotOptimize(out.data());
        }
    }
    output.RemoveSource(&mixer);
    state.counters["x_realtime"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MixTwentyFourVoices)->Unit(benchmark::kMillisecond);

} // namespace
