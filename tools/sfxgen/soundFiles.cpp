/*
 * Writes a mono float signal to disk as Ogg Vorbis or WAVE, chosen by the end of the path, with
 * the signal copied to each channel. Both writers take rate and channels from the SoundFormat; the
 * WAVE one also uses its bits and the Ogg one its quality. The WAVE data is built whole in memory
 * before the file is opened, while Ogg pages are written as they are encoded.
 */
#include "soundFiles.h"

#include "platform/audio/WavHeader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vorbis/vorbisenc.h>

namespace {

// The text must be longer than the tail, so a bare ".ogg" does not match. Case matters.
bool endsWith(const std::string& text, const char* tail)
{
    const size_t n = std::strlen(tail);
    return text.size() > n && text.compare(text.size() - n, n, tail) == 0;
}

bool writeWav(const std::string& path, const SoundFormat& sound, const std::vector<float>& signal)
{
    // Tested before the file is opened, so an unsupported depth leaves an existing file untouched.
    if (sound.bits != 0 && sound.bits != 8 && sound.bits != 16 && sound.bits != 24 && sound.bits != 32)
        return false;
    WavFormat format;
    format.formatTag = sound.bits == 0 ? WAV_FORMAT_FLOAT : WAV_FORMAT_PCM;
    format.bitsPerSample = uint16_t(sound.bits == 0 ? 32 : sound.bits);
    format.channels = uint16_t(sound.channels);
    format.sampleRate = uint32_t(sound.rate);
    std::vector<uint8_t> data;
    const int bytes = format.bitsPerSample / 8;
    for (float v : signal) {
        for (int c = 0; c < sound.channels; ++c) {
            uint32_t word;
            if (sound.bits == 0) {
                // Copies the float's bits unchanged, so values beyond 1 survive in this format.
                std::memcpy(&word, &v, 4);
            } else if (sound.bits == 8) {
                word = uint32_t(std::lround(v * 127.0) + 128);
            } else {
                const double full = double((1u << (sound.bits - 1)) - 1);
                // Values beyond full scale are held at it; otherwise they would wrap to the
                // opposite sign, as 1.5 at 16 bits gives 49151, which reads back as -16385.
                word = uint32_t(int32_t(std::lround(std::clamp(double(v), -1.0, 1.0) * full)));
            }
            for (int b = 0; b < bytes; ++b)
                data.push_back(uint8_t(word >> (8 * b)));
        }
    }
    const auto header = makeWavHeader(format, uint32_t(data.size()));
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(header.data(), 1, header.size(), f) == header.size() &&
              std::fwrite(data.data(), 1, data.size(), f) == data.size();
    // Closes the file whatever the writes returned, and treats a failed close as a failed write.
    return (std::fclose(f) == 0) && ok;
}

bool writeOgg(const std::string& path, const SoundFormat& sound, const std::vector<float>& signal)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    vorbis_info vi;
    vorbis_info_init(&vi);
    // This is where an unsupported rate, channel count or quality shows up; the file has already
    // been created by then.
    if (vorbis_encode_init_vbr(&vi, sound.channels, sound.rate, sound.quality) != 0) {
        vorbis_info_clear(&vi);
        std::fclose(f);
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", "sfxgen");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 0x4b56); // a fixed serial number, so the same input gives the same file

    bool ok = true;
    ogg_page page;
    auto writePage = [&] {
        // The first failure sticks in `ok` and stops further writes, while the loops still run to
        // the end of the stream.
        ok = ok && std::fwrite(page.header, 1, size_t(page.header_len), f) == size_t(page.header_len) &&
             std::fwrite(page.body, 1, size_t(page.body_len), f) == size_t(page.body_len);
    };
    {
        ogg_packet header, comments, code;
        vorbis_analysis_headerout(&vd, &vc, &header, &comments, &code);
        ogg_stream_packetin(&os, &header);
        ogg_stream_packetin(&os, &comments);
        ogg_stream_packetin(&os, &code);
        // Pushes the headers out on pages of their own, so that no audio shares a page with them.
        while (ogg_stream_flush(&os, &page) != 0)
            writePage();
    }
    size_t done = 0;
    bool ended = false;
    while (!ended) {
        const size_t n = std::min<size_t>(1024, signal.size() - done);
        if (n == 0) {
            // Marks the end of input. An empty signal comes here on the first pass and still gets
            // a properly ended stream.
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&vd, int(n));
            for (int c = 0; c < sound.channels; ++c)
                std::memcpy(buffer[c], signal.data() + done, n * sizeof(float));
            vorbis_analysis_wrote(&vd, int(n));
            done += n;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page) != 0) {
                    writePage();
                    // Set only by the final page, so the packets the encoder still held back are
                    // written before the loop ends.
                    ended = ended || ogg_page_eos(&page);
                }
            }
        }
    }
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return (std::fclose(f) == 0) && ok;
}

} // namespace

bool writeSoundFile(const std::string& path, const SoundFormat& format, const std::vector<float>& signal)
{
    // A path without the ".ogg" ending is written as WAVE, whatever its extension.
    return endsWith(path, ".ogg") ? writeOgg(path, format, signal) : writeWav(path, format, signal);
}
