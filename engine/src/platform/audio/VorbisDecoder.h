// Ogg Vorbis decoding from memory with the integer decoder (Tremor), the one decoder of the
// music player, the sound-effect mixer and the OpenAL engine's WAVE conversion. Music and
// effects come from content and mods, so the stream is checked page by page before it is
// handed over, and a stream whose format changes between its links is refused where the
// change is met.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct OggVorbis_File;
struct VorbisSource;

class VorbisDecoder {
public:
    VorbisDecoder();
    ~VorbisDecoder();
    VorbisDecoder(const VorbisDecoder&) = delete;
    VorbisDecoder& operator=(const VorbisDecoder&) = delete;

    // Opens the stream, which must stay alive and unchanged while the decoder is. False with
    // the reason when the bytes are not a whole Ogg Vorbis stream with channels and a rate.
    bool Open(const std::vector<char>& bytes, std::string* why);

    int Channels() const { return channels; }
    uint32_t Rate() const { return rate; }
    // The length in frames, as the stream's last page says.
    uint64_t Frames() const { return frames; }

    // Decodes up to `count` frames into `out` (16-bit, the channels interleaved): the number
    // decoded, 0 at the end, -1 when the stream is damaged or its format changes.
    int Read(int16_t* out, int count);
    bool Seek(uint64_t frame);

private:
    std::unique_ptr<VorbisSource> source;
    std::unique_ptr<OggVorbis_File> file;
    bool opened = false;
    int channels = 0;
    uint32_t rate = 0;
    uint64_t frames = 0;
};
