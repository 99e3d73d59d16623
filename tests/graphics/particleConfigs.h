// Particle emitter configurations for the tests: a complete file whose elements a test may
// replace or leave out, and picture files to embed or place beside it.
#pragma once

#include <map>
#include <string>
#include <vector>

// Element name -> its attributes (as written between the name and ">"); an empty text leaves
// the element out.
using ConfigElements = std::map<std::string, std::string>;

// A gravity emitter of 100 particles living 2 s, emitting for ever, white, 8 pixels, at
// (0, 0), still; `changes` replace or remove elements.
std::string particleConfig(const ConfigElements& changes = {});
// The bytes of a PNG file of width x height, opaque grey.
std::vector<unsigned char> pngFileBytes(int width, int height);
// A texture element embedding the file: zlib, then base64.
std::string embeddedTexture(const std::vector<unsigned char>& file);
