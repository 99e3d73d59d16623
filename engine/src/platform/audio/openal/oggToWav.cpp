/*
 * Decodes a whole Ogg file in memory and writes the result out as one WAVE file. Samples are
 * gathered behind a blank header, which is filled in once their total size is known; each failure
 * leaves through fail, before or at the single write.
 */
#include "oggToWav.h"

#include "platform/audio/WavHeader.h"
#include "platform/files/cp_file.h"
#include "platform/cp_log.h"
#include "platform/audio/VorbisDecoder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

bool fail(const char* oggPath, const std::string& why)
{
    cp_log("Error in ogg stream, while attempting to load %s (%s)\n", oggPath, why.c_str());
    return false;
}

} // namespace

bool convertOggToWav(const char* oggPath, const char* wavPath)
{
    std::vector<char> file;
    if (!cp_readFile(oggPath, file))
        return fail(oggPath, std::strerror(errno));
    VorbisDecoder vorbis;
    std::string why;
    if (!vorbis.Open(file, &why))
        return fail(oggPath, why);

    WavFormat format;
    format.channels = uint16_t(vorbis.Channels());
    format.sampleRate = vorbis.Rate();
    format.bitsPerSample = 16;

    // Room for the header, so the samples can be appended directly after it.
    std::vector<uint8_t> wav(WAV_HEADER_SIZE);
    std::vector<int16_t> piece(size_t(2048) * size_t(vorbis.Channels()));
    int n;
    while ((n = vorbis.Read(piece.data(), 2048)) > 0) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(piece.data());
        // n counts samples per channel: 2048 in stereo add 2048 * 2 * 2 = 8192 bytes.
        wav.insert(wav.end(), bytes, bytes + size_t(n) * size_t(vorbis.Channels()) * sizeof(int16_t));
    }
    if (n < 0)
        return fail(oggPath, "decoding failed or the format changes");

    const auto header = makeWavHeader(format, uint32_t(wav.size() - WAV_HEADER_SIZE));
    std::copy(header.begin(), header.end(), wav.begin());
    std::error_code ec;
    // The error code is ignored because a folder that could not be made shows up as a failed
    // write.
    std::filesystem::create_directories(std::filesystem::path(wavPath).parent_path(), ec);
    if (!cp_writeFileAtomic(wavPath, wav.data(), wav.size()))
        return fail(oggPath, std::string("cannot write ") + wavPath + ": " + std::strerror(errno));
    return true;
}
