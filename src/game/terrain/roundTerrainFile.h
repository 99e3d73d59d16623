// The mask file a match keeps of the terrain at the end of a round, beside the colour image's
// PNG: a 32-bit little-endian length, then that many bytes of the dirt mask's zlib stream; then,
// when the colour image has an alpha byte, its alpha plane in the same form. A PNG keeps no
// alpha, yet drawing leaves it 0 where the generator left 255 and weapon scripts read it, so
// without the plane a round would not read back byte for byte. A file without it still loads.
// The file is read back as outside input: lengths are checked against the file and the terrain.
#pragma once

#include <cstdint>
#include <vector>

class Image;
class Terrain;

// The mask file of the terrain as it stands; empty when its mask cannot be stored.
std::vector<uint8_t> roundMaskFileBytes(const Terrain& terrain);

// The length of the file's mask stream when it fits both the file and this terrain's mask;
// 0, with a log line, when it does not.
int32_t roundMaskLength(const Terrain& terrain, const std::vector<char>& maskFile, int32_t round);

// Puts a stored round into the terrain: the mask of the file, the colour image read beside it,
// then the file's alpha plane when it has one that fits the image (else the image keeps its
// own alpha, with a log line). False, with the terrain as it was, when the mask does not fit
// this terrain.
bool restoreRoundTerrain(Terrain& terrain, const std::vector<char>& maskFile, const Image& image, int32_t round);
