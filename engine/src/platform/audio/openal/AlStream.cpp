/*
 * Plays sound pulled from a callback by cycling a fixed set of OpenAL buffers through one source.
 * Opening checks the format, works out the sizes and starts the thread, which makes, fills and
 * later deletes the OpenAL objects itself. Start, stop, flush and the destructor only set flags
 * under the mutex, and the thread acts on them at its next pass. Because the thread gives up the
 * mutex only while waiting, those calls may block until a refill is over.
 */
#include "AlStream.h"

#include "alErrors.h"
#include "platform/cp_log.h"
#include "platform/cp_thread.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <pthread.h>

std::unique_ptr<AlStream> AlStream::Open(int32_t sampleFormat, int32_t channels, uint32_t sampleRate,
                                         AudioDeviceFill fill, uint64_t bufferTimeMs, void* userData)
{
    // Half the buffer time per buffer: 44100 Hz and 200 ms give 4410 frames, or 100 ms. A time or
    // rate too small for one frame gives 0 and is refused below.
    const uint64_t frames = uint64_t(sampleRate) * bufferTimeMs / 2000;
    const bool sizeKnown = sampleFormat == AUDIO_SAMPLE_8BIT || sampleFormat == AUDIO_SAMPLE_16BIT ||
                           sampleFormat == AUDIO_SAMPLE_FLOAT;
    if (!sizeKnown || (channels != 1 && channels != 2) || !fill || frames == 0 || frames > (1u << 24)) {
        cp_log("AudioPlayback deviceOpen: Unsupported format\n");
        return nullptr;
    }
    std::unique_ptr<AlStream> s(new AlStream);
    s->fill = fill;
    s->userData = userData;
    s->rate = sampleRate;
    s->samples = size_t(frames) * size_t(channels);
    s->fromFloat = sampleFormat == AUDIO_SAMPLE_FLOAT;
    if (sampleFormat == AUDIO_SAMPLE_8BIT)
        s->format = channels == 1 ? AL_FORMAT_MONO8 : AL_FORMAT_STEREO8;
    else
        s->format = channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    // The format value doubles as the number of bytes per sample.
    s->callbackBytes = s->samples * size_t(sampleFormat);
    s->sampleBuffer.assign(s->callbackBytes, 0);
    s->pollMs = std::max<uint64_t>(1, bufferTimeMs / 8);

    // The thread holds the mutex from its first moment; opening returns once it does.
    std::unique_lock<std::mutex> lock(s->mutex);
    AlStream* self = s.get();
    // Without its thread the stream is not opened, as with a format it cannot play.
    if (!cp_startThread(s->thread, "audio stream thread", [self] { self->run(); }))
        return nullptr;
    // Waiting releases the mutex so that the thread can take it. The thread lets go again only at
    // its first pause, so the callback has normally filled all four buffers before this returns.
    s->wake.wait(lock, [self] { return self->threadStarted; });
    return s;
}

AlStream::~AlStream()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Both flags change under the mutex, so a thread about to wait can't miss them. The join
        // must come before the members are destroyed, since the thread uses them to its end.
        finished = true;
        paused = false;
    }
    wake.notify_all();
    if (thread.joinable())
        thread.join();
}

void AlStream::StartPlayback()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (paused) {
        paused = false;
        wake.notify_all();
    }
}

void AlStream::StopPlayback()
{
    // The thread stops the source at its next pass.
    std::lock_guard<std::mutex> lock(mutex);
    paused = true;
}

void AlStream::FlushBuffer()
{
    std::lock_guard<std::mutex> lock(mutex);
    dumpBuffers = true;
    wake.notify_all();
}

