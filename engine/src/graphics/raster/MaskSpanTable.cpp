/*
 * Turns an 8-bit mask into a run-length table held in one heap block. The same row walker runs
 * twice, first to add up the size and then to write the records, so the passes must stay in step:
 * a word added to the second has to be counted in the first. The block itself is handed out as the
 * table and goes back to the heap through Release.
 */
#include "MaskSpanTable.h"

#include "platform/cp_log.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kHeaderBytes = 12;

// Rounds up to a multiple of 4: 5 gives 8, while 4 and 0 stay as they are.
size_t padded(size_t n)
{
    return (n + 3) & ~size_t(3);
}

// Walks the records of one row. Each record is reported as (transparent count, first
// translucent byte, translucent count, opaque count).
template <class Record>
void eachRecord(const uint8_t* row, int width, Record record)
{
    int x = 0;
    // The body runs before the test so that a row of width 0 still reports one record. The bytes
    // 0, 0, 128, 255 give counts 2, 1 and 1 in a single record.
    do {
        const int start = x;
        while (x < width && row[x] == 0)
            ++x;
        const int transparent = x - start;
        const int firstTranslucent = x;
        while (x < width && row[x] != 0 && row[x] != 255)
            ++x;
        const int translucent = x - firstTranslucent;
        const int firstOpaque = x;
        while (x < width && row[x] == 255)
            ++x;
        record(transparent, row + firstTranslucent, translucent, x - firstOpaque);
    } while (x < width);
}

void putWord(uint8_t* at, uint32_t value)
{
    std::memcpy(at, &value, 4);
}

const uint8_t* rowOf(const uint8_t* mask, int pitch, int y)
{
    // The mask may be null when a side is 0, and no offset is added to it then.
    return mask ? mask + ptrdiff_t(y) * pitch : nullptr;
}

} // namespace

MaskSpanTable* MaskSpanTable::Build(const uint8_t* mask, int pitch, int width, int height)
{
    if (width < 0 || height < 0 || (!mask && width > 0 && height > 0))
        return nullptr;
    // First pass: the size.
    uint64_t size = kHeaderBytes + 4;
    for (int y = 0; y < height; ++y)
        eachRecord(rowOf(mask, pitch, y), width,
                   [&size](int, const uint8_t*, int translucent, int) { size += 12 + padded(size_t(translucent)); });
    if (size > UINT32_MAX) {
        cp_log("MaskSpanTable: a mask of %i x %i is too large for a span table\n", width, height);
        return nullptr;
    }
    // The zero fill supplies the alpha padding and the final word, which the second pass never
    // writes.
    uint8_t* block = static_cast<uint8_t*>(std::calloc(1, size_t(size)));
    if (!block) {
        cp_log("MaskSpanTable: Failed to allocate %llu bytes\n", static_cast<unsigned long long>(size));
        return nullptr;
    }
    // Second pass: the records.
    putWord(block, uint32_t(size));
    putWord(block + 4, uint32_t(width));
    putWord(block + 8, uint32_t(height));
    size_t at = kHeaderBytes;
    for (int y = 0; y < height; ++y)
        eachRecord(rowOf(mask, pitch, y), width,
                   [&](int transparent, const uint8_t* alpha, int translucent, int opaque) {
                       putWord(block + at, uint32_t(transparent));
                       putWord(block + at + 4, uint32_t(translucent));
                       at += 8;
                       // A row of width 0 may come with a null mask, which memcpy must not be
                       // given.
                       if (translucent > 0)
                           std::memcpy(block + at, alpha, size_t(translucent));
                       at += padded(size_t(translucent));
                       putWord(block + at, uint32_t(opaque));
                       at += 4;
                   });
    return reinterpret_cast<MaskSpanTable*>(block);
}

void MaskSpanTable::Release(MaskSpanTable* table)
{
    std::free(table);
}
