// Sound files of content and mods: WAVE files, and Ogg streams that the OpenAL engine turns
// into WAVE files. Every input is read as both. Properties: a WAVE file yields whole frames of
// a format the engines play, no more bytes than the file holds, and finite samples; an Ogg
// stream that is whole and converts gives a WAVE file that reads back.
#include "platform/audio/WavFile.h"
#include "platform/audio/oggPages.h"
#include "platform/audio/openal/oggToWav.h"

#include "fuzz/fuzzing.h"

#include <cmath>
#include <string>

namespace {

void checkWav(const std::string& path, size_t fileSize)
{
    WavFile wav;
    if (readWavFile(path.c_str(), wav) != WavError::None)
        return;
    const size_t frame = wav.format.BlockAlign();
    fuzzRequire(wav.format.channels >= 1 && wav.format.channels <= 2 && frame > 0, "a format the engines play");
    fuzzRequire(wav.data.size() % frame == 0, "whole frames only");
    fuzzRequire(wav.data.size() <= fileSize, "no more bytes than the file holds");
    const size_t samples = wav.Frames() * wav.format.channels;
    const std::vector<int16_t> narrow = wavSamplesTo16(wav);
    fuzzRequire(narrow.size() == samples, "a 16-bit sample for every sample");
    // Float files may hold loud samples beyond -1..1 (the output clips them), never NaN.
    for (float sample : wavSamplesToFloat(wav))
        fuzzRequire(std::isfinite(sample), "samples are finite");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string wavPath = fuzzFolders().Temp("fuzz.wav");
    writeFuzzFile(wavPath, data, size);
    checkWav(wavPath, size);

    std::string reason;
    if (!checkOggPages(data, size, &reason))
        return 0;
    const std::string oggPath = fuzzFolders().Temp("fuzz.ogg");
    const std::string converted = fuzzFolders().Temp("converted.wav");
    writeFuzzFile(oggPath, data, size);
    if (!convertOggToWav(oggPath.c_str(), converted.c_str()))
        return 0;
    WavFile wav;
    fuzzRequire(readWavFile(converted.c_str(), wav) == WavError::None, "a converted stream reads back");
    return 0;
}
