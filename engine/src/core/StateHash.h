// A 64-bit FNV-1a hash of a simulation's state, for telling two runs of the same match apart
// from outside: the same values added in the same order give the same hash on every machine
// and build. Numbers are added as their little-endian bytes, reals as their bit patterns.
#pragma once

#include <cstddef>
#include <cstdint>

class StateHash {
public:
    void AddBytes(const void* bytes, size_t count);
    void AddU8(uint8_t value) { AddBytes(&value, 1); }
    void AddBool(bool value) { AddU8(value ? 1 : 0); }
    void AddU32(uint32_t value);
    void AddI32(int32_t value) { AddU32(uint32_t(value)); }
    void AddU64(uint64_t value);
    void AddDouble(double value);
    // The text and its terminator, so that "ab" + "c" and "a" + "bc" differ.
    void AddText(const char* text);

    uint64_t Value() const { return value; }

private:
    uint64_t value = 0xcbf29ce484222325ull;
};
