#include "oggToWav.h"

#include "platform/audio/WavHeader.h"
#include "platform/files/cp_file.h"
#include "platform/cp_log.h"
#include "platform/audio/oggPages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <tremor/ivorbisfile.h>
#include <vector>

namespace {

// The decoder reads the file from memory, where the page check has already looked at it.
struct MemoryFile {
    const std::vector<char>* bytes;
    size_t pos = 0;
};

size_t memoryRead(void* out, size_t size, size_t count, void* source)
{
    auto* f = static_cast<MemoryFile*>(source);
    const size_t want = size * count;
    const size_t n = std::min(want, f->bytes->size() - f->pos);
    std::memcpy(out, f->bytes->data() + f->pos, n);
    f->pos += n;
    return size ? n / size : 0;
}

int memorySeek(void* source, ogg_int64_t offset, int whence)
{
    auto* f = static_cast<MemoryFile*>(source);
    const ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? ogg_int64_t(f->pos) : ogg_int64_t(f->bytes->size());
    const ogg_int64_t to = base + offset;
    if (to < 0 || to > ogg_int64_t(f->bytes->size()))
        return -1;
    f->pos = size_t(to);
    return 0;
}

long memoryTell(void* source)
{
    return long(static_cast<MemoryFile*>(source)->pos);
}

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
    std::string why;
    if (!checkOggPages(reinterpret_cast<const uint8_t*>(file.data()), file.size(), &why))
        return fail(oggPath, why);

    MemoryFile source{&file};
    const ov_callbacks callbacks = {memoryRead, memorySeek, nullptr, memoryTell};
    OggVorbis_File vf;
    const int opened = ov_open_callbacks(&source, &vf, nullptr, 0, callbacks);
    if (opened != 0)
        return fail(oggPath, "not a Vorbis stream (" + std::to_string(opened) + ")");

    const vorbis_info* info = ov_info(&vf, -1);
    WavFormat format;
    format.channels = uint16_t(info->channels);
    format.sampleRate = uint32_t(info->rate);
    format.bitsPerSample = 16;

    std::vector<uint8_t> wav(WAV_HEADER_SIZE);
    char piece[4096];
    int section = 0;
    long n;
    while ((n = ov_read(&vf, piece, sizeof piece, &section)) != 0) {
        const vorbis_info* now = ov_info(&vf, section);
        if (n < 0 || now->channels != info->channels || now->rate != info->rate) {
            ov_clear(&vf);
            return fail(oggPath, n < 0 ? "decoding failed (" + std::to_string(n) + ")" : "the format changes");
        }
        wav.insert(wav.end(), piece, piece + n);
    }
    ov_clear(&vf);

    const auto header = makeWavHeader(format, uint32_t(wav.size() - WAV_HEADER_SIZE));
    std::copy(header.begin(), header.end(), wav.begin());
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(wavPath).parent_path(), ec);
    if (!cp_writeFileAtomic(wavPath, wav.data(), wav.size()))
        return fail(oggPath, std::string("cannot write ") + wavPath + ": " + std::strerror(errno));
    return true;
}
