/*
 * Translates input events to and from a byte record with the low byte first. Byte 0 holds the
 * event type and selects the layout of the rest, so encodeRemoteEvent and decodeRemoteEvent must
 * agree on every offset. Both use one key table, read in opposite directions. Positions travel as
 * ten-thousandths of the screen's extent, which lets the two sides have screens of different
 * sizes.
 */
#include "remoteInputRecord.h"

#include <algorithm>
#include <map>

namespace {

struct KeyPair {
    int key;
    uint8_t wire;
};

// The 88 pairs of the wire's key table.
const std::map<int, uint8_t>& wireTable()
{
    // Built on first use and only read afterwards. No wire value occurs twice, which the reverse
    // search in remoteLocalKey relies on.
    static const std::map<int, uint8_t> table = [] {
        std::map<int, uint8_t> t;
        const KeyPair fixed[] = {
            {8, 8},    {9, 9},    {10, 13},  {16, 16},  {17, 17},  {18, 18},  {30, 19},  {31, 20},
            {27, 27},  {32, 32},  {29, 33},  {28, 34},  {19, 35},  {20, 36},  {21, 37},  {22, 38},
            {23, 39},  {24, 40},  {7, 44},   {25, 45},  {127, 46}, {1, 144},  {2, 145},  {3, 160},
            {4, 161},  {5, 162},  {6, 163},  {14, 164}, {15, 165}, {44, 188}, {46, 190}, {45, 189},
            {61, 187}, {91, 219}, {93, 221}, {92, 220}, {59, 186}, {39, 222}, {47, 191}, {96, 192},
        };
        for (const KeyPair& p : fixed)
            t[p.key] = p.wire;
        for (int k = '0'; k <= '9'; ++k)
            t[k] = uint8_t(k);
        for (int k = 'A'; k <= 'Z'; ++k)
            t[k] = uint8_t(k);
        // Maps the run 241 to 252 onto 112 to 123; 243, for example, becomes 114.
        for (int k = 241; k <= 252; ++k)
            t[k] = uint8_t(112 + k - 241);
        return t;
    }();
    return table;
}

// 10000 is 0x2710 and is stored as 0x10, 0x27. Bits above the low 16 are dropped, so callers clamp
// or mask where that matters.
void put16(RemoteRecord& r, size_t at, int value)
{
    r[at] = uint8_t(value & 0xff);
    r[at + 1] = uint8_t((value >> 8) & 0xff);
}

void put32(RemoteRecord& r, size_t at, uint32_t value)
{
    for (size_t i = 0; i < 4; ++i)
        r[at + i] = uint8_t(value >> (8 * i));
}

int16_t get16(const RemoteRecord& r, size_t at)
{
    // The final cast brings the sign back: the bytes 0xff, 0xff read as -1.
    return int16_t(uint16_t(r[at] | (r[at + 1] << 8)));
}

uint32_t get32(const RemoteRecord& r, size_t at)
{
    // Each byte is widened to unsigned before its shift, since a byte of 0x80 or more shifted by
    // 24 would not fit a signed int.
    return uint32_t(r[at]) | uint32_t(r[at + 1]) << 8 | uint32_t(r[at + 2]) << 16 | uint32_t(r[at + 3]) << 24;
}

int16_t clamp16(int64_t value)
{
    return int16_t(std::clamp<int64_t>(value, INT16_MIN, INT16_MAX));
}

} // namespace

uint8_t remoteWireKey(int key)
{
    const auto& table = wireTable();
    const auto found = table.find(key);
    return found == table.end() ? 0 : found->second;
}

int remoteLocalKey(uint8_t wire)
{
    // 0 stands for "no key" in both directions and has no entry in the table.
    if (wire == 0)
        return 0;
    for (const auto& [key, w] : wireTable())
        if (w == wire)
            return key;
    return 0;
}

int16_t scaleToRemote(int pixels, int extent)
{
    // The product is formed in 64 bits so that it cannot overflow. Pixel 960 of 1920 gives 5000,
    // and pixel 1 gives 5, cut down from 5.2.
    return extent > 0 ? clamp16(int64_t(pixels) * 10000 / extent) : 0;
}

// Rounded to the nearest pixel: the sender truncated, so a position comes back where it was
// on a screen of the same size.
int16_t scaleFromRemote(int scaled, int extent)
{
    if (extent <= 0)
        return 0;
    // Scaled 5 on 1920 pixels is 9600; adding 5000 and dividing gives 1, where plain division
    // would give 0. Negative products get -5000 because integer division cuts toward zero.
    const int64_t product = int64_t(scaled) * extent;
    return clamp16((product + (product < 0 ? -5000 : 5000)) / 10000);
}

