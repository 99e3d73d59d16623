// Reads tar archives (POSIX ustar and the old GNU variant) held in memory, gzip-compressed
// or plain, and unpacks their directories and regular files into a folder.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

typedef struct z_stream_s z_stream;

namespace Tar {

class file_reader_base {
public:
    virtual ~file_reader_base() = default;
    // Bytes placed in the destination; fewer than asked only at the end of the data.
    virtual int64_t read(void* destination, int64_t count) = 0;
    // True when all `count` bytes were passed over.
    virtual bool skip(uint64_t count) = 0;
    // The size of the data, -1 when it is not known in advance.
    virtual int64_t size() = 0;
};

// Plain bytes owned by the caller.
class file_reader_memory : public file_reader_base {
public:
    file_reader_memory(const void* data, uint64_t size);
    int64_t read(void* destination, int64_t count) override;
    bool skip(uint64_t count) override;
    int64_t size() override;

protected:
    uint64_t m_position = 0;
    uint64_t m_size = 0;
    const uint8_t* m_data = nullptr;
};

// gzip-compressed bytes owned by the caller, inflated as they are read.
class file_reader_memory_gzip : public file_reader_memory {
public:
    file_reader_memory_gzip(const void* data, uint64_t size);
    ~file_reader_memory_gzip() override;
    int64_t read(void* destination, int64_t count) override;
    bool skip(uint64_t count) override;
    int64_t size() override;

private:
    void endStream();

    z_stream* m_stream = nullptr; // null once the stream has ended or failed
};

constexpr int ENTRY_DIRECTORY = 'd';
constexpr int ENTRY_FILE = 'f';
constexpr int ENTRY_NAME_SIZE = 100;

// Bounds of one unpacking, for archives from outside: the bytes and entries it may write, and
// a flag that, once set by another thread, stops it between two pieces.
struct limits {
    uint64_t maxTotalBytes = UINT64_MAX;
    uint64_t maxEntries = UINT64_MAX;
    const std::atomic<bool>* cancel = nullptr;
    // The most one entry of the name may hold; without it only the total bounds an entry.
    uint64_t (*maxEntryBytes)(const char* name) = nullptr;
};

class archive {
public:
    archive(const void* data, uint64_t length, bool compressed);
    ~archive();
    archive(const archive&) = delete;
    archive& operator=(const archive&) = delete;

    // Moves to the next regular file or directory. `name` receives at most 99 characters and
    // a zero. False at the end of the archive or on an error (logged).
    bool next_entry(char* name, uint64_t* size, int* kind);

    // Unpacks every entry under the folder. False when the archive is damaged or truncated,
    // an entry was refused (a name leaving the folder, a link, a size beyond the limits) or
    // could not be written, or the unpacking was cancelled; what was unpacked stays on disk.
    bool untar(const char* folder);
    void set_limits(const limits& bounds) { m_limits = bounds; }

private:
    bool fail();

    std::unique_ptr<file_reader_base> m_reader;
    std::vector<uint8_t> m_header;
    uint64_t m_remainingData = 0;
    uint64_t m_padding = 0;
    bool m_failed = false;
    bool m_refused = false; // a link was passed over
    limits m_limits;
};

} // namespace Tar
