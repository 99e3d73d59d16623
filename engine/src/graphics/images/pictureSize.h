// The size of a picture file as its header gives it, for a caller that decides whether it can
// afford the picture before anything is decoded: a small download can claim a huge picture.
#pragma once

#include <cstdint>

// PNG files by their signature, BMP and Targa files by their extension, as Image::Load reads
// them. False for other files and for files too short to hold a header.
bool readPictureSize(const char* path, int64_t& width, int64_t& height);
