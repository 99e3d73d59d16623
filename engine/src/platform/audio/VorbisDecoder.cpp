/*
 * Decodes an Ogg Vorbis stream held in memory into interleaved 16-bit frames, by giving Tremor
 * file-like callbacks over the caller's bytes. Open checks the pages, hands the stream over and
 * records channels, rate and length. Read and Seek build on that state, so they need an Open that
 * returned true.
 */
#include "VorbisDecoder.h"

#include "oggPages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <tremor/ivorbisfile.h>

// The stream reads from memory, where the page check has already looked at it.
struct VorbisSource {
    const std::vector<char>* bytes = nullptr;
    size_t pos = 0;
};

namespace {

size_t memoryRead(void* out, size_t size, size_t count, void* source)
{
    auto* f = static_cast<VorbisSource*>(source);
    // Cut to what is left: with 100 bytes remaining, a request for 4096 single bytes copies and
    // returns 100, and the next one returns 0, the end of the data.
    const size_t n = std::min(size * count, f->bytes->size() - f->pos);
    std::memcpy(out, f->bytes->data() + f->pos, n);
    f->pos += n;
    return size ? n / size : 0;
}

int memorySeek(void* source, ogg_int64_t offset, int whence)
{
    auto* f = static_cast<VorbisSource*>(source);
    const ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? ogg_int64_t(f->pos) : ogg_int64_t(f->bytes->size());
    const ogg_int64_t to = base + offset;
    // The end itself is a valid position. Keeping pos within the bytes also means that the
    // subtraction in memoryRead cannot wrap.
    if (to < 0 || to > ogg_int64_t(f->bytes->size()))
        return -1;
    f->pos = size_t(to);
    return 0;
}

long memoryTell(void* source)
{
    return long(static_cast<VorbisSource*>(source)->pos);
}

// More channels than any speaker layout the players mix down from.
constexpr int kMaxChannels = 8;

} // namespace

VorbisDecoder::VorbisDecoder() : source(std::make_unique<VorbisSource>()), file(std::make_unique<OggVorbis_File>()) {}

VorbisDecoder::~VorbisDecoder()
{
    if (opened)
        ov_clear(file.get());
}

bool VorbisDecoder::Open(const std::vector<char>& bytes, std::string* why)
{
    if (!checkOggPages(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), why))
        return false;
    *source = VorbisSource{&bytes, 0};
    // There is no close callback, because the bytes belong to the caller.
    const ov_callbacks callbacks = {memoryRead, memorySeek, nullptr, memoryTell};
    const int result = ov_open_callbacks(source.get(), file.get(), nullptr, 0, callbacks);
    if (result != 0) {
        *why = "not a Vorbis stream (" + std::to_string(result) + ")";
        return false;
    }
    // Set before the format check, so that the destructor also clears a stream refused below.
    opened = true;
    const vorbis_info* info = ov_info(file.get(), -1);
    if (!info || info->channels < 1 || info->channels > kMaxChannels || info->rate <= 0) {
        *why = "no channels or no sample rate";
        return false;
    }
    channels = info->channels;
    rate = uint32_t(info->rate);
    // A failed total is negative and becomes 0 instead of a huge unsigned length.
    frames = uint64_t(std::max<ogg_int64_t>(ov_pcm_total(file.get(), -1), 0));
    return true;
}

int VorbisDecoder::Read(int16_t* out, int count)
{
    const int bytesPerFrame = channels * int(sizeof(int16_t));
    int done = 0;
    while (done < count) {
        // One ov_read may give less than asked. In stereo with 1000 of 4096 frames done, the next
        // call writes at sample 2000 and asks for 3096 * 4 = 12384 bytes.
        int link = 0;
        char* to = reinterpret_cast<char*>(out + size_t(done) * size_t(channels));
        const long n = ov_read(file.get(), to, (count - done) * bytesPerFrame, &link);
        if (n == 0)
            break;
        const vorbis_info* now = ov_info(file.get(), link);
        if (n < 0 || !now || now->channels != channels || uint32_t(now->rate) != rate || n % bytesPerFrame != 0)
            return -1;
        done += int(n / bytesPerFrame);
    }
    return done;
}

bool VorbisDecoder::Seek(uint64_t frame)
{
    return ov_pcm_seek(file.get(), ogg_int64_t(std::min(frame, frames))) == 0;
}
