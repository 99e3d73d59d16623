// Synthesises the game's sound effects and the sound fixtures of the tests: tones written as
// WAVE or Ogg Vorbis files.
//
//   sfxgen OUTPUT.wav|OUTPUT.ogg [name=value ...]
//
//   rate=44100      frames a second          channels=1   one or more, all alike
//   seconds=0.5     length                   level=0.5    peak amplitude, 0..1
//   tone=440        Hz; a list (600,400) plays its tones one after another
//   decay=0         amplitude falls by exp(-decay x seconds)
//   bits=16         WAVE only: 8, 16, 24 or 32 (integer), or 0 for 32-bit float
//   quality=0.6     Ogg only: the encoder's quality, -0.1..1
#include "platform/WavHeader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <vorbis/vorbisenc.h>

namespace {

// The settings of one tone; arguments that are not given keep these defaults.
struct Spec {
    int rate = 44100;
    int channels = 1;
    double seconds = 0.5;
    double level = 0.5;
    std::vector<double> tones{440};
    double decay = 0;
    int bits = 16;
    float quality = 0.6f;
};

int usage(const char* why)
{
    std::fprintf(stderr, "sfxgen: %s\nusage: sfxgen OUTPUT.wav|OUTPUT.ogg [name=value ...]\n", why);
    return 2;
}

// Starts at 2 because argv[1] is the output path. A word without "=" or with an unknown name fails
// at once, while a rate that is not a number reads as 0 and fails in the final check.
bool parse(int argc, char** argv, Spec& spec)
{
    for (int i = 2; i < argc; ++i) {
        const char* eq = std::strchr(argv[i], '=');
        if (!eq)
            return false;
        const std::string name(argv[i], size_t(eq - argv[i]));
        const char* value = eq + 1;
        if (name == "rate")
            spec.rate = std::atoi(value);
        else if (name == "channels")
            spec.channels = std::atoi(value);
        else if (name == "seconds")
            spec.seconds = std::atof(value);
        else if (name == "level")
            spec.level = std::atof(value);
        else if (name == "decay")
            spec.decay = std::atof(value);
        else if (name == "bits")
            spec.bits = std::atoi(value);
        else if (name == "quality")
            spec.quality = float(std::atof(value));
        else if (name == "tone") {
            // Drops the default 440 so that the given list replaces it.
            spec.tones.clear();
            for (const char* p = value; *p;) {
                char* end = nullptr;
                spec.tones.push_back(std::strtod(p, &end));
                // strtod leaves `end` at `p` when it finds no number; without this test the loop
                // would never advance.
                if (end == p)
                    return false;
                p = *end == ',' ? end + 1 : end;
            }
        } else {
            return false;
        }
    }
    // The rate is a divisor later on. A length of 0 is accepted and gives an empty signal, and an
    // empty tone list is refused because synthesise indexes it.
    return spec.rate > 0 && spec.channels > 0 && spec.seconds >= 0 && !spec.tones.empty();
}

// One value per frame; every channel carries the same signal.
std::vector<float> synthesise(const Spec& spec)
{
    const size_t frames = size_t(std::llround(spec.seconds * spec.rate));
    std::vector<float> out(frames);
    double phase = 0;
    for (size_t i = 0; i < frames; ++i) {
        // Splits the sound into equal parts: two tones over 22050 frames switch at frame 11025. As
        // i stays below frames, the index stays below the number of tones.
        const size_t segment = i * spec.tones.size() / (frames ? frames : 1);
        const double t = double(i) / spec.rate;
        out[i] = float(spec.level * std::exp(-spec.decay * t) * std::sin(phase));
        // The phase carries over from one tone to the next, so the wave does not jump where the
        // pitch changes.
        phase += 2 * M_PI * spec.tones[segment] / spec.rate;
    }
    return out;
}

bool writeWav(const char* path, const Spec& spec, const std::vector<float>& signal)
{
    WavFormat format;
    // A depth of 0 selects float samples, which are then stored in 32 bits.
    format.formatTag = spec.bits == 0 ? WAV_FORMAT_FLOAT : WAV_FORMAT_PCM;
    format.bitsPerSample = uint16_t(spec.bits == 0 ? 32 : spec.bits);
    format.channels = uint16_t(spec.channels);
    format.sampleRate = uint32_t(spec.rate);
    std::vector<uint8_t> data;
    const int bytes = format.bitsPerSample / 8;
    for (float v : signal) {
        for (int c = 0; c < spec.channels; ++c) {
            // Each sample is first built as a 32-bit word, of which the low bytes are stored.
            uint32_t word;
            if (spec.bits == 0) {
                std::memcpy(&word, &v, 4);
            } else if (spec.bits == 8) {
                // WAVE stores 8-bit samples unsigned around 128: 0 becomes 128, 1 becomes 255 and
                // -1 becomes 1.
                word = uint32_t(std::lround(v * 127.0) + 128);
            } else {
                // The largest positive sample, 32767 for 16 bits. The shift is unsigned because 32
                // bits shift by 31, and the double holds 2147483647 exactly, which a float could
                // not.
                const double full = double((1u << (spec.bits - 1)) - 1);
                word = uint32_t(int32_t(std::lround(v * full)));
            }
            // Low byte first, as WAVE requires; at 24 bits the top byte, which only repeats the
            // sign, is left out.
            for (int b = 0; b < bytes; ++b)
                data.push_back(uint8_t(word >> (8 * b)));
        }
    }
    // Built after the samples because it needs their size in bytes.
    const auto header = makeWavHeader(format, uint32_t(data.size()));
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(header.data(), 1, header.size(), f) == header.size() &&
              std::fwrite(data.data(), 1, data.size(), f) == data.size();
    // The close comes first in the expression so that it happens even after a failed write. Its
    // result counts too, since buffered bytes may only reach the disk then.
    return (std::fclose(f) == 0) && ok;
}

// Encodes with libvorbis and packs the packets into Ogg pages. The objects are set up in order of
// dependence, info before the encoder state and that before the block, and are cleared in the
// opposite direction at the end.
bool writeOgg(const char* path, const Spec& spec, const std::vector<float>& signal)
{
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    vorbis_info vi;
    vorbis_info_init(&vi);
    // Variable bitrate steered by quality; the encoder refuses combinations of rate and channels
    // it has no mode for.
    if (vorbis_encode_init_vbr(&vi, spec.channels, spec.rate, spec.quality) != 0) {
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
    // After a failed write nothing more is written, but encoding goes on to its end so that the
    // cleanup below still runs.
    auto writePage = [&] { ok = ok && std::fwrite(page.header, 1, size_t(page.header_len), f) == size_t(page.header_len) &&
                                std::fwrite(page.body, 1, size_t(page.body_len), f) == size_t(page.body_len); };
    {
        ogg_packet header, comments, code;
        vorbis_analysis_headerout(&vd, &vc, &header, &comments, &code);
        // A Vorbis stream must open with these three packets in this order.
        ogg_stream_packetin(&os, &header);
        ogg_stream_packetin(&os, &comments);
        ogg_stream_packetin(&os, &code);
        // Flushing forces out pages that are not full, so the audio begins on a fresh page as the
        // format demands.
        while (ogg_stream_flush(&os, &page) != 0)
            writePage();
    }
    size_t done = 0;
    bool ended = false;
    while (!ended) {
        // Feeds up to 1024 frames at a time; 2500 frames go in as 1024, 1024 and 452, and the next
        // pass finds 0 left.
        const size_t n = std::min<size_t>(1024, signal.size() - done);
        if (n == 0) {
            // A count of zero tells the encoder that the input has ended, which makes it mark its
            // last packet.
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&vd, int(n));
            for (int c = 0; c < spec.channels; ++c)
                std::memcpy(buffer[c], signal.data() + done, n * sizeof(float));
            vorbis_analysis_wrote(&vd, int(n));
            done += n;
        }
        // The encoder gathers input until it has a full block, so one chunk may yield no block or
        // several.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page) != 0) {
                    writePage();
                    // The page that carries the end-of-stream mark is the last one, and the outer
                    // loop stops on it.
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

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage("no output file");
    Spec spec;
    if (!parse(argc, argv, spec))
        return usage("bad settings");
    const std::string out = argv[1];
    const bool ogg = out.size() > 4 && out.compare(out.size() - 4, 4, ".ogg") == 0;
    // Checked for WAVE output only, as the Ogg path does not use the depth.
    if (!ogg && spec.bits != 0 && spec.bits != 8 && spec.bits != 16 && spec.bits != 24 && spec.bits != 32)
        return usage("bits must be 8, 16, 24, 32 or 0");
    const std::vector<float> signal = synthesise(spec);
    if (!(ogg ? writeOgg(out.c_str(), spec, signal) : writeWav(out.c_str(), spec, signal))) {
        std::fprintf(stderr, "sfxgen: cannot write %s\n", out.c_str());
        // Exit code 1 means the output failed; usage returns 2 for bad arguments.
        return 1;
    }
    return 0;
}