RemoteRecord encodeRemoteEvent(const CP_EVENT& event, int screenWidth, int screenHeight, int* unknownKey)
{
    // Starts zeroed, so bytes that a type does not use are 0, and a type without a case below
    // yields its type byte alone.
    RemoteRecord r{};
    if (unknownKey)
        *unknownKey = 0;
    r[0] = uint8_t(event.type & 0xff);
    switch (event.type) {
    case CP_EVENT_KEYDOWN:
    case CP_EVENT_KEYUP:
    case CP_EVENT_CHAR: {
        const int key = event.code & 0xff;
        r[1] = remoteWireKey(key);
        // The record is still produced, with 0 as its key; decodeRemoteEvent refuses that for key
        // down and key up but accepts it for a character.
        if (r[1] == 0 && key != 0 && unknownKey)
            *unknownKey = key;
        put32(r, 2, uint32_t(event.mods));
        if (event.type == CP_EVENT_CHAR)
            put32(r, 6, cp_eventChar(event));
        break;
    }
    case CP_EVENT_POINTERMOVE:
    case CP_EVENT_BUTTONDOWN:
    case CP_EVENT_BUTTONUP:
    case CP_EVENT_WHEEL:
    case CP_EVENT_TOUCHDOWN:
    case CP_EVENT_TOUCHMOVE:
    case CP_EVENT_TOUCHUP:
        put32(r, 1, uint32_t(event.code));
        // Bytes 5 to 8 have two layouts: a wheel event puts the low 16 bits of mods and the wheel
        // amount there, the others the full 32 bits of mods.
        if (event.type == CP_EVENT_WHEEL) {
            put16(r, 5, int(event.mods & 0xffff));
            put16(r, 7, cp_eventWheel(event));
        } else {
            put32(r, 5, uint32_t(event.mods));
        }
        put16(r, 9, scaleToRemote(event.x, screenWidth));
        put16(r, 11, scaleToRemote(event.y, screenHeight));
        // Only moves carry a delta, in bytes 13 to 16, so a record needs at least 17 bytes.
        if (event.type == CP_EVENT_POINTERMOVE || event.type == CP_EVENT_TOUCHMOVE) {
            put16(r, 13, scaleToRemote(event.dx, screenWidth));
            put16(r, 15, scaleToRemote(event.dy, screenHeight));
        }
        break;
    default: break;
    }
    return r;
}

bool decodeRemoteEvent(const RemoteRecord& r, int screenWidth, int screenHeight, CP_EVENT* event)
{
    // Filled in locally and copied out at the end, so a refused record leaves the caller's event
    // as it was.
    CP_EVENT e = {};
    e.type = r[0];
    switch (e.type) {
    case CP_EVENT_KEYDOWN:
    case CP_EVENT_KEYUP:
    case CP_EVENT_CHAR: {
        e.code = remoteLocalKey(r[1]);
        // Modifier bits other than these five are dropped from a key record.
        e.mods = int32_t(get32(r, 2) &
                         uint32_t(CP_MOD_SHIFT | CP_MOD_CONTROL | CP_MOD_ALT | CP_MOD_NUMLOCK | CP_MOD_CAPSLOCK));
        if (e.type != CP_EVENT_CHAR && e.code == 0)
            return false;
        if (e.type == CP_EVENT_CHAR) {
            const uint32_t c = get32(r, 6);
            // Refuses zero, values beyond the last Unicode code point, and the surrogate range,
            // which holds no characters.
            if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
                return false;
            cp_setEventChar(e, c);
        }
        break;
    }
    case CP_EVENT_POINTERMOVE:
    case CP_EVENT_BUTTONDOWN:
    case CP_EVENT_BUTTONUP:
    case CP_EVENT_WHEEL:
    case CP_EVENT_TOUCHDOWN:
    case CP_EVENT_TOUCHMOVE:
    case CP_EVENT_TOUCHUP:
        e.code = int32_t(get32(r, 1));
        if (e.type == CP_EVENT_WHEEL) {
            // The cast stops get16's sign from spreading into the upper bits: 0x8000 becomes
            // 32768, not -32768.
            e.mods = uint16_t(get16(r, 5));
            cp_setEventWheel(e, get16(r, 7));
        } else {
            e.mods = int32_t(get32(r, 5));
        }
        // Uses the receiving screen's size: 5000 on a width of 1280 becomes 640.
        e.x = scaleFromRemote(get16(r, 9), screenWidth);
        e.y = scaleFromRemote(get16(r, 11), screenHeight);
        if (e.type == CP_EVENT_POINTERMOVE || e.type == CP_EVENT_TOUCHMOVE) {
            e.dx = scaleFromRemote(get16(r, 13), screenWidth);
            e.dy = scaleFromRemote(get16(r, 15), screenHeight);
        }
        break;
    default: return false;
    }
    *event = e;
    return true;
}