void AlStream::refill(ALuint buffer, const char* errorText)
{
    // Runs on the stream thread with the mutex held, so the callback must not call start, stop or
    // flush on this stream.
    fill(userData, sampleBuffer.data(), uint32_t(callbackBytes));
    if (fromFloat) {
        // In place: each float sample becomes a 16-bit one, cut toward zero.
        const auto* in = reinterpret_cast<const float*>(sampleBuffer.data());
        auto* out = reinterpret_cast<int16_t*>(sampleBuffer.data());
        // Going upward is what makes this work in place: two bytes are written for every four
        // read, so no unread sample is overwritten. 0.5 becomes 16383.
        for (size_t i = 0; i < samples; ++i) {
            float v;
            std::memcpy(&v, in + i, sizeof v);
            out[i] = int16_t(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
        }
    }
    const size_t bytes = fromFloat ? samples * 2 : callbackBytes;
    alBufferData(buffer, format, sampleBuffer.data(), ALsizei(bytes), ALsizei(rate));
    alFailed(errorText);
}

void AlStream::run()
{
    pthread_setname_np(pthread_self(), "OpenAL stream");
    std::unique_lock<std::mutex> lock(mutex);
    threadStarted = true;
    wake.notify_all();

    ALuint source = 0;
    ALuint buffers[kBuffers] = {};
    // Clears an older error, so that the check below reports only the two calls before it.
    alGetError();
    alGenSources(1, &source);
    alGenBuffers(kBuffers, buffers);
    if (alFailed("Error generating buffers"))
        finished = true;
    if (!finished) {
        for (ALuint b : buffers)
            refill(b, "Error buffering data");
        alSourceQueueBuffers(source, kBuffers, buffers);
        alFailed("Error queueing buffers");
        alSourcePlay(source);
        alFailed("Error playing sources");
    }

    while (!finished) {
        if (paused) {
            // Stopping rewinds the source, so playback later resumes at the start of the oldest
            // queued buffer, not in the middle of it.
            alSourceStop(source);
            wake.wait(lock, [this] { return !paused || finished; });
            alSourcePlay(source);
            continue;
        }
        ALint processed = 0;
        if (dumpBuffers) {
            // A stopped source counts all its queued buffers as processed, so all four can be
            // taken off and refilled with new sound.
            alSourceStop(source);
            processed = kBuffers;
            dumpBuffers = false;
        } else {
            alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
            alFailed("Error checking for processed buffers");
        }
        if (processed <= 0) {
            // Gives up the mutex for a quarter of one buffer's length, 25 ms with a buffer time of
            // 200 ms, unless a flush or the destructor wakes it sooner.
            wake.wait_for(lock, std::chrono::milliseconds(pollMs));
            continue;
        }
        ALuint done[kBuffers] = {};
        processed = std::min<ALint>(processed, kBuffers);
        alSourceUnqueueBuffers(source, processed, done);
        alFailed("Error unqueueing buffers");
        for (ALint i = 0; i < processed; ++i) {
            refill(done[i], "Error re-buffering data.");
            alSourceQueueBuffers(source, 1, &done[i]);
            alFailed("Error re-queuing data.");
        }
        // Two or more finished buffers hint that the source ran dry and stopped. A flush always
        // gets here with four, and this is where the source it stopped is started again.
        if (processed > 1) {
            ALint state = 0;
            alGetSourcei(source, AL_SOURCE_STATE, &state);
            alFailed("Error checking playback status");
            if (state != AL_PLAYING) {
                alSourcePlay(source);
                alFailed("Error restarting stalled stream.");
                alGetSourcei(source, AL_SOURCE_STATE, &state);
                if (state != AL_PLAYING) {
                    cp_log("Fatal error restarting stream.\n");
                    finished = true;
                }
            }
        }
    }

    alSourceStop(source);
    // Buffers still attached to a source can't be deleted, so they are detached before the deletes
    // below.
    alSourcei(source, AL_BUFFER, 0); // unqueues every buffer of a stopped source
    alFailed("Error unqueueing buffers.");
    alDeleteBuffers(kBuffers, buffers);
    alFailed("Error deleting buffers.");
    alDeleteSources(1, &source);
    alFailed("Error deleting sources.");
}
