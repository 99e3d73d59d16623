#include "AudioFilePlayer.h"

#include "oggPages.h"
#include "platform/cp_log.h"
#include "platform/files/cp_contentFault.h"
#include "platform/files/cp_file.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <algorithm>
#include <string>

namespace {

constexpr int kChunkFrames = 1024;

} // namespace

std::unique_ptr<AudioFilePlayer> AudioFilePlayer::Create(const char* path)
{
    std::unique_ptr<AudioFilePlayer> player(new AudioFilePlayer);
    if (!path || !cp_readFile(path, player->file) || player->file.empty())
        return nullptr;
    // The decoder skips damaged pages, or trips over them, without saying so: only a whole
    // stream is handed to it.
    const auto* bytes = reinterpret_cast<const unsigned char*>(player->file.data());
    std::string why;
    if (!checkOggPages(bytes, player->file.size(), &why)) {
        cp_contentFault(path, "Music: %s is refused: %s\n", path, why.c_str());
        return nullptr;
    }
    int error = 0;
    player->vorbis = stb_vorbis_open_memory(bytes, int(player->file.size()), &error, nullptr);
    if (!player->vorbis) {
        cp_contentFault(path, "Music: %s cannot be decoded (error %d)\n", path, error);
        return nullptr;
    }
    const stb_vorbis_info info = stb_vorbis_get_info(player->vorbis);
    if (info.channels < 1 || info.sample_rate == 0) {
        cp_contentFault(path, "Music: %s has no channels or no sample rate\n", path);
        return nullptr;
    }
    player->channels = info.channels;
    player->rate = info.sample_rate;
    player->length = stb_vorbis_stream_length_in_samples(player->vorbis);
    player->chunk.resize(size_t(kChunkFrames) * size_t(info.channels));
    return player;
}

AudioFilePlayer::~AudioFilePlayer()
{
    if (vorbis)
        stb_vorbis_close(vorbis);
}

void AudioFilePlayer::SetNumberOfLoops(int loops)
{
    std::lock_guard<std::mutex> lock(mutex);
    loopsLeft = loops;
}

void AudioFilePlayer::SetVolume(float v)
{
    std::lock_guard<std::mutex> lock(mutex);
    volume = v;
}

bool AudioFilePlayer::PrepareToPlay()
{
    std::lock_guard<std::mutex> lock(mutex);
    return prime();
}

bool AudioFilePlayer::Play()
{
    std::lock_guard<std::mutex> lock(mutex);
    playing = prime();
    return playing;
}

void AudioFilePlayer::Stop()
{
    std::lock_guard<std::mutex> lock(mutex);
    playing = false;
}

bool AudioFilePlayer::IsPlaying() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return playing;
}

double AudioFilePlayer::CurrentTime() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return primed ? (double(previousFrame) + fraction) / double(rate) : double(fetchedFrame) / double(rate);
}

void AudioFilePlayer::SetCurrentTime(double seconds)
{
    std::lock_guard<std::mutex> lock(mutex);
    const double frame = std::clamp(seconds * double(rate), 0.0, double(length));
    seek(uint32_t(frame));
}

void AudioFilePlayer::seek(uint32_t frame)
{
    if (frame == 0)
        stb_vorbis_seek_start(vorbis);
    else
        stb_vorbis_seek(vorbis, frame);
    chunkFrames = chunkPos = 0;
    fetchedFrame = frame;
    primed = false;
}

bool AudioFilePlayer::fetch(float frame[2])
{
    if (chunkPos == chunkFrames) {
        chunkPos = 0;
        chunkFrames = stb_vorbis_get_samples_float_interleaved(vorbis, channels, chunk.data(), int(chunk.size()));
        if (chunkFrames == 0 && loopsLeft != 0 && fetchedFrame > 0) {
            // The end: straight on with the beginning, in the same render, so no gap opens.
            if (loopsLeft > 0)
                --loopsLeft;
            stb_vorbis_seek_start(vorbis);
            fetchedFrame = 0;
            chunkFrames = stb_vorbis_get_samples_float_interleaved(vorbis, channels, chunk.data(), int(chunk.size()));
        }
        if (chunkFrames == 0)
            return false;
    }
    const float* f = &chunk[size_t(chunkPos) * size_t(channels)];
    frame[0] = f[0];
    frame[1] = channels > 1 ? f[1] : f[0];
    ++chunkPos;
    ++fetchedFrame;
    return true;
}

bool AudioFilePlayer::prime()
{
    if (primed)
        return true;
    previousFrame = fetchedFrame;
    if (!fetch(previous))
        return false;
    if (!fetch(next))
        std::copy(previous, previous + 2, next);
    fraction = 0;
    primed = true;
    return true;
}

void AudioFilePlayer::Render(float* stereo, int frames)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (!playing || !prime())
        return;
    const double step = double(rate) / AUDIO_OUTPUT_RATE;
    for (int i = 0; i < frames; ++i) {
        const float t = float(fraction);
        stereo[2 * i] += (previous[0] + (next[0] - previous[0]) * t) * volume;
        stereo[2 * i + 1] += (previous[1] + (next[1] - previous[1]) * t) * volume;
        fraction += step;
        while (fraction >= 1.0) {
            fraction -= 1.0;
            std::copy(next, next + 2, previous);
            previousFrame = fetchedFrame - 1;
            if (!fetch(next)) {
                // The track ended: the player stops and stands at the beginning again.
                playing = false;
                seek(0);
                return;
            }
        }
    }
}
