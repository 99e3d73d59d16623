/*
 * Checks the WAV reader on well-formed fixtures and on copies whose header bytes are edited. Each
 * edited copy is written to a temporary folder and read back through readWavFile, which reports
 * the step that failed as a WavError. The edits use fixed offsets, so they rely on the plain
 * 16-bit fixture having a 44-byte header with its samples right behind it.
 */
#include "SoundTestSupport.h"

#include "platform/audio/WavFile.h"
#include "support/TempFolders.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// Overwrites four bytes in little-endian order, as WAV stores its numbers. The vector must already
// reach past at + 3, since nothing is inserted. The value 403 (0x193) becomes 93 01 00 00 in
// hexadecimal.
void put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
}

void put16(std::vector<uint8_t>& bytes, size_t at, uint16_t value)
{
    bytes[at] = uint8_t(value);
    bytes[at + 1] = uint8_t(value >> 8);
}

} // namespace

TEST(WavFile, ReadsEveryPlayableEncodingAsTheSameTone)
{
    struct Case {
        const char* file;
        uint16_t tag;
        uint16_t bits;
        uint16_t channels;
        // One step of an 8-bit sample is 1/128, about 0.008, so that file needs the wider
        // tolerance of 0.01.
        double tolerance;
    } cases[] = {
        {"tone1k_stereo16.wav", WAV_FORMAT_PCM, 16, 2, 0.001},
        {"tone1k_mono8.wav", WAV_FORMAT_PCM, 8, 1, 0.01},
        {"tone1k_stereo24.wav", WAV_FORMAT_PCM, 24, 2, 0.001},
        {"tone1k_stereo32.wav", WAV_FORMAT_PCM, 32, 2, 0.001},
        {"tone1k_stereofloat.wav", WAV_FORMAT_FLOAT, 32, 2, 0.001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        WavFile wav;
        ASSERT_EQ(readWavFile(soundFixture(c.file).c_str(), wav), WavError::None);
        EXPECT_EQ(wav.format.formatTag, c.tag);
        EXPECT_EQ(wav.format.bitsPerSample, c.bits);
        EXPECT_EQ(wav.format.channels, c.channels);
        EXPECT_EQ(wav.format.sampleRate, 44100u);
        const std::vector<float> samples = wavSamplesToFloat(wav);
        ASSERT_GE(wav.Frames(), 4410u);
        // The tone rises from zero at the start: the sign of the samples survives every width.
        EXPECT_GT(samples[size_t(5 * c.channels)], 0.1f);
        // Checks the first 0.1 seconds, which is 100 periods of the tone, on the first channel
        // only.
        for (size_t i = 0; i < 4410; ++i) {
            const double expected = 0.5 * std::sin(2 * M_PI * 1000.0 * double(i) / 44100.0);
            ASSERT_NEAR(samples[i * c.channels], expected, c.tolerance) << "frame " << i;
        }
        // A period lasts 44.1 frames, so the sine reaches its peak of 0.5 near frame 11.
        const std::vector<int16_t> narrow = wavSamplesTo16(wav);
        EXPECT_NEAR(narrow[size_t(11 * c.channels)] / 32767.0, 0.5, 0.01) << "a quarter period in";
    }
}

TEST(WavFile, RefusesBrokenHeadersByTheStepThatFailed)
{
    TempFolders folders;
    // The offsets edited below are those of the plain header: format chunk size at 16, encoding at
    // 20, channels at 22, rate at 24, block size at 32, bits at 34, data size at 40. Cutting at 36
    // ends the file right after the format chunk.
    const std::vector<uint8_t> good = readBytes(soundFixture("tone1k_stereo16.wav"));
    ASSERT_GT(good.size(), 1000u);
    struct Case {
        const char* what;
        // The edits capture nothing, so the lambdas convert to plain function pointers. Each makes
        // one change, which ties the expected error to a single cause; a block size of 3, for
        // instance, contradicts two channels of 16 bits, which need 4.
        void (*edit)(std::vector<uint8_t>&);
        WavError error;
    } cases[] = {
        {"data claims more than the file holds",
         [](std::vector<uint8_t>& b) { put32(b, 40, uint32_t(b.size())); }, WavError::Size},
        {"data of the unknown size of a stream",
         [](std::vector<uint8_t>& b) { put32(b, 40, 0xFFFFFFFFu); }, WavError::Size},
        {"format chunk claims the rest of the file and more",
         [](std::vector<uint8_t>& b) { put32(b, 16, 0xFFFFu + uint32_t(b.size())); }, WavError::Size},
        {"cut in the middle of the samples", [](std::vector<uint8_t>& b) { b.resize(b.size() / 2); }, WavError::Size},
        {"no data chunk", [](std::vector<uint8_t>& b) { b.resize(36); }, WavError::Size},
        {"compressed encoding", [](std::vector<uint8_t>& b) { put16(b, 20, 2); }, WavError::Format},
        {"12-bit samples", [](std::vector<uint8_t>& b) { put16(b, 34, 12); }, WavError::Format},
        {"block size that does not match", [](std::vector<uint8_t>& b) { put16(b, 32, 3); }, WavError::Format},
        {"no channels", [](std::vector<uint8_t>& b) { put16(b, 22, 0); }, WavError::Format},
        {"rate 0", [](std::vector<uint8_t>& b) { put32(b, 24, 0); }, WavError::Format},
        {"not RIFF", [](std::vector<uint8_t>& b) { b[0] = 'X'; }, WavError::Open},
        {"not WAVE", [](std::vector<uint8_t>& b) { b[8] = 'A'; }, WavError::Open},
        {"a few bytes", [](std::vector<uint8_t>& b) { b.resize(5); }, WavError::Open},
    };
    for (const Case& c : cases) {
        // Every case starts from an intact copy, so edits do not add up, and writing replaces the
        // previous file of the same name.
        std::vector<uint8_t> bytes = good;
        c.edit(bytes);
        const std::string path = folders.Temp("broken.wav");
        writeBytes(path, bytes);
        WavFile wav;
        EXPECT_EQ(readWavFile(path.c_str(), wav), c.error) << c.what;
    }

    WavFile wav;
    // A missing file gives the same error as one without the RIFF or WAVE mark.
    EXPECT_EQ(readWavFile(folders.Temp("missing.wav").c_str(), wav), WavError::Open);
    EXPECT_EQ(readWavFile(soundFixture("three_channels.wav").c_str(), wav), WavError::Format);
}

TEST(WavFile, TakesWholeFramesOfAnOddDataSizeAndTheFormatOfAnExtensibleHeader)
{
    TempFolders folders;
    std::vector<uint8_t> bytes = readBytes(soundFixture("tone1k_stereo16.wav"));
    // The claimed 403 bytes divide into 100 frames of 4 bytes, and the remainder is dropped
    // instead of refused. The file itself stays longer than the claim, so this is no size error.
    put32(bytes, 40, 4 * 100 + 3); // 100 frames and 3 stray bytes
    writeBytes(folders.Temp("odd.wav"), bytes);
    WavFile wav;
    ASSERT_EQ(readWavFile(folders.Temp("odd.wav").c_str(), wav), WavError::None);
    EXPECT_EQ(wav.Frames(), 100u);

    // The same samples behind a 40-byte extensible format chunk naming integer PCM.
    const std::vector<uint8_t> plain = readBytes(soundFixture("tone1k_stereo16.wav"));
    const std::vector<uint8_t> extension = {22, 0, 16, 0, 3, 0, 0, 0, 1, 0, 0, 0,
                                            0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    std::vector<uint8_t> extensible;
    extensible.reserve(plain.size() + extension.size());
    // The first 36 bytes are the 12-byte RIFF header, the 8-byte chunk header and 16 bytes of
    // format. The extension goes in behind them, before the data chunk.
    extensible.insert(extensible.end(), plain.begin(), plain.begin() + 36);
    extensible.insert(extensible.end(), extension.begin(), extension.end());
    extensible.insert(extensible.end(), plain.begin() + 36, plain.end());
    // 16 bytes of format plus the 24 added ones. With the old size, the reader would look for the
    // next chunk inside the extension.
    put32(extensible, 16, 40);
    put16(extensible, 20, WAV_FORMAT_EXTENSIBLE);
    writeBytes(folders.Temp("extensible.wav"), extensible);
    // The same object is read into again, so the 100 frames of the previous file must not remain.
    ASSERT_EQ(readWavFile(folders.Temp("extensible.wav").c_str(), wav), WavError::None);
    // The reader reports the encoding named inside the extension, not the extensible tag itself.
    EXPECT_EQ(wav.format.formatTag, WAV_FORMAT_PCM);
    EXPECT_EQ(wav.format.bitsPerSample, 16);
    // The plain file is 44 bytes of header and then 4 bytes per frame, so no frame may be lost to
    // the longer header.
    EXPECT_EQ(wav.Frames(), (plain.size() - 44) / 4);
}
