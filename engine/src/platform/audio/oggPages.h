// Whether bytes hold a whole Ogg stream: every page intact (capture pattern, version, size,
// checksum) and the last one marked as the end of the stream, ending exactly where the bytes
// end. The Vorbis decoders skip a damaged page or stop early at a cut without saying so, so
// the sound loaders check a file before they decode it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// False with the reason ("page 3 is damaged") when the stream is not whole.
bool checkOggPages(const uint8_t* data, size_t size, std::string* reason);
