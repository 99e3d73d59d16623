// The scrambling of the game's data files and the seeded stream of the settings files.
// Readers load a file whole, undo the scrambling in memory and only then parse it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>

// Bytes k and k + 8 of every whole 16-byte block are exchanged for each bit k set in the
// mask; a tail shorter than a block stays as it is. Its own inverse.
void shuffleBlocks(uint8_t* buffer, size_t length, uint8_t mask);

// The XOR stream of the data files. Its own inverse.
void dataFileXorStream(uint8_t* buffer, size_t length);

// Undoes the data-file scrambling in place: the block shuffle, then the XOR stream.
// A data file is made the other way round (see tools/scramble). Always true.
bool descrambleBuffer(uint8_t* buffer, size_t length, const char* fileName);

// The inverse of descrambleBuffer, for the tools that make data files.
void scrambleBuffer(uint8_t* buffer, size_t length);

// Reads the whole file (name resolved by cp_path), de-scrambles it and appends the bytes to
// the stream. False, with nothing appended, when the file cannot be opened.
bool readDescrambledFile(const char* fileName, std::ostream& out);

// The seeded XOR stream of the settings files. Its own inverse.
void xorStreamSeeded(uint8_t* buffer, size_t length, uint32_t seed);

// The data-file shuffle mask (exposed for the tests and the scrambling tool).
constexpr uint8_t DATA_FILE_SHUFFLE_MASK = 0x5A;
