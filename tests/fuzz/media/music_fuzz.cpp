// Music files as the music player opens and plays them: Ogg Vorbis streams of content and mods.
// Every input is tried twice: as it is, and with the checksum of each page that holds together
// set right, as a file made to pass the page check would be, so the decoder behind the check is
// reached. Properties: a player that opens plays, loops and seeks with finite samples.
#include "platform/audio/AudioFilePlayer.h"
#include "platform/audio/oggPages.h"

#include "fuzz/fuzzing.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The page checksum: CRC-32 with the polynomial 0x04C11DB7, most significant bit first.
uint32_t pageChecksum(const uint8_t* page, size_t size)
{
    uint32_t crc = 0;
    for (size_t i = 0; i < size; ++i) {
        crc ^= uint32_t(i >= 22 && i < 26 ? 0 : page[i]) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

// The bytes with the checksum of every whole page before the first broken one set right.
std::vector<uint8_t> withChecksums(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> out(data, data + size);
    size_t pos = 0;
    while (size - pos >= 27 && std::memcmp(&out[pos], "OggS", 4) == 0) {
        const size_t segments = out[pos + 26];
        if (size - pos < 27 + segments)
            break;
        size_t length = 27 + segments;
        for (size_t i = 0; i < segments; ++i)
            length += out[pos + 27 + i];
        if (size - pos < length)
            break;
        const uint32_t crc = pageChecksum(&out[pos], length);
        for (int i = 0; i < 4; ++i)
            out[pos + 22 + size_t(i)] = uint8_t(crc >> (8 * i));
        pos += length;
    }
    return out;
}

void play(const std::string& path, const std::vector<uint8_t>& bytes)
{
    writeFuzzFile(path, bytes.data(), bytes.size());
    std::unique_ptr<AudioFilePlayer> player = AudioFilePlayer::Create(path.c_str());
    if (!player)
        return;
    std::string reason;
    fuzzRequire(checkOggPages(bytes.data(), bytes.size(), &reason), "only whole streams are opened");
    player->SetNumberOfLoops(1);
    player->SetVolume(1);
    std::vector<float> out(2 * 2048);
    auto render = [&](int blocks) {
        for (int i = 0; i < blocks && player->IsPlaying(); ++i) {
            std::fill(out.begin(), out.end(), 0.0f);
            player->Render(out.data(), 2048);
            for (float sample : out)
                fuzzRequire(std::isfinite(sample), "samples are finite");
        }
    };
    if (!player->Play())
        return;
    render(16);
    player->SetCurrentTime(0.25);
    render(4);
    player->Stop();
    player->SetCurrentTime(1e9);
    fuzzRequire(std::isfinite(player->CurrentTime()), "a finite position");
    if (player->Play())
        render(4);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzzFolders().Temp("music.ogg");
    play(path, std::vector<uint8_t>(data, data + size));
    play(path, withChecksums(data, size));
    return 0;
}
