/*
 * Decodes a music file chunk by chunk and adds it, resampled, to the output mix. Render moves
 * through the track by fractions of a frame and blends the pair previous and next. fetch supplies
 * frames from the chunk, refilling it or looping at the end, and prime loads the first pair. A
 * seek drops the pair, so the next prime reloads it from the new position. The control calls and
 * Render take one mutex; seek, fetch and prime expect it held.
 */
#include "AudioFilePlayer.h"

#include "platform/cp_log.h"
#include "platform/files/cp_contentFault.h"
#include "platform/files/cp_file.h"

#include <algorithm>
#include <string>

namespace {

constexpr int kChunkFrames = 1024;
// Longer tracks are refused: their positions would not fit the player's frame counts.
constexpr uint64_t kMaxFrames = uint64_t(1) << 31;

} // namespace

std::unique_ptr<AudioFilePlayer> AudioFilePlayer::Create(const char* path)
{
    std::unique_ptr<AudioFilePlayer> player(new AudioFilePlayer);
    if (!path || !cp_readFile(path, player->file) || player->file.empty())
        return nullptr;
    std::string why;
    if (!player->vorbis.Open(player->file, &why)) {
        cp_contentFault(path, "Music: %s is refused: %s\n", path, why.c_str());
        return nullptr;
    }
    if (player->vorbis.Frames() > kMaxFrames) {
        cp_contentFault(path, "Music: %s is refused: %llu frames\n", path, (unsigned long long)player->vorbis.Frames());
        return nullptr;
    }
    player->channels = player->vorbis.Channels();
    player->rate = player->vorbis.Rate();
    player->length = uint32_t(player->vorbis.Frames());
    player->chunk.resize(size_t(kChunkFrames) * size_t(player->channels));
    return player;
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
    // After a Stop the pair is still primed, so playing resumes at the same fraction of a frame.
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
    // Priming reads ahead: at the start fetchedFrame is already 2 while the position is still 0.
    return primed ? (double(previousFrame) + fraction) / double(rate) : double(fetchedFrame) / double(rate);
}

void AudioFilePlayer::SetCurrentTime(double seconds)
{
    std::lock_guard<std::mutex> lock(mutex);
    // The clamp comes before the cast, since a negative double has no defined uint32_t value.
    const double frame = std::clamp(seconds * double(rate), 0.0, double(length));
    seek(uint32_t(frame));
}

void AudioFilePlayer::seek(uint32_t frame)
{
    vorbis.Seek(frame);
    chunkFrames = chunkPos = 0;
    fetchedFrame = frame;
    primed = false;
}

bool AudioFilePlayer::fetch(float frame[2])
{
    if (chunkPos == chunkFrames) {
        chunkPos = 0;
        // A negative result counts as the end of the track.
        chunkFrames = std::max(vorbis.Read(chunk.data(), kChunkFrames), 0);
        // loopsLeft 2 gives three plays, and -1 is never counted down. A track that yields nothing
        // at frame 0 uses up no loop.
        if (chunkFrames == 0 && loopsLeft != 0 && fetchedFrame > 0) {
            // The end: straight on with the beginning, in the same render, so no gap opens.
            if (loopsLeft > 0)
                --loopsLeft;
            vorbis.Seek(0);
            fetchedFrame = 0;
            chunkFrames = std::max(vorbis.Read(chunk.data(), kChunkFrames), 0);
        }
        if (chunkFrames == 0)
            return false;
    }
    // Only the first two channels are heard; a sample of 16384 becomes 0.5.
    const int16_t* f = &chunk[size_t(chunkPos) * size_t(channels)];
    frame[0] = float(f[0]) / 32768.0f;
    frame[1] = channels > 1 ? float(f[1]) / 32768.0f : frame[0];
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
    // A single last frame is blended with itself.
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
    // Track frames per output frame: a track at half the output rate steps by 0.5, so each pair
    // serves two output frames; at twice the rate the inner loop advances two track frames each
    // time.
    const double step = double(rate) / AUDIO_OUTPUT_RATE;
    for (int i = 0; i < frames; ++i) {
        const float t = float(fraction);
        stereo[2 * i] += (previous[0] + (next[0] - previous[0]) * t) * volume;
        stereo[2 * i + 1] += (previous[1] + (next[1] - previous[1]) * t) * volume;
        fraction += step;
        while (fraction >= 1.0) {
            fraction -= 1.0;
            std::copy(next, next + 2, previous);
            // fetchedFrame is one past next, which has just become previous.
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
