/*
 * Reads and writes the values that some event types pack into the bytes of other CP_EVENT fields.
 * Each getter and its setter must use the same offset.
 */
#include "cp_event.h"

#include <cstring>

// Byte-wise access keeps these independent of the struct's 16-bit fields' alignment rules.
uint32_t cp_eventChar(const CP_EVENT& ev)
{
    // Bytes 12-15 are x and y together.
    uint32_t ch;
    std::memcpy(&ch, reinterpret_cast<const char*>(&ev) + 12, 4);
    return ch;
}

void cp_setEventChar(CP_EVENT& ev, uint32_t ch)
{
    std::memcpy(reinterpret_cast<char*>(&ev) + 12, &ch, 4);
}

bool cp_isTypedChar(const CP_EVENT& ev)
{
    auto isControl = [](uint32_t c) { return c < 32 || c == 127; };
    // A code of 0 would itself count as a control character, hence the test for a positive code.
    // Character 8 with code 0 is refused, 'a' with code 0 passes, and 'a' with code 8 is refused.
    return ev.type == CP_EVENT_CHAR && !isControl(cp_eventChar(ev)) && !(ev.code > 0 && isControl(uint32_t(ev.code)));
}

int16_t cp_eventWheel(const CP_EVENT& ev)
{
    int16_t d;
    std::memcpy(&d, reinterpret_cast<const char*>(&ev) + 10, 2);
    return d;
}

void cp_setEventWheel(CP_EVENT& ev, int16_t delta)
{
    // Leaves the low half of mods as it was.
    std::memcpy(reinterpret_cast<char*>(&ev) + 10, &delta, 2);
}

void cp_eventWindowPos(const CP_EVENT& ev, int16_t& x, int16_t& y)
{
    std::memcpy(&x, reinterpret_cast<const char*>(&ev) + 8, 2);
    std::memcpy(&y, reinterpret_cast<const char*>(&ev) + 10, 2);
}

void cp_setEventWindowPos(CP_EVENT& ev, int16_t x, int16_t y)
{
    std::memcpy(reinterpret_cast<char*>(&ev) + 8, &x, 2);
    std::memcpy(reinterpret_cast<char*>(&ev) + 10, &y, 2);
}
