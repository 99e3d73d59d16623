/*
 * Walks a tar archive in memory block by block and writes its directories and regular files below
 * a folder. An archive pulls its bytes through one reader, plain or gzip; next_entry parses the
 * 512-byte headers and untar copies the data behind them. The two share m_remainingData and
 * m_padding: untar lowers the first as it copies, and the following next_entry passes over what is
 * left, so an entry may stay unread or half read. Damage, an exceeded limit or cancelling ends the
 * walk, while one entry that cannot be written only makes the final result false.
 */
#include "Tar.h"

#include "core/pathnames.h"
#include "platform/files/cp_file.h"
#include "platform/cp_log.h"
#include "platform/files/cp_path.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <zlib.h>

namespace Tar {

namespace {

constexpr int BLOCK = 512;
constexpr size_t COPY_CHUNK = 64 * 1024;

// Octal fields: the digit characters from left to right, every other character ignored.
uint64_t readOctal(const uint8_t* field, int length)
{
    // "0000644" followed by a zero byte gives 6, then 6 * 8 + 4 = 52, then 52 * 8 + 4 = 420. The
    // longest field read here has 12 digits, 36 bits, so the value cannot overflow.
    uint64_t value = 0;
    for (int i = 0; i < length; ++i)
        if (field[i] >= '0' && field[i] <= '9')
            value = value * 8 + uint64_t(field[i] - '0');
    return value;
}

bool allZero(const uint8_t* block)
{
    return std::all_of(block, block + BLOCK, [](uint8_t b) { return b == 0; });
}

bool acceptedMagic(const uint8_t* block)
{
    return std::memcmp(block + 257, "ustar\0", 6) == 0 || std::memcmp(block + 257, "ustar  \0", 8) == 0;
}

// The checksum field itself, bytes 148 to 155, counts as eight spaces, since the sum is made
// before the field is filled in.
uint64_t headerChecksum(const uint8_t* block)
{
    uint64_t sum = 0;
    for (int i = 0; i < BLOCK; ++i)
        sum += (i >= 148 && i < 156) ? ' ' : block[i];
    return sum;
}

} // namespace

file_reader_memory::file_reader_memory(const void* data, uint64_t size)
    : m_size(data ? size : 0), m_data(static_cast<const uint8_t*>(data))
{
}

int64_t file_reader_memory::read(void* destination, int64_t count)
{
    if (count <= 0)
        return 0;
    const uint64_t n = std::min(uint64_t(count), m_size - m_position);
    std::memcpy(destination, m_data + m_position, n);
    m_position += n;
    return int64_t(n);
}

bool file_reader_memory::skip(uint64_t count)
{
    // Compared with what is left rather than added to the position, so a huge count cannot wrap; a
    // refused skip moves nothing.
    if (count > m_size - m_position)
        return false;
    m_position += count;
    return true;
}

int64_t file_reader_memory::size()
{
    return int64_t(m_size);
}

file_reader_memory_gzip::file_reader_memory_gzip(const void* data, uint64_t size) : file_reader_memory(data, size)
{
    m_stream = new z_stream{};
    // 15 asks zlib for the largest window, and the added 16 makes it expect a gzip wrapper instead
    // of a zlib one.
    if (inflateInit2(m_stream, 15 + 16) != Z_OK || m_size > UINT32_MAX) {
        cp_log("Tar: inflateInit failed\n");
        delete m_stream;
        m_stream = nullptr;
        return;
    }
    // The whole input is handed over at once, so read never has to refill it.
    m_stream->next_in = const_cast<Bytef*>(m_data);
    m_stream->avail_in = uInt(m_size);
}

file_reader_memory_gzip::~file_reader_memory_gzip()
{
    endStream();
}

void file_reader_memory_gzip::endStream()
{
    if (!m_stream)
        return;
    inflateEnd(m_stream);
    delete m_stream;
    m_stream = nullptr;
}

int64_t file_reader_memory_gzip::read(void* destination, int64_t count)
{
    if (!m_stream || count <= 0)
        return 0;
    auto* out = static_cast<Bytef*>(destination);
    int64_t produced = 0;
    while (produced < count && m_stream) {
        // zlib counts the output room in 32 bits, so a larger request takes several turns of the
        // loop.
        const uInt room = uInt(std::min<int64_t>(count - produced, UINT32_MAX));
        m_stream->next_out = out + produced;
        m_stream->avail_out = room;
        const int result = inflate(m_stream, Z_SYNC_FLUSH);
        produced += room - m_stream->avail_out;
        // The end of the data, or no further progress: the bytes of this call still count.
        if (result != Z_OK)
            endStream();
    }
    return produced;
}

// A compressed stream can only move forward by inflating, so the bytes are read into a scratch
// block and dropped. Those consumed before a shortfall are gone.
bool file_reader_memory_gzip::skip(uint64_t count)
{
    if (count >= (uint64_t(1) << 32))
        return false;
    uint8_t scratch[BLOCK];
    while (count > 0) {
        const int64_t piece = int64_t(std::min<uint64_t>(count, BLOCK));
        if (read(scratch, piece) != piece)
            return false;
        count -= uint64_t(piece);
    }
    return true;
}

int64_t file_reader_memory_gzip::size()
{
    return -1;
}

archive::archive(const void* data, uint64_t length, bool compressed)
{
    if (compressed)
        m_reader = std::make_unique<file_reader_memory_gzip>(data, length);
    else
        m_reader = std::make_unique<file_reader_memory>(data, length);
}

archive::~archive() = default;

// Returns false so that callers can end with it. The mark is never cleared: a later untar on the
// same archive reports failure too.
bool archive::fail()
{
    m_failed = true;
    return false;
}

bool archive::next_entry(char* name, uint64_t* size, int* kind)
{
    if (!m_reader)
        return fail();
    if (m_header.empty())
        m_header.resize(BLOCK);
    uint8_t* header = m_header.data();

    for (;;) {
        if (!m_reader->skip(m_remainingData + m_padding)) {
            cp_log("Tar: tar file is truncated.\n");
            return fail();
        }
        m_remainingData = m_padding = 0;
        if (m_reader->read(header, BLOCK) != BLOCK) {
            cp_log("Tar: tar header is truncated.\n");
            return fail();
        }
        // One zero block is enough to end the archive. m_failed stays as it was, which is how
        // untar tells a regular end from damage.
        if (allZero(header))
            return false;
        if (!acceptedMagic(header)) {
            cp_log("Tar: unsupported filetype.\n");
            return fail();
        }
        if (headerChecksum(header) != readOctal(header + 148, 8)) {
            cp_log("Tar: invalid checksum, file is likely corrupt.\n");
            return fail();
        }

        // The name field may fill all its 100 bytes without a terminator; copying 99 into a zeroed
        // buffer guarantees one.
        char raw[ENTRY_NAME_SIZE] = {};
        std::memcpy(raw, header, ENTRY_NAME_SIZE - 1);
        std::snprintf(name, ENTRY_NAME_SIZE, "%s", cp_path(raw).c_str());
        const uint64_t entrySize = readOctal(header + 124, 12);
        *size = entrySize;

        const uint8_t type = header[156];
        if (type == 0 || type == '0') {
            *kind = ENTRY_FILE;
            m_remainingData = entrySize;
            // Data is filled up to whole blocks: 700 bytes need 512 - 188 = 324 more, while for
            // 1024 the outer remainder turns 512 into 0.
            m_padding = (BLOCK - entrySize % BLOCK) % BLOCK;
            return true;
        }
        if (type == '5') {
            *kind = ENTRY_DIRECTORY;
            return true;
        }
        // Links would let later entries reach outside the folder: never made.
        if (type == '1' || type == '2') {
            cp_log("Tar: link %s is not unpacked\n", name);
            m_refused = true;
        }
    }
}

bool archive::untar(const char* folder)
{
    if (!m_reader || !folder)
        return false;
    cp_makeDirectory(folder);

    auto cancelled = [this] { return m_limits.cancel && m_limits.cancel->load(); };
    char name[ENTRY_NAME_SIZE];
    uint64_t size = 0;
    int kind = 0;
    uint64_t entries = 0;
    uint64_t written = 0;
    std::vector<uint8_t> chunk;
    while (next_entry(name, &size, &kind)) {
        if (cancelled()) {
            cp_log("Tar: unpacking cancelled\n");
            return fail();
        }
        if (++entries > m_limits.maxEntries) {
            cp_log("Tar: more than %llu entries\n", static_cast<unsigned long long>(m_limits.maxEntries));
            return fail();
        }
        const std::string path = joinContainedPath(folder, name, "Tar");
        // A refused name costs only this entry: its data is skipped by the next next_entry and the
        // others are still unpacked.
        if (path.empty()) {
            m_failed = true;
            continue;
        }
        if (kind == ENTRY_DIRECTORY) {
            // A directory that is already there is no error, whatever cp_makeDirectory reports for
            // it.
            if (!cp_makeDirectory(path.c_str()) && !cp_isDirectory(path.c_str())) {
                cp_log("Unable to untar directory %s\n", path.c_str());
                m_failed = true;
            }
            continue;
        }
        // The size in the header is checked before anything is written, so a hostile size
        // neither fills the disk nor decides an allocation.
        if (size > m_limits.maxTotalBytes - written) {
            cp_log("Tar: %s is larger than the archive may unpack\n", name);
            return fail();
        }
        if (m_limits.maxEntryBytes && size > m_limits.maxEntryBytes(name)) {
            cp_log("Tar: %s is larger than a file of its kind may be\n", name);
            return fail();
        }
        // The test against the total has passed, so written never exceeds maxTotalBytes and the
        // subtraction in that test cannot wrap. The declared size counts even if the file then
        // cannot be opened.
        written += size;

        FILE* file = cp_fopenForWriting(path.c_str(), "wb");
        if (!file) {
            cp_log("Unable to untar file: %s\n", name);
            m_failed = true;
            continue;
        }
        // Copied in pieces. A file cut short by the end of the archive keeps the bytes that
        // were there.
        bool complete = true;
        bool truncated = false;
        while (m_remainingData > 0 && !truncated && !cancelled()) {
            // An entry of 150000 bytes is copied as 65536, 65536 and 18928.
            chunk.resize(std::min<uint64_t>(m_remainingData, COPY_CHUNK));
            const int64_t got = m_reader->read(chunk.data(), int64_t(chunk.size()));
            // After a failed write the reading goes on, which keeps the reader in step with the
            // next header.
            if (got > 0 && std::fwrite(chunk.data(), 1, size_t(got), file) != size_t(got))
                complete = false;
            truncated = got < int64_t(chunk.size());
            m_remainingData -= uint64_t(std::max<int64_t>(got, 0));
        }
        // Closing flushes buffered bytes, so a full disk may show up only here.
        if (std::fclose(file) != 0 || !complete) {
            cp_log("Unable to untar file: %s\n", name);
            m_failed = true;
        }
        if (truncated) {
            cp_log("Tar: tar file is truncated.\n");
            return fail();
        }
    }
    // Catches a flag set during the last entry, when no further entry is left to notice it inside
    // the loop.
    if (cancelled()) {
        cp_log("Tar: unpacking cancelled\n");
        return fail();
    }
    return !m_failed && !m_refused;
}

} // namespace Tar
