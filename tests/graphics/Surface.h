// A pixel buffer for drawing tests, with a guard band of bytes around it that no operation may
// touch. Rows are 4 bytes longer than the pixels need.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct Surface {
    int width, height, bytes, pitch;
    std::vector<uint8_t> storage;
    static constexpr int kGuard = 64;

    Surface(int w, int h, int bpp, uint8_t fill = 0)
        : width(w), height(h), bytes(bpp / 8), pitch(w * (bpp / 8) + 4),
          storage(size_t(pitch * h + 2 * kGuard), fill)
    {
        std::memset(storage.data(), 0xA5, kGuard);
        std::memset(storage.data() + storage.size() - kGuard, 0xA5, kGuard);
    }
    uint8_t* data() { return storage.data() + kGuard; }
    uint32_t get(int x, int y) const
    {
        uint32_t v = 0;
        std::memcpy(&v, storage.data() + kGuard + y * pitch + x * bytes, size_t(bytes));
        return v;
    }
    void set(int x, int y, uint32_t v) { std::memcpy(data() + y * pitch + x * bytes, &v, size_t(bytes)); }
    bool guardsIntact() const
    {
        for (int i = 0; i < kGuard; ++i)
            if (storage[size_t(i)] != 0xA5 || storage[storage.size() - 1 - size_t(i)] != 0xA5)
                return false;
        return true;
    }
};

// The bytes of an 8-bit surface as text rows: '.' for 0, '#' for 255, '+' for anything else.
inline std::vector<std::string> maskRows(const Surface& s)
{
    std::vector<std::string> rows;
    for (int y = 0; y < s.height; ++y) {
        std::string row;
        for (int x = 0; x < s.width; ++x) {
            const uint32_t v = s.get(x, y);
            row += v == 0 ? '.' : v == 255 ? '#' : '+';
        }
        rows.push_back(row);
    }
    return rows;
}
